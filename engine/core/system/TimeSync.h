#pragma once
// The turn clock: turns real time into a whole number of fixed simulation
// ticks per update. Ticks may run ahead of real time by the lead allowance but
// never fall a whole tick behind; a stall longer than the maximum step counts
// as one tick. The owner calls _updateTimer once per frame and consumes the
// pending ticks (or leaves them for a consumer that takes them one by one).
#include "engine/core/system/SystemTime.h"

#include <cstdint>

namespace Qorv {

class TimeSync
{
public:
    // The game's tick: one frame at the NTSC rate of 29.97 Hz.
    static constexpr float kGameTickLength = 0.0333667f;

    TimeSync();

    void Init(float tickLength, unsigned int ticksPerTurn, bool keepPendingTicks);
    void Reset();
    void StartClock();
    void PauseClock() { mbPaused = true; }
    void StopClock() { mbRunning = mbPaused = false; }
    void ResumeClock(); // drops the time spent paused
    void SyncClockToTurn(unsigned int turn);
    void SetForced(bool forced, float step)
    {
        mbForced = forced;
        mfForcedStep = step;
    }

    void _updateTimer();

    // Whole ticks due for an accumulator value (shared with the frame loop's
    // run-time ticks); the accumulator keeps the remainder.
    static uint32_t TakeTicks(float& accumulator, float tickLength, uint32_t leadAllowance);

    SystemTime mReferenceTime;
    float mfTickLength = 0.0f;
    float mfMaxStep = 0.0667334f;
    float mfTurnTime = 0.0f;
    uint32_t muTurn = 0;
    uint32_t muPendingTicks = 0;
    uint32_t muTickInTurn = 0;
    uint32_t muTicksPerTurn = 0;
    uint32_t muLeadAllowance = 1;
    float mfSimAccumulator = 0.0f;
    float mfRunAccumulator = 0.0f;
    float mfForcedStep = 0.0f;
    bool mbRunning = false;
    bool mbPaused = false;
    bool mbKeepPendingTicks = true;
    bool mbForced = false;
};

} // namespace Qorv
