/*
 * Adds up frame time in whole milliseconds, dropping each step's fraction; zero, negative or NaN
 * steps add nothing.
 */
#include "framework/hooks/CGameTimer.h"

uint32_t CGameTimer::suGameTimerLowerOrderMilliseconds = 0;

void CGameTimer::Advance(float dt)
{
    if (!(dt > 0.0f))
        return;
    suGameTimerLowerOrderMilliseconds += static_cast<uint32_t>(1000.0f * dt);
}

void CGameTimer::Reset()
{
    suGameTimerLowerOrderMilliseconds = 0;
}
