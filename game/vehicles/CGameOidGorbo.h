#pragma once
// The mech. A least body: the mech's own behaviour comes with the vehicles;
// props charge its battery and meet it as an avatar through this class.
#include "game/player/CGameOidAvatar.h"

class CGameOidGorbo : public CGameOidAvatar
{
public:
    QORV_RUNTIME_CLASS(CGameOidGorbo)

    // Adds to the battery, clamped at its maximum. With `scripted` false a
    // charging period would start; the least body only keeps the level.
    void AddCharge(float amount, bool scripted);
    float GetCharge() const { return mfCharge; }
    void SetMaxCharge(float maximum) { mfMaxCharge = maximum; }

private:
    float mfCharge = 0.0f;
    float mfMaxCharge = 100.0f;
};
