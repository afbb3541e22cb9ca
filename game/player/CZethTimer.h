#pragma once
// A timer on the game clock: a start and a duration in whole milliseconds of
// CGameTimer, compared in unsigned arithmetic so that the clock may wrap. It
// runs while now - start < duration. A new timer started 2^31 ms ago, so it
// counts as long expired whatever its duration; durations are kept below
// 2^31 ms to keep that true.
#include <cstdint>

#include "framework/hooks/CGameTimer.h"

class CZethTimer
{
public:
    static constexpr uint32_t kLongAgo = 0x80000000u;
    static constexpr uint32_t kMaxDuration = kLongAgo - 1u;

    explicit CZethTimer(uint32_t durationMs = 0)
        : muStart(CGameTimer::suGameTimerLowerOrderMilliseconds - kLongAgo), muDuration(_cap(durationMs))
    {
    }

    void Start() { muStart = CGameTimer::suGameTimerLowerOrderMilliseconds; }
    // Expired at once, as a new timer.
    void Expire() { muStart = CGameTimer::suGameTimerLowerOrderMilliseconds - kLongAgo; }
    void SetDuration(uint32_t ms) { muDuration = _cap(ms); }
    // Seconds from level data: negative or NaN gives 0 ms.
    void SetDurationSeconds(float seconds) { SetDuration(SecondsToMs(seconds)); }

    bool IsRunning() const { return GetElapsed() < muDuration; }
    bool HasExpired() const { return !IsRunning(); }
    uint32_t GetElapsed() const { return CGameTimer::suGameTimerLowerOrderMilliseconds - muStart; }
    uint32_t GetDuration() const { return muDuration; }
    uint32_t GetStart() const { return muStart; }

    // Whole milliseconds of a span in seconds, 0 for a negative or NaN span,
    // at most kMaxDuration.
    static uint32_t SecondsToMs(float seconds)
    {
        const float ms = 1000.0f * seconds;
        if (!(ms > 0.0f))
            return 0u;
        if (ms >= static_cast<float>(kMaxDuration))
            return kMaxDuration;
        return static_cast<uint32_t>(ms);
    }

private:
    static uint32_t _cap(uint32_t ms) { return ms > kMaxDuration ? kMaxDuration : ms; }

    uint32_t muStart;
    uint32_t muDuration;
};
