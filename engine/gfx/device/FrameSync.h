#pragma once
// Frame pacing: how many display retraces each presented frame is held for.
// The game presents every second retrace; the HOME menu asks for every one
// while it is open. The render context applies the value at its next swap.
#include <cstdint>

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

    // callback(argument) runs once execution of the FIFO has passed every
    // command issued so far. At most 16 points wait at a time: a 17th runs the
    // FIFO first. The breakpoint flag (hold the GPU until the callback ran) is
    // met already: commands run on the thread that records them.
    static void AddSyncPoint(void (*callback)(void*), void* argument, bool withBreakpoint);

private:
    static void _onDrawSync(uint16_t token);

    static unsigned suFlipRetraceInterval;
};

} // namespace Qorv
