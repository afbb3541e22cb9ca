#include "framework/hooks/CGameTimer.h"

uint32_t CGameTimer::suGameTimerLowerOrderMilliseconds = 0;
double CGameTimer::sdCarryMilliseconds = 0.0;

void CGameTimer::Advance(float dt)
{
    if (!(dt > 0.0f))
        return;
    sdCarryMilliseconds += static_cast<double>(dt) * 1000.0;
    const double whole = static_cast<double>(static_cast<uint64_t>(sdCarryMilliseconds));
    sdCarryMilliseconds -= whole;
    suGameTimerLowerOrderMilliseconds += static_cast<uint32_t>(static_cast<uint64_t>(whole));
}

void CGameTimer::Reset()
{
    suGameTimerLowerOrderMilliseconds = 0;
    sdCarryMilliseconds = 0.0;
}
