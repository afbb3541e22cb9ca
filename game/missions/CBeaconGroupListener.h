#pragma once
// Keeps the beacons of an object group in step with its members for the
// objective manager: a member that joins gets a beacon, one that leaves loses
// it, and a destroyed group takes its members' beacons with it. The manager
// keeps its listeners by value; one that moves to another slot must stop
// listening before and start again after (the group lists its address).
#include "framework/object/CObGroupFollower.h"

class CObGroup;
class CObjectiveManager;

class CBeaconGroupListener : public CObGroupFollower
{
public:
    CBeaconGroupListener() = default;
    CBeaconGroupListener(CObjectiveManager* manager, CObGroup* group) : CObGroupFollower(group), mpManager(manager) {}
    // Copies manager and group, never the listening.
    CBeaconGroupListener(const CBeaconGroupListener& other) = default;
    CBeaconGroupListener& operator=(const CBeaconGroupListener& other) = default;
    // The same non-null group of the same manager.
    bool operator==(const CBeaconGroupListener& other) const
    {
        return GetGroup() && GetGroup() == other.GetGroup() && mpManager == other.mpManager;
    }

    static CRuntimeTypeInfo s_ClassInfo;
    const CRuntimeTypeInfo* GetClassID() const override;
    void* GetAs(const void* classInfo) override;

    void OnGameObjectAdded(CGameObject* object) override;
    void OnGameObjectRemoved(CGameObject* object) override;
    void OnGameObjectDestroyed(CGameObject* object) override;

private:
    CObjectiveManager* mpManager = nullptr;
};
