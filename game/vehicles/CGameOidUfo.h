#pragma once
// The player's flying saucer. A least body: it keeps the highest altitude
// the main game mode gives it.
#include "engine/core/system/CallTrace.h"

class CTriggerZoneSpecialAbduction;

class CGameOidUfo
{
public:
    void SetMaxAltitude(float altitude)
    {
        Qorv::CallTrace::Record("CGameOidUfo::SetMaxAltitude", static_cast<int>(altitude));
        mfMaxAltitude = altitude;
    }
    float GetMaxAltitude() const { return mfMaxAltitude; }
    // The zone that takes drained abductees while the saucer is inside it.
    void SpecialAbductionZoneEnter(CTriggerZoneSpecialAbduction*)
    {
        Qorv::CallTrace::Record("CGameOidUfo::SpecialAbductionZoneEnter");
    }
    void SpecialAbductionZoneLeave(CTriggerZoneSpecialAbduction*)
    {
        Qorv::CallTrace::Record("CGameOidUfo::SpecialAbductionZoneLeave");
    }

private:
    float mfMaxAltitude = 0.0f;
};
