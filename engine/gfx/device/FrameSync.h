#pragma once
// Frame pacing: how many display retraces each presented frame is held for.
// The game presents every second retrace; the HOME menu asks for every one
// while it is open. The render context applies the value at its next swap.
namespace Qorv {

class FrameSync
{
public:
    static unsigned GetFlipRetraceInterval() { return suFlipRetraceInterval; }
    static void SetFlipRetraceInterval(unsigned interval) { suFlipRetraceInterval = interval ? interval : 1; }

    // The end of a frame of the main loop: returns when the next may begin. A
    // frame that showed nothing waits for the next retrace instead of spinning;
    // a headless run moves its virtual retrace clock on by the flip interval.
    static void WaitForNextFrame();

private:
    static unsigned suFlipRetraceInterval;
};

} // namespace Qorv
