/*
 * Sums the finished laps and adds the lap in progress when read, so a reading neither stops nor
 * alters a running watch.
 */
#include "engine/core/system/StopWatch.h"

namespace Qorv {

void StopWatch::_now(SystemTime& out) const
{
    if (meClock == EClock::kFast)
        SystemTime::GetFastSystemTime(out);
    else
        SystemTime::GetSystemTime(out);
}

void StopWatch::Clear()
{
    mAccumulated.Zero();
    // A running watch keeps running, so its lap must restart now; otherwise the next reading would
    // bring back the time before the clear.
    if (mbRunning)
        _now(mLapStart);
}

void StopWatch::Start()
{
    if (mbRunning)
        return;
    _now(mLapStart);
    mbRunning = true;
}

void StopWatch::Stop()
{
    if (!mbRunning)
        return;
    SystemTime now, lap;
    _now(now);
    SystemTime::Subtract(lap, now, mLapStart);
    SystemTime::Add(mAccumulated, mAccumulated, lap);
    mbRunning = false;
}

SystemTime StopWatch::_elapsed() const
{
    if (!mbRunning)
        return mAccumulated;
    SystemTime now, lap, total;
    _now(now);
    SystemTime::Subtract(lap, now, mLapStart);
    SystemTime::Add(total, mAccumulated, lap);
    return total;
}

} // namespace Qorv
