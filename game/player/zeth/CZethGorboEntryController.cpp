/*
 * Runs the base class's waypoint flight with yaw smoothing fixed off and raises the alien's
 * mech-entry leap flag again after each step that leaves the flight running.
 */
#include "game/player/zeth/CZethGorboEntryController.h"

#include "game/player/zeth/CGameOidZeth.h"

CZethGorboEntryController::CZethGorboEntryController(CGameOidZeth* zeth, Qorv::FixedArrayBase<Qorv::Vector3>& waypoints,
                                                     float speed, FlightType type, float finalYaw, bool jetpack,
                                                     bool faceFinalYaw)
    : CZethMotionFlightController(zeth, waypoints, speed, type, finalYaw, jetpack, faceFinalYaw, false)
{}

CZethGorboEntryController::~CZethGorboEntryController() = default;

bool CZethGorboEntryController::Stuff(float dt)
{
    if (!CZethMotionFlightController::Stuff(dt))
        return false;
    // Set after the base step, so the step that ends the flight, and has already told the alien
    // so, does not raise the flag again.
    mpZeth->FlagsA().mbMechEntryLeap = true;
    return true;
}
