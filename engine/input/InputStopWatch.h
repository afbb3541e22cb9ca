#pragma once
// An accumulating stopwatch on the input clock.
namespace Qorv {
namespace Controls {

class InputStopWatch
{
public:
    // Accumulated time to 0; while running the lap restarts now.
    void Clear();
    // Starts a lap when not running.
    void Start();
    // Adds the running lap to the accumulated time.
    void Stop();
    bool IsRunning() const { return mbRunning; }
    // Accumulated time plus the running lap.
    float GetSeconds() const;

private:
    double mdAccumulated = 0.0;
    double mdLapStart = 0.0;
    bool mbRunning = false;
};

} // namespace Controls
} // namespace Qorv
