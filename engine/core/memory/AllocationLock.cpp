#include "engine/core/memory/AllocationLock.h"

#include "platform/HostSystem.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace Qorv {
namespace Memory {

__thread LockBiasRecord* tpLockBiasRecord = nullptr;
bool gbLockBiasAsymmetric = false;

struct LockBiasExit
{
    AllocationLock* pLock = nullptr;
    ~LockBiasExit()
    {
        if (pLock)
            pLock->_releaseRecord();
    }
};

namespace {

// A short spin covers a pool operation or a quick handoff. Longer spins
// only keep busy cores away from a holder that was preempted, and four
// threads spinning on one line slow every handoff down.
constexpr int kSpins = 50;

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

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

// Under the biased lock's ordinary hold. Records are never freed, only reused.
LockBiasRecord* spFreeRecords = nullptr;
bool sbBarriersTried = false;
thread_local bool tbRecordReleased = false;
thread_local LockBiasExit tBiasExit;

} // namespace

void AllocationLock::EnableBias()
{
    mbBiased.store(true, std::memory_order_relaxed);
}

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

void AllocationLock::_revoke(LockBiasRecord& owner)
{
    // Either the owner sees the flag before it goes in, or this thread sees it inside.
    if (gbLockBiasAsymmetric)
    {
        owner.revoked.store(1, std::memory_order_relaxed);
        Platform::SystemIssueProcessBarrier();
    }
    else
    {
        owner.revoked.store(1, std::memory_order_seq_cst);
    }
    for (uint32_t spin = 0; owner.inside.load(std::memory_order_acquire); ++spin)
    {
        if (spin < kSpins)
            CpuRelax();
        else
            std::this_thread::yield();
    }
    mpOwner.store(nullptr, std::memory_order_relaxed);
}

void AllocationLock::_tookUnbiased()
{
    LockBiasRecord* owner = mpOwner.load(std::memory_order_relaxed);
    LockBiasRecord* self = tpLockBiasRecord;
    if (owner && owner != self)
    {
        _revoke(*owner);
        mpLastTaker = nullptr;
        muTakesInRow = 0;
        return;
    }
    if (!self)
    {
        // A thread past its end-of-thread hand-back stays unbiased.
        if (tbRecordReleased)
            return;
        if (spFreeRecords)
        {
            self = spFreeRecords;
            spFreeRecords = self->pNextFree;
        }
        else
        {
            self = new LockBiasRecord();
        }
        tpLockBiasRecord = self;
        tBiasExit.pLock = this;
    }
    if (self != mpLastTaker)
    {
        mpLastTaker = self;
        muTakesInRow = 0;
        return;
    }
    if (owner || ++muTakesInRow < kBiasAfterTakes)
        return;
    if (!sbBarriersTried)
    {
        sbBarriersTried = true;
        gbLockBiasAsymmetric = !kThreadSanitizer && Platform::SystemEnableProcessBarriers();
    }
    self->revoked.store(0, std::memory_order_relaxed);
    mpOwner.store(self, std::memory_order_relaxed);
}

void AllocationLock::_releaseRecord()
{
    uint32_t expected = kFree;
    if (!muState.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
        _waitContended();
    LockBiasRecord* self = tpLockBiasRecord;
    if (self)
    {
        // The owner is not inside: this is its own thread, between allocations.
        if (mpOwner.load(std::memory_order_relaxed) == self)
            mpOwner.store(nullptr, std::memory_order_relaxed);
        if (mpLastTaker == self)
            mpLastTaker = nullptr;
        self->pNextFree = spFreeRecords;
        spFreeRecords = self;
        tpLockBiasRecord = nullptr;
    }
    tbRecordReleased = true;
    Leave();
}

} // namespace Memory
} // namespace Qorv
