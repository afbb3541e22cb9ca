#include "platform/HostSemaphore.h"

namespace Qorv {
namespace Platform {

void HostSemaphore::Wait()
{
    std::unique_lock<std::mutex> lock(mMutex);
    mCondition.wait(lock, [this] { return muCount > 0; });
    --muCount;
}

void HostSemaphore::Signal()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++muCount;
    }
    mCondition.notify_one();
}

} // namespace Platform
} // namespace Qorv
