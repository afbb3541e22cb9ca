#pragma once
// Host stand-in for the console's mutex: not recursive.
#include <mutex>

namespace Qorv {
namespace Platform {

class HostMutex
{
public:
    HostMutex() = default;
    HostMutex(const HostMutex&) = delete;
    HostMutex& operator=(const HostMutex&) = delete;

    void Lock() { mMutex.lock(); }
    bool TryLock() { return mMutex.try_lock(); } // false at once when another thread holds it
    void Unlock() { mMutex.unlock(); }

private:
    std::mutex mMutex;
};

} // namespace Platform
} // namespace Qorv
