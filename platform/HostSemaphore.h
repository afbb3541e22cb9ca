#pragma once
// Host stand-in for the console's counting semaphore. The count lives in an
// atomic so that an uncontended Wait or Signal is one atomic operation; a
// negative count is the number of blocked waiters, who sleep on a condition.
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace Qorv {
namespace Platform {

class HostSemaphore
{
public:
    explicit HostSemaphore(unsigned int count) : miCount(static_cast<int>(count)) {}
    HostSemaphore(const HostSemaphore&) = delete;
    HostSemaphore& operator=(const HostSemaphore&) = delete;

    // Blocks until the count is positive, then decrements it.
    void Wait();
    // Increments the count and wakes one waiter.
    void Signal();

private:
    std::atomic<int> miCount;
    std::mutex mMutex;
    std::condition_variable mCondition;
    unsigned int muWakeups = 0; // signals owed to blocked waiters, under mMutex
};

} // namespace Platform
} // namespace Qorv
