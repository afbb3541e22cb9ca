/*
 * Runs an entry function on a std::thread that waits at a gate until Resume opens it or the
 * destructor releases it. The HostThread and its running thread share one HostThreadState, whose
 * mutex guards the resumed and released flags and the wake count, while atomics carry progress and
 * priority. Until Create succeeds, the other methods do nothing or return false or 0. ThreadSleep
 * stands apart and calls a global hook, when one is set, in place of the real sleep.
 */
#include "platform/HostThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Qorv {
namespace Platform {

struct HostThreadState
{
    std::mutex mutex;
    std::condition_variable gate;
    std::condition_variable queue;
    unsigned long queueGeneration = 0;
    bool resumed = false;
    bool released = false; // the owner went away before resuming
    std::atomic<bool> begun{false};
    std::atomic<bool> terminated{false};
    std::atomic<int> priority{16};
    HostThread::Entry entry = nullptr;
    void* argument = nullptr;
    std::thread thread;
};

namespace {

std::atomic<ThreadSleepHook> sSleepHook{nullptr};

// Holds its own shared_ptr, so the state outlives a HostThread destroyed while the entry still
// runs.
void RunHostThread(std::shared_ptr<HostThreadState> state)
{
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        state->gate.wait(lock, [&] { return state->resumed || state->released; });
        if (!state->resumed)
        {
            // Set although the entry never ran, so terminated can be true while begun stays false.
            state->terminated = true;
            return;
        }
    }
    state->begun = true;
    state->entry(state->argument);
    state->terminated = true;
}

} // namespace

HostThread::~HostThread()
{
    if (!mpState)
        return;
    bool resumed;
    {
        std::lock_guard<std::mutex> lock(mpState->mutex);
        resumed = mpState->resumed;
        mpState->released = true;
    }
    mpState->gate.notify_all();
    if (!mpState->thread.joinable())
        return;
    // These joins are short: an unresumed thread leaves at the gate, and a terminated one is past
    // its entry.
    if (!resumed || mpState->terminated)
        mpState->thread.join();
    else
        mpState->thread.detach();
}

bool HostThread::Create(Entry entry, void* argument, int priority)
{
    if (mpState)
        return false;
    auto state = std::make_shared<HostThreadState>();
    state->entry = entry;
    state->argument = argument;
    state->priority = priority;
    state->thread = std::thread(RunHostThread, state);
    mpState = state;
    return true;
}

void HostThread::Resume()
{
    if (!mpState)
        return;
    {
        std::lock_guard<std::mutex> lock(mpState->mutex);
        mpState->resumed = true;
    }
    mpState->gate.notify_all();
}

void HostThread::Join()
{
    if (mpState && mpState->thread.joinable())
        mpState->thread.join();
}

bool HostThread::HasBegun() const
{
    return mpState && mpState->begun;
}

bool HostThread::IsTerminated() const
{
    return mpState && mpState->terminated;
}

void HostThread::SetPriority(int priority)
{
    if (mpState)
        mpState->priority = priority;
}

int HostThread::GetPriority() const
{
    return mpState ? mpState->priority.load() : 0;
}

void HostThread::SleepOnQueue()
{
    if (!mpState)
        return;
    std::unique_lock<std::mutex> lock(mpState->mutex);
    unsigned long generation = mpState->queueGeneration;
    // Comparing counts ignores spurious wakeups and lets one wake free every sleeper: one that
    // noted 4 goes on once WakeQueue makes it 5. A wake before this call is not remembered.
    mpState->queue.wait(lock, [&] { return mpState->queueGeneration != generation; });
}

void HostThread::WakeQueue()
{
    if (!mpState)
        return;
    {
        std::lock_guard<std::mutex> lock(mpState->mutex);
        ++mpState->queueGeneration;
    }
    mpState->queue.notify_all();
}

void ThreadSleep(unsigned int milliseconds)
{
    ThreadSleepHook hook = sSleepHook;
    if (hook)
        hook(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetThreadSleepHook(ThreadSleepHook hook)
{
    sSleepHook = hook;
}

} // namespace Platform
} // namespace Qorv
