#pragma once
// The on-foot alien. A least body: no avatar is made yet; it keeps the
// highest altitude the main game mode gives the on-foot avatars.
#include "engine/core/system/CallTrace.h"

class CGameOidZeth
{
public:
    static void SetMaxAltitude(float altitude)
    {
        Qorv::CallTrace::Record("CGameOidZeth::SetMaxAltitude", static_cast<int>(altitude));
        sfMaxAltitude = altitude;
    }
    static float GetMaxAltitude() { return sfMaxAltitude; }

private:
    static inline float sfMaxAltitude = 20.0f;
};
