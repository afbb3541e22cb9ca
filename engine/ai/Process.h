#pragma once
// Base of every time-sliced process. A process manager runs it once every
// `frequency` manager frames (0: never) and tells it how much of the frame's
// budget is left, so that it can shorten its work.
#include <cstddef>
#include <cstdint>

namespace Qorv {

class ProcessParameters;

class Process
{
public:
    Process(uint32_t firstParameter, uint32_t frequency) : muFirstParameter(firstParameter), muFrequency(frequency) {}
    virtual ~Process();

    // The scheduler ignores the result.
    virtual uint32_t Execute(ProcessParameters& entry, float timeLeft);
    // Called when the process enters a schedule.
    virtual void Start(ProcessParameters& entry);
    // Called when its removal is requested.
    virtual void Stop(ProcessParameters& entry);

    uint32_t GetFirstParameter() const { return muFirstParameter; }
    uint32_t GetFrequency() const { return muFrequency; }
    void SetFrequency(uint32_t frequency) { muFrequency = frequency; }

    // Processes are engine objects: their memory comes from the "Process" token.
    // Null when out of memory.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

private:
    uint32_t muFirstParameter;
    uint32_t muFrequency;
};

} // namespace Qorv
