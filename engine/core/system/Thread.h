#pragma once
// A thread with its own stack, created suspended and started explicitly, on
// the five-step priority scale of the engine. The threads of the program only
// set flags for the main thread (polled events, atomics); none of them touches
// game objects.
#include "engine/core/memory/Memory.h"
#include "platform/HostThread.h"

#include <cstdint>

namespace Qorv {

class Thread
{
public:
    QORV_TOKEN_NEW(&Memory::NewToken)

    using EntryFunction = int (*)(void*);

    // Steps map to platform priorities 31, 24, 16, 8, 0 (0 the most urgent);
    // any other value reaches the platform unchanged.
    enum EPriority : int
    {
        kPriorityLowest = 0,
        kPriorityLow = 1,
        kPriorityNormal = 2,
        kPriorityHigh = 3,
        kPriorityHighest = 4,
    };

    // 0 sleeps for a number of milliseconds; any other mode sleeps on the
    // thread's own queue until Wakeup.
    enum ESleepMode : int
    {
        kSleepMilliseconds = 0,
        kSleepOnQueue = 1,
    };

    // Allocates the thread from token (4-byte alignment, or the object's own
    // where the host needs more) and constructs it, suspended. Null when the
    // allocation fails. Free it with delete.
    static Thread* Create(Memory::Token* token, EntryFunction entry, void* argument, unsigned int stackSize);

    // Allocates the stack (stackSize bytes from the "ThreadStack" token) and
    // creates the platform thread suspended at platform priority 16.
    Thread(EntryFunction entry, void* argument, unsigned int stackSize);
    // A thread still running is detached; one never started never runs.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void Start();
    // Sleeps the calling thread (normally this thread itself).
    void Sleep(ESleepMode mode, unsigned int milliseconds);
    // Wakes the threads sleeping on this thread's queue.
    void Wakeup();
    // Waits until the entry function has returned.
    void WaitForCompletion();
    void SetPriority(EPriority priority);

    int GetPlatformPriority() const;
    bool IsCreated() const { return mbCreated; }
    bool HasBegun() const; // the entry function has been called

private:
    Platform::HostThread mPlatformThread;
    void* mpStack = nullptr;
    bool mbCreated = false;
};

} // namespace Qorv
