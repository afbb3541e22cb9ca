/*
 * Measures time as a stored sum plus, while running, the span from the lap start to now, so
 * reading changes nothing and the time between Stop and Start is left out.
 */
#include "engine/input/InputStopWatch.h"

#include "engine/input/InputClock.h"

namespace Qorv {
namespace Controls {

void InputStopWatch::Clear()
{
    mdAccumulated = 0.0;
    if (mbRunning)
        mdLapStart = InputClock::Now();
}

void InputStopWatch::Start()
{
    if (mbRunning)
        return;
    mdLapStart = InputClock::Now();
    mbRunning = true;
}

void InputStopWatch::Stop()
{
    if (!mbRunning)
        return;
    mdAccumulated += InputClock::Now() - mdLapStart;
    mbRunning = false;
}

float InputStopWatch::GetSeconds() const
{
    const double lap = mbRunning ? InputClock::Now() - mdLapStart : 0.0;
    return float(mdAccumulated + lap);
}

} // namespace Controls
} // namespace Qorv
