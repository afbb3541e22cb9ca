/*
 * Adds the time since the last update to two accumulators and takes whole ticks out of the
 * simulation one, whose remainder carries over to the next update. Updates have no effect until
 * StartClock sets the running flag, and no tick falls due until Init gives a tick length.
 */
#include "engine/core/system/TimeSync.h"

namespace Qorv {

TimeSync::TimeSync()
{
    SetForced(false, 0.03333334f);
}

void TimeSync::Init(float tickLength, unsigned int ticksPerTurn, bool keepPendingTicks)
{
    mfTickLength = tickLength;
    muTicksPerTurn = ticksPerTurn;
    mbKeepPendingTicks = keepPendingTicks;
    // Two ticks of 0.0333667 s per turn give a limit of 0.0667334 s.
    mfMaxStep = tickLength * static_cast<float>(ticksPerTurn);
}

void TimeSync::Reset()
{
    muPendingTicks = 0;
    muTurn = 0;
    muTickInTurn = 0;
    mfTurnTime = 0.0f;
    mfSimAccumulator = 0.0f;
    mfRunAccumulator = 0.0f;
    SystemTime::GetSystemTime(mReferenceTime);
}

void TimeSync::StartClock()
{
    mbRunning = true;
    mbPaused = false;
    muPendingTicks = 0;
    mfTurnTime = 0.0f;
    mfSimAccumulator = 0.0f;
    mfRunAccumulator = 0.0f;
    SystemTime::GetSystemTime(mReferenceTime);
}

void TimeSync::ResumeClock()
{
    SystemTime::GetSystemTime(mReferenceTime);
    muPendingTicks = 0;
    mfSimAccumulator = 0.0f;
    mfRunAccumulator = 0.0f;
    mbPaused = false;
}

void TimeSync::SyncClockToTurn(unsigned int turn)
{
    muPendingTicks = 0;
    mfTurnTime = 0.0f;
    mfSimAccumulator = 0.0f;
    mfRunAccumulator = 0.0f;
    muTurn = turn;
}

uint32_t TimeSync::TakeTicks(float& accumulator, float tickLength, uint32_t leadAllowance)
{
    // Written as a negated test so that a NaN length is refused along with zero and negative ones,
    // before the division.
    if (!(tickLength > 0.0f))
        return 0; // a clock that was never given a tick length
    uint32_t ticks;
    // Below a whole tick, one may still be issued early, which drives the accumulator negative.
    // With a lead of 1 and a tick of 0.03, 0.01 yields one tick and leaves -0.02; then nothing is
    // due until the value is above 0. The signed 64-bit cast keeps a lead of 0 from wrapping.
    if (accumulator >= tickLength)
        ticks = static_cast<uint32_t>(accumulator / tickLength);
    else
        ticks = accumulator > -(static_cast<float>(static_cast<int64_t>(leadAllowance) - 1) * tickLength) ? 1 : 0;
    accumulator -= static_cast<float>(ticks) * tickLength;
    return ticks;
}

void TimeSync::_updateTimer()
{
    if (!mbRunning)
        return;
    SystemTime now, elapsed;
    SystemTime::GetSystemTime(now);
    SystemTime::Subtract(elapsed, now, mReferenceTime);
    float step = mbForced ? mfForcedStep : elapsed.GetSeconds();
    // The limit applies to a forced step as well.
    if (step >= mfMaxStep)
        step = mfTickLength;
    mfRunAccumulator += step;
    if (!mbPaused)
    {
        mfSimAccumulator += step;
        muPendingTicks += TakeTicks(mfSimAccumulator, mfTickLength, muLeadAllowance);
    }
    // The reference also moves while paused, so the pause does not arrive later as one long step.
    mReferenceTime = now;
}

} // namespace Qorv
