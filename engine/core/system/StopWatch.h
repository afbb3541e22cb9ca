#pragma once
// An accumulating stopwatch on platform time.
#include "engine/core/system/SystemTime.h"

namespace Qorv {

class StopWatch
{
public:
    enum class EClock
    {
        kHost,
        kFast, // SystemTime::GetFastSystemTime: for budgets within a frame
    };

    StopWatch() = default;
    explicit StopWatch(EClock clock) : meClock(clock) {}

    void Clear();
    void Start(); // no effect while running: the first start stands
    void Stop();  // no effect while stopped
    bool IsRunning() const { return mbRunning; }
    float GetSeconds() const { return _elapsed().GetSeconds(); }
    float GetMilliSeconds() const { return _elapsed().GetMilliSeconds(); }

private:
    SystemTime _elapsed() const;
    void _now(SystemTime& out) const;

    SystemTime mAccumulated;
    SystemTime mLapStart;
    bool mbRunning = false;
    EClock meClock = EClock::kHost;
};

} // namespace Qorv
