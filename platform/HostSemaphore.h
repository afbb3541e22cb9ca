#pragma once
// Host stand-in for the console's counting semaphore.
#include <condition_variable>
#include <mutex>

namespace Qorv {
namespace Platform {

class HostSemaphore
{
public:
    explicit HostSemaphore(unsigned int count) : muCount(count) {}
    HostSemaphore(const HostSemaphore&) = delete;
    HostSemaphore& operator=(const HostSemaphore&) = delete;

    // Blocks until the count is positive, then decrements it.
    void Wait();
    // Increments the count and wakes one waiter.
    void Signal();

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    unsigned int muCount;
};

} // namespace Platform
} // namespace Qorv
