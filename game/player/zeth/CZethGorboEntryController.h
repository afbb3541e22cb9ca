#pragma once
// The flight into the mech: the scripted flight, with the alien's mech-entry
// leap flag held on while it flies, which keeps the flight animation playing.
#include "game/player/zeth/CZethMotionFlightController.h"

class CZethGorboEntryController : public CZethMotionFlightController
{
public:
    // The yaw is never smoothed.
    CZethGorboEntryController(CGameOidZeth* zeth, Qorv::FixedArrayBase<Qorv::Vector3>& waypoints, float speed,
                              FlightType type, float finalYaw, bool jetpack, bool faceFinalYaw);
    ~CZethGorboEntryController() override;

    bool Stuff(float dt) override;
};
