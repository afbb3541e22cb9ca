#pragma once
// A set of game objects, in insertion order; an object added twice is a member
// twice. While an object is a member the group listens for its destruction and
// drops it then, so a group never holds a destroyed object.
#include "engine/core/containers/LinkedList.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/object/PlaceableClass.h"

class CGameObject;
class CTriggerDesc;

class CGroup : public CGameObjectListener
{
public:
    using MemberList = Qorv::LinkedList<CGameObject>;

    CGroup() = default;
    virtual ~CGroup(); // leaves the listener lists of its members
    CGroup(const CGroup&) = delete;
    CGroup& operator=(const CGroup&) = delete;

    QORV_RUNTIME_CLASS(CGroup)
    void OnGameObjectDestroyed(CGameObject* object) override; // drops every membership of the object

    // False when no list node was left (nothing is then added).
    virtual bool AddObject(CGameObject* object);
    // Removes the object's first membership; a non-member changes nothing.
    virtual void RemoveObject(CGameObject* object);
    // Removes the membership held by the node; null does nothing.
    virtual void RemoveObject(MemberList::Node* node);
    // Adds each member of the other group that is not a member yet.
    virtual void AddGroup(CGroup* other);
    // Removes each member of the other group that is a member.
    virtual void RemoveGroup(CGroup* other);

    // Fires the trigger on every member of the trigger's class, in order.
    void Trigger(CTriggerDesc& trigger);
    void RemoveAll();
    bool IsObjectInGroup(CGameObject* object) const;
    int GetNumInGroup() const { return static_cast<int>(mMembers.GetCount()); }
    const MemberList& GetMembers() const { return mMembers; }

protected:
    // Unlinks a membership without any notification; false for a null node.
    bool _unlink(MemberList::Node* node);

private:
    MemberList mMembers;
};
