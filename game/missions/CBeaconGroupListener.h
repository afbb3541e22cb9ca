#pragma once
// Keeps the beacons of an object group in step with its members for the
// objective manager: a member that joins gets a beacon, one that leaves loses
// it, and a destroyed group takes its members' beacons with it. The manager
// keeps its listeners by value; one that moves to another slot must stop
// listening before and start again after (the group lists its address).
#include "framework/object/CGameObjectListener.h"
#include "framework/object/CObGroupListener.h"

class CObGroup;
class CObjectiveManager;

class CBeaconGroupListener : public CObGroupListener, public CGameObjectListener
{
public:
    CBeaconGroupListener() = default;
    CBeaconGroupListener(CObjectiveManager* manager, CObGroup* group) : mpManager(manager), mpGroup(group) {}
    ~CBeaconGroupListener() { StopListening(); }
    // Copies manager and group, never the listening.
    CBeaconGroupListener(const CBeaconGroupListener& other) : mpManager(other.mpManager), mpGroup(other.mpGroup) {}
    CBeaconGroupListener& operator=(const CBeaconGroupListener& other);
    // The same non-null group of the same manager.
    bool operator==(const CBeaconGroupListener& other) const
    {
        return mpGroup && mpGroup == other.mpGroup && mpManager == other.mpManager;
    }

    static CRuntimeTypeInfo s_ClassInfo;
    const CRuntimeTypeInfo* GetClassID() const override;
    void* GetAs(const void* classInfo) override;

    void OnGameObjectAdded(CGameObject* object) override;
    void OnGameObjectRemoved(CGameObject* object) override;
    void OnGameObjectDestroyed(CGameObject* object) override;

    // Into the group's object and member listener lists; false (listening to
    // nothing) when either list had no room.
    bool StartListening();
    void StopListening();

    CObGroup* GetGroup() const { return mpGroup; }
    bool IsListening() const { return mbListening; }

private:
    CObjectiveManager* mpManager = nullptr;
    CObGroup* mpGroup = nullptr;
    bool mbListening = false;
};
