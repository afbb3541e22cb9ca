#pragma once
// A timer on the game clock (CGameTimer's milliseconds, which stand still while
// the simulation is paused): a start and a duration, both unsigned
// milliseconds. It runs while now - start < duration in unsigned arithmetic,
// so it survives the clock's wrap. A new timer started 2^31 ms before now,
// so that it counts as long expired whatever its duration; durations stay
// below 2^31 ms to keep that true.
#include <cstdint>

#include "framework/hooks/CGameTimer.h"

class CGameClockTimer
{
public:
    static constexpr uint32_t kLongAgo = 0x80000000u;
    static constexpr uint32_t kMaxDuration = kLongAgo - 1u;

    CGameClockTimer() : muStart(_now() - kLongAgo) {}
    explicit CGameClockTimer(uint32_t durationMs) : muStart(_now() - kLongAgo), muDuration(_cap(durationMs)) {}

    // Seconds of level data as whole milliseconds: a negative or NaN span is
    // 0, a longer one than kMaxDuration becomes kMaxDuration.
    static uint32_t SecondsToMs(float seconds)
    {
        const float ms = seconds * 1000.0f;
        if (!(ms > 0.0f))
            return 0;
        if (ms >= static_cast<float>(kMaxDuration))
            return kMaxDuration;
        return static_cast<uint32_t>(ms);
    }

    void SetDuration(uint32_t ms) { muDuration = _cap(ms); }
    void SetDurationSeconds(float seconds) { muDuration = SecondsToMs(seconds); }
    void Start() { muStart = _now(); }
    void Expire() { muStart = _now() - kLongAgo; }

    bool IsRunning() const { return _now() - muStart < muDuration; }
    bool HasExpired() const { return !IsRunning(); }
    uint32_t GetElapsedMs() const { return _now() - muStart; }
    uint32_t GetStart() const { return muStart; }
    uint32_t GetDuration() const { return muDuration; }

private:
    static uint32_t _now() { return CGameTimer::suGameTimerLowerOrderMilliseconds; }
    static uint32_t _cap(uint32_t ms) { return ms > kMaxDuration ? kMaxDuration : ms; }

    uint32_t muStart;
    uint32_t muDuration = 0;
};
