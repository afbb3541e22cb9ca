#pragma once
// A game-clock millisecond timer for AI actions: a start and a duration,
// expired once now - start (unsigned, so it survives the clock's wrap) is at
// least the duration. Made expired: its start lies 2^31 ms in the past.
#include <cstdint>

#include "framework/hooks/CGameTimer.h"

struct SAITimer
{
    explicit SAITimer(uint32_t duration = 0)
        : muStart(CGameTimer::GetMilliseconds() - 0x80000000u), muDuration(duration)
    {}
    bool HasExpired() const { return CGameTimer::GetMilliseconds() - muStart >= muDuration; }
    void Restart() { muStart = CGameTimer::GetMilliseconds(); }
    // Data may give a negative, NaN or huge time: those come to 0 or the longest.
    static uint32_t SecondsToMs(float seconds)
    {
        const float ms = seconds * 1000.0f;
        if (!(ms > 0.0f))
            return 0;
        return ms >= 4294967040.0f ? 0xFFFFFF00u : static_cast<uint32_t>(ms);
    }

    uint32_t muStart;
    uint32_t muDuration;
};
