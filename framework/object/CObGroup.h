#pragma once
// A named group of game objects: placed in the level (its members are the
// objects attached to it in the level data) or made by scripts. Whenever a
// removal leaves it empty it announces "LastObjectRemoved" and calls the
// event's script callback with the group.
#include "engine/core/containers/LinkedList.h"
#include "framework/object/CGroup.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CObGroupListener;
class EventDefinition;

class CObGroup : public CNamedObject, public CGroup
{
public:
    CObGroup() = default;
    ~CObGroup() override;

    QORV_PLACEABLE_CLASS(CObGroup)

    bool AddObject(CGameObject* object) override;
    void RemoveObject(CGameObject* object) override;
    void RemoveObject(MemberList::Node* node) override;

    void AutoEnableObjects();
    void AutoDisableObjects();
    bool AddObjectGroupListener(CObGroupListener* listener);
    void RemoveObjectGroupListener(CObGroupListener* listener);
    void NotifyListenersObjectAdded(CGameObject* object);
    void NotifyListenersObjectRemoved(CGameObject* object);

    // A managed, initialised, registered group; null when no memory was left.
    static CObGroup* CreateObjectGroup(const char* name);

    static EventDefinition sLastObjectRemovedEvent;

protected:
    uint32_t _onLink() override;

private:
    void _notifyRemoval(CGameObject* object);

    Qorv::LinkedList<CObGroupListener> mGroupListeners;
};
