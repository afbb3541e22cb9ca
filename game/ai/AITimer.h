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
    static uint32_t SecondsToMs(float seconds) { return static_cast<uint32_t>(seconds * 1000.0f); }

    uint32_t muStart;
    uint32_t muDuration;
};
