#include "engine/core/memory/AllocationLock.h"

#include "platform/HostSystem.h"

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

// Only a very short spin: a waiter that spins for long takes the lock away
// from the thread that just released it, and the region's free lists and
// headers move between cores with it. Asleep, waiters leave the holder to
// run on with them warm, and a release wakes one only while none is already
// on its way.
constexpr uint32_t kSpins = 4;
// A revoker waits only for the owner to finish the operation it is inside.
constexpr uint32_t kRevokeSpins = 50;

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

bool AllocationLock::_spinToTake(uint32_t taken)
{
    for (uint32_t spin = 0; spin < kSpins; ++spin)
    {
        CpuRelax();
        uint32_t expected = kFree;
        if (muState.load(std::memory_order_relaxed) == kFree &&
            muState.compare_exchange_weak(expected, taken, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
    }
    return false;
}

void AllocationLock::_waitContended()
{
    if (_spinToTake(kHeld))
        return;
    // A thread that sleeps counts itself first, and takes the lock marked as
    // having sleepers, so that its release wakes the next one. A release that
    // finds none counted makes no system call; a thread counted after it sees
    // the lock free and does not sleep.
    muSleepers.fetch_add(1, std::memory_order_seq_cst);
    while (muState.exchange(kHeldWithSleepers, std::memory_order_seq_cst) != kFree)
    {
        Platform::SystemWaitOnWord(muState, kHeldWithSleepers);
        // Awake: releases may wake another again. The holder usually takes
        // the lock back at once, so spin before sleeping again.
        muWoken.store(0, std::memory_order_relaxed);
        if (_spinToTake(kHeldWithSleepers))
            break;
    }
    muSleepers.fetch_sub(1, std::memory_order_relaxed);
}

void AllocationLock::_wakeOne()
{
    // One woken thread at a time: while it is on its way, releases leave the
    // others asleep instead of waking a thread per release that would only
    // find the lock taken again.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (muSleepers.load(std::memory_order_seq_cst) == 0 || muWoken.exchange(1, std::memory_order_acq_rel))
        return;
    if (Platform::SystemWakeWord(muState, 1) == 0)
        muWoken.store(0, std::memory_order_relaxed);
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
        if (spin < kRevokeSpins)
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
