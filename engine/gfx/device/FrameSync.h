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

private:
    static unsigned suFlipRetraceInterval;
};

} // namespace Qorv
