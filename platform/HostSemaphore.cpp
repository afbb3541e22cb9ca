/*
 * Blocked waiters sleep on a separate wakeup counter, so a Signal that arrives before the sleep
 * begins is not lost.
 */
#include "platform/HostSemaphore.h"

namespace Qorv {
namespace Platform {

void HostSemaphore::Wait()
{
    // The old value is tested: 1 passes, 0 becomes -1 and blocks.
    if (miCount.fetch_sub(1, std::memory_order_acquire) > 0)
        return;
    std::unique_lock<std::mutex> lock(mMutex);
    mCondition.wait(lock, [this] { return muWakeups > 0; });
    --muWakeups;
}

void HostSemaphore::Signal()
{
    if (miCount.fetch_add(1, std::memory_order_release) >= 0)
        return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++muWakeups;
    }
    mCondition.notify_one();
}

} // namespace Platform
} // namespace Qorv
