#pragma once
// A minimap's record of an object group it follows: a member that joins gets
// a blip of the record's type on every local minimap, one that leaves loses
// all its blips, and a group that is destroyed takes its members' blips and
// the records with it. The minimap keeps its records in a fixed pool; a
// record never moves while it listens (the group lists its address).
#include "framework/object/CObGroupFollower.h"
#include "game/hud/CMapBlip.h"

class CMinimap;
class CObGroup;

class CBlipGroupListener : public CObGroupFollower
{
public:
    CBlipGroupListener() = default;
    CBlipGroupListener(const CBlipGroupListener&) = delete;
    CBlipGroupListener& operator=(const CBlipGroupListener&) = delete;

    static CRuntimeTypeInfo s_ClassInfo;
    const CRuntimeTypeInfo* GetClassID() const override;
    void OnGameObjectAdded(CGameObject* object) override;
    void OnGameObjectRemoved(CGameObject* object) override;
    void* GetAs(const void* classInfo) override;
    void OnGameObjectDestroyed(CGameObject* object) override;

    // The same non-null group.
    bool operator==(const CBlipGroupListener& other) const { return GetGroup() && GetGroup() == other.GetGroup(); }

    // A new record; the minimap answers when no game HUD fans blips out.
    void Set(CMinimap* owner, CObGroup* group, CMapBlip::EBlipType type, bool alwaysShow);

    CMapBlip::EBlipType GetType() const { return meType; }
    bool GetAlwaysShow() const { return mbAlwaysShow; }

private:
    CMinimap* mpOwner = nullptr;
    CMapBlip::EBlipType meType = CMapBlip::LOCATION;
    bool mbAlwaysShow = false;
};
