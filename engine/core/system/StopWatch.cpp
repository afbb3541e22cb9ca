#include "engine/core/system/StopWatch.h"

namespace Qorv {

void StopWatch::Clear()
{
    mAccumulated.Zero();
    if (mbRunning)
        SystemTime::GetSystemTime(mLapStart);
}

void StopWatch::Start()
{
    if (mbRunning)
        return;
    SystemTime::GetSystemTime(mLapStart);
    mbRunning = true;
}

void StopWatch::Stop()
{
    if (!mbRunning)
        return;
    SystemTime now, lap;
    SystemTime::GetSystemTime(now);
    SystemTime::Subtract(lap, now, mLapStart);
    SystemTime::Add(mAccumulated, mAccumulated, lap);
    mbRunning = false;
}

SystemTime StopWatch::_elapsed() const
{
    if (!mbRunning)
        return mAccumulated;
    SystemTime now, lap, total;
    SystemTime::GetSystemTime(now);
    SystemTime::Subtract(lap, now, mLapStart);
    SystemTime::Add(total, mAccumulated, lap);
    return total;
}

} // namespace Qorv
