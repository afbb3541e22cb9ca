#pragma once
// Follows one object group: told when a member joins or leaves it and when
// the group itself is destroyed. Listening puts this object's address on two
// of the group's lists, so a follower must not move while it listens.
#include "framework/object/CGameObjectListener.h"
#include "framework/object/CObGroupListener.h"

class CObGroup;

class CObGroupFollower : public CObGroupListener, public CGameObjectListener
{
public:
    // Answers the two listener interfaces.
    void* GetAs(const void* classInfo) override;

    // Into the group's object and member listener lists; false (listening to
    // nothing) when either list had no room.
    bool StartListening();
    void StopListening();

    CObGroup* GetGroup() const { return mpGroup; }
    bool IsListening() const { return mbListening; }

protected:
    CObGroupFollower() = default;
    explicit CObGroupFollower(CObGroup* group) : mpGroup(group) {}
    // Copies the group, never the listening.
    CObGroupFollower(const CObGroupFollower& other) : mpGroup(other.mpGroup) {}
    CObGroupFollower& operator=(const CObGroupFollower& other);
    ~CObGroupFollower() { StopListening(); }

    void _setGroup(CObGroup* group);

private:
    CObGroup* mpGroup = nullptr;
    bool mbListening = false;
};
