#pragma once
// A battle area of the boss mech ("CMechBattleArea"): its saucer landing
// pad, where the mech goes when the alien respawns at that pad, the leash
// zones whose outer one makes the area current when the mech walks in, the
// waypoints a walk into the area and a pad kill end at, and the two areas it
// connects to. Every link but the inner leash zone is required: an area
// missing one fails to link. References of the wrong class count as unset.
#include <cstdint>

#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CLandingPad;
class CLocator;
class CTriggerZone;
class CWaypoint;

class CMechBattleArea : public CNamedObject
{
public:
    CMechBattleArea() = default;
    QORV_PLACEABLE_CLASS(CMechBattleArea)
    QORV_CLASS_PROPERTY_LIST(CMechBattleArea)
    ~CMechBattleArea() override;

    CLandingPad* GetLandingPad() const { return mpLandingPad; }
    const CLocator* GetZethDeathTeleportLocator() const { return mpZethDeathTeleport; }
    CTriggerZone* GetOuterLeashZone() const { return mpOuterLeashZone; }
    CTriggerZone* GetInnerLeashZone() const { return mpInnerLeashZone; }
    const CWaypoint* GetEnteringWaypoint() const { return mpEnteringWaypoint; }
    const CWaypoint* GetPostLandingZoneKillWaypoint() const { return mpPostLandingZoneKillWaypoint; }
    CMechBattleArea* GetConnection(unsigned int index) const { return index < 2 ? mapConnections[index] : nullptr; }

    // Linked from the level data (tests set them directly).
    CLandingPad* mpLandingPad = nullptr;
    CLocator* mpZethDeathTeleport = nullptr;
    CTriggerZone* mpOuterLeashZone = nullptr;
    CTriggerZone* mpInnerLeashZone = nullptr; // optional
    CWaypoint* mpEnteringWaypoint = nullptr;
    CWaypoint* mpPostLandingZoneKillWaypoint = nullptr;
    CMechBattleArea* mapConnections[2] = {};

protected:
    uint32_t _onLink() override;
};
