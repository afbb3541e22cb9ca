#include "engine/core/memory/AllocationLock.h"

#include <condition_variable>
#include <mutex>
#include <new>

namespace Qorv {
namespace Memory {

namespace {

// Long enough to outlast a holder that hands back a batch of cached blocks:
// sleeping and waking cost far more.
constexpr int kSpins = 2000;

// Only contended waits need these. They are built on first use and never
// destroyed, so a lock that is used before main or during exit stays sound.
struct Sleepers
{
    std::mutex mutex;
    std::condition_variable condition;
};

Sleepers& GetSleepers()
{
    alignas(Sleepers) static unsigned char sStorage[sizeof(Sleepers)];
    static Sleepers* spSleepers = new (sStorage) Sleepers();
    return *spSleepers;
}

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

void AllocationLock::_waitContended()
{
    for (int spin = 0; spin < kSpins; ++spin)
    {
        CpuRelax();
        uint32_t expected = kFree;
        if (muState.load(std::memory_order_relaxed) == kFree &&
            muState.compare_exchange_weak(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
    // Whoever takes the lock from here on marks it as having sleepers, so that
    // its release wakes the next one.
    Sleepers& sleepers = GetSleepers();
    while (muState.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree)
    {
        std::unique_lock<std::mutex> guard(sleepers.mutex);
        sleepers.condition.wait(guard, [this] { return muState.load(std::memory_order_relaxed) != kHeldWithSleepers; });
    }
}

void AllocationLock::_wakeOne()
{
    Sleepers& sleepers = GetSleepers();
    {
        std::lock_guard<std::mutex> guard(sleepers.mutex);
    }
    sleepers.condition.notify_one();
}

} // namespace Memory
} // namespace Qorv
