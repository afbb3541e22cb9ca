#pragma once
// The player's flying saucer. A least body: it keeps the highest altitude
// the main game mode gives it.
#include "engine/core/system/CallTrace.h"

class CGameOidUfo
{
public:
    void SetMaxAltitude(float altitude)
    {
        Qorv::CallTrace::Record("CGameOidUfo::SetMaxAltitude", static_cast<int>(altitude));
        mfMaxAltitude = altitude;
    }
    float GetMaxAltitude() const { return mfMaxAltitude; }

private:
    float mfMaxAltitude = 0.0f;
};
