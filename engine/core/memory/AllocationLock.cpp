#include "engine/core/memory/AllocationLock.h"

#include "platform/HostSystem.h"

#include <chrono>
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
// headers move between cores with it. Waiters sleep instead and the holder
// runs on with them warm for a slice; a wake-up and a move between cores then
// cost little against the operations of the slice.
constexpr uint32_t kSpins = 4;
constexpr int64_t kSliceNs = 50000;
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

// Its address tells the waiter that goes next.
thread_local char tWaiterTag;

enum : uint32_t
{
    kNoAsker = 0,
    kAsked = 1,
    kAskedAsleep = 2, // the asker sleeps on the lock word: the hand-off wakes it
    kGiven = 3,
};

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void AllocationLock::EnableBias()
{
    mbBiased.store(true, std::memory_order_relaxed);
}

bool AllocationLock::_spinToTake()
{
    for (uint32_t spin = 0; spin < kSpins; ++spin)
    {
        CpuRelax();
        uint32_t expected = kFree;
        if (muState.load(std::memory_order_relaxed) == kFree &&
            muState.compare_exchange_weak(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
    }
    return false;
}

void AllocationLock::_waitContended()
{
    if (_spinToTake())
        return;
    const void* self = &tWaiterTag;
    for (;;)
    {
        uint32_t state = muState.load(std::memory_order_relaxed);
        if (state == kFree)
        {
            // The holder stopped: no need to wait for the slice.
            if (muState.compare_exchange_weak(state, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
                break;
            continue;
        }
        const int64_t left = kSliceNs - (NowNs() - miSliceStart.load(std::memory_order_relaxed));
        if (left <= 0 && _askForHandOff(self))
            break;
        // Nobody wakes a waiter early: the slice's end does.
        std::this_thread::sleep_for(std::chrono::nanoseconds(left > 0 ? left : kSliceNs));
    }
    const void* next = self;
    mpNextAsker.compare_exchange_strong(next, nullptr, std::memory_order_relaxed);
    miSliceStart.store(NowNs(), std::memory_order_relaxed);
}

bool AllocationLock::_askForHandOff(const void* self)
{
    // A waiter that finds another asking goes next, so that none is passed
    // over for more than the slices of those ahead of it.
    const void* next = nullptr;
    if (!mpNextAsker.compare_exchange_strong(next, self, std::memory_order_relaxed) && next != self)
        return false;
    uint32_t handOff = kNoAsker;
    if (!muHandOff.compare_exchange_strong(handOff, kAsked, std::memory_order_relaxed))
        return false;
    mpNextAsker.store(nullptr, std::memory_order_relaxed);
    // The holder is between operations within one; should it keep the lock
    // longer, this thread sleeps until the hand-off wakes it.
    int64_t sleepAt = NowNs() + kSliceNs;
    for (uint32_t spin = 1;; ++spin)
    {
        uint32_t state = muState.load(std::memory_order_acquire);
        if (state == kHandedOff)
        {
            muState.store(kHeld, std::memory_order_relaxed);
            muHandOff.store(kNoAsker, std::memory_order_relaxed);
            return true;
        }
        if (state == kFree)
        {
            if (muState.compare_exchange_weak(state, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            {
                muHandOff.store(kNoAsker, std::memory_order_relaxed);
                return true;
            }
            continue;
        }
        // The holder's release must see the asking.
        if (state == kHeld)
        {
            muState.compare_exchange_weak(state, kHeldAsked, std::memory_order_relaxed);
            continue;
        }
        CpuRelax();
        if ((spin & 255) == 0 && NowNs() > sleepAt)
        {
            handOff = kAsked;
            if (muHandOff.compare_exchange_strong(handOff, kAskedAsleep, std::memory_order_relaxed))
            {
                Platform::SystemWaitOnWord(muState, kHeldAsked);
                handOff = kAskedAsleep;
                muHandOff.compare_exchange_strong(handOff, kAsked, std::memory_order_relaxed);
            }
            sleepAt = NowNs() + kSliceNs;
        }
    }
}

void AllocationLock::_leaveAsked()
{
    // Only the holder moves the lock out of kHeldAsked, and only the asker
    // takes it handed off: the releaser cannot take it straight back.
    uint32_t handOff = muHandOff.load(std::memory_order_relaxed);
    while (handOff != kNoAsker)
    {
        if (muHandOff.compare_exchange_weak(handOff, kGiven, std::memory_order_relaxed))
        {
            muState.store(kHandedOff, std::memory_order_release);
            if (handOff == kAskedAsleep)
                Platform::SystemWakeWord(muState, 1);
            return;
        }
    }
    muState.store(kFree, std::memory_order_release);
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
