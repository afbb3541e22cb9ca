#pragma once
// The time base of the input system: controllers, vibration sequences, the
// rumble thread and pointer damping read it. Tests replace the source with a
// manual clock, so no input test waits for real time to pass.
namespace Qorv {
namespace Controls {

class InputClock
{
public:
    using Source = double (*)();

    // Seconds since an arbitrary start; never decreases. Any thread.
    static double Now();
    // Null restores the host's monotonic clock. Set it before the rumble
    // thread starts or while it is idle.
    static void SetSource(Source source);
};

} // namespace Controls
} // namespace Qorv
