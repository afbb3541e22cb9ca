#pragma once
// Host stand-in for the console's thread services: a thread that is created
// suspended and runs only once resumed, a recorded 0-31 priority (0 the most
// urgent; the host scheduler is not told, since Linux ignores it without
// privileges), the thread's own wait queue, and the millisecond sleep.
#include <memory>

namespace Qorv {
namespace Platform {

struct HostThreadState;

class HostThread
{
public:
    using Entry = int (*)(void*);

    HostThread() = default;
    // Detaches a thread that is still running (the host cannot cancel it
    // safely); a thread never resumed is released without running its entry.
    ~HostThread();
    HostThread(const HostThread&) = delete;
    HostThread& operator=(const HostThread&) = delete;

    // Creates the host thread suspended. False when the host refuses.
    bool Create(Entry entry, void* argument, int priority);
    void Resume();
    // Waits until the entry function has returned; a no-op when never created.
    void Join();
    bool HasBegun() const;     // the entry function has been called
    bool IsTerminated() const; // the entry function has returned

    void SetPriority(int priority);
    int GetPriority() const;

    // The thread's own wait queue: SleepOnQueue blocks the calling thread until
    // the next WakeQueue.
    void SleepOnQueue();
    void WakeQueue();

private:
    std::shared_ptr<HostThreadState> mpState; // shared with the running host thread
};

// Sleeps the calling thread. Tests may replace the sleep with a hook (null
// restores the real one); the hook runs instead of sleeping.
using ThreadSleepHook = void (*)(unsigned int milliseconds);
void ThreadSleep(unsigned int milliseconds);
void SetThreadSleepHook(ThreadSleepHook hook);

} // namespace Platform
} // namespace Qorv
