#pragma once
// The one lock of every allocation and free. Taking it free is one
// compare-and-swap and releasing it one exchange, both inline; a thread that
// finds it held spins briefly, then sleeps until the holder lets go. It is not
// recursive.
#include <atomic>
#include <cstdint>

namespace Qorv {
namespace Memory {

// A cache line of its own: every allocation on every thread reads the memory
// system's settings, which must not move between cores with each lock handoff.
class alignas(64) AllocationLock
{
public:
    constexpr AllocationLock() = default;
    AllocationLock(const AllocationLock&) = delete;
    AllocationLock& operator=(const AllocationLock&) = delete;

    void Wait()
    {
        uint32_t expected = kFree;
        if (!muState.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            _waitContended();
    }

    // As Wait; true when another thread held the lock.
    bool WaitReportingContention()
    {
        uint32_t expected = kFree;
        if (muState.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        _waitContended();
        return true;
    }

    void Signal()
    {
        if (muState.exchange(kFree, std::memory_order_release) == kHeldWithSleepers)
            _wakeOne();
    }

private:
    enum : uint32_t
    {
        kFree = 0,
        kHeld = 1,
        kHeldWithSleepers = 2,
    };

    void _waitContended();
    void _wakeOne();

    std::atomic<uint32_t> muState{kFree};
};

class ScopedAllocationLock
{
public:
    explicit ScopedAllocationLock(AllocationLock& lock) : mLock(lock) { mLock.Wait(); }
    ~ScopedAllocationLock() { mLock.Signal(); }
    ScopedAllocationLock(const ScopedAllocationLock&) = delete;
    ScopedAllocationLock& operator=(const ScopedAllocationLock&) = delete;

private:
    AllocationLock& mLock;
};

} // namespace Memory
} // namespace Qorv
