#pragma once
// One entry of a process manager's schedule.
#include <cstdint>

namespace Qorv {

class Process;

class ProcessParameters
{
public:
    // Copies the process's first parameter and frequency; both times become 0.
    // The phase is left to the manager.
    void Set(Process* process, void* data);
    bool Compare(const Process* process, const void* data) const { return mpProcess == process && mpData == data; }

    uint32_t muFirstParameter = 0;
    uint32_t muFrequency = 0;
    uint32_t muPhase = 0;
    Process* mpProcess = nullptr;
    void* mpData = nullptr;        // the owner given when scheduled (an agent)
    float mfSinceLastRun = 0.0f;   // seconds
    float mfSinceScheduled = 0.0f; // seconds
};

} // namespace Qorv
