#pragma once
// The one lock of every allocation and free. Taking it free and releasing it
// are one compare-and-swap each, inline; a thread that finds it held spins
// briefly, then sleeps. Under contention the lock goes by slices: the holder
// runs on with the regions warm in its cache while the others sleep, and once
// its slice is over a waiter wakes, asks, and the holder's next release hands
// the lock to it. It is not recursive.
//
// The memory system's lock is also biased: a thread that has taken it many
// times in a row with no other thread between becomes its owner, and then
// takes and releases it with plain stores and no atomic read-modify-write at
// all. Another thread that wants it takes it the ordinary way and then revokes
// the bias, waiting until the owner is outside; the owner's fast path and the
// revoker pair a compiler barrier with a barrier issued on every thread of the
// process. Every allocation still goes through the one lock, so the regions
// see the operations of all threads in a single order.
#include <atomic>
#include <cstdint>

namespace Qorv {
namespace Memory {

// A thread's stake in the biased lock. Records outlive their threads (they are
// reused), so that a revoker may read one whose thread has just ended.
struct alignas(64) LockBiasRecord
{
    std::atomic<uint32_t> inside{0};  // the owner holds the lock through the bias
    std::atomic<uint32_t> revoked{0}; // set by a revoker; the owner must take the ordinary way
    LockBiasRecord* pNextFree = nullptr;
};

extern __thread LockBiasRecord* tpLockBiasRecord;
// Whether the fast path may rely on process-wide barriers (false under the
// thread sanitizer, which does not see them, and where the system lacks them).
extern bool gbLockBiasAsymmetric;

// A cache line of its own: every allocation on every thread reads the memory
// system's settings, which must not move between cores with each lock handoff.
class alignas(64) AllocationLock
{
public:
    constexpr AllocationLock() = default;
    AllocationLock(const AllocationLock&) = delete;
    AllocationLock& operator=(const AllocationLock&) = delete;

    // Lets the lock be biased towards the thread that uses it alone. At most
    // one lock of the process may be (the memory system's).
    void EnableBias();

    void Wait() { Enter(); }

    void Signal()
    {
        if (mbBiased.load(std::memory_order_relaxed))
        {
            LockBiasRecord* record = tpLockBiasRecord;
            if (record && record->inside.load(std::memory_order_relaxed))
            {
                LeaveBiased(*record);
                return;
            }
        }
        Leave();
    }

    // Wait and Signal in two halves: Enter returns the caller's record when it
    // went in through the bias, to be handed to LeaveBiased; null when it took
    // the lock the ordinary way, to be released by Leave.
    LockBiasRecord* Enter()
    {
        if (mbBiased.load(std::memory_order_relaxed))
        {
            if (LockBiasRecord* record = _enterBiased())
                return record;
        }
        uint32_t expected = kFree;
        if (!muState.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            _waitContended();
        if (mbBiased.load(std::memory_order_relaxed))
            _tookUnbiased();
        return nullptr;
    }
    static void LeaveBiased(LockBiasRecord& record) { record.inside.store(0, std::memory_order_release); }
    void Leave()
    {
        uint32_t expected = kHeld;
        if (!muState.compare_exchange_strong(expected, kFree, std::memory_order_release, std::memory_order_relaxed))
            _leaveAsked();
    }

    // Whether the calling thread owns the bias (for tests).
    bool IsBiasedToCaller() const
    {
        return tpLockBiasRecord && mpOwner.load(std::memory_order_relaxed) == tpLockBiasRecord;
    }

    // Ordinary takes in a row by one thread that make it the owner.
    static constexpr uint32_t kBiasAfterTakes = 4096;

private:
    friend struct LockBiasExit;

    enum : uint32_t
    {
        kFree = 0,
        kHeld = 1,
        kHeldAsked = 2, // a waiter asks for it: the release goes the slow way
        kHandedOff = 3, // released to the waiter that asked, and to no other
    };

    LockBiasRecord* _enterBiased()
    {
        LockBiasRecord* record = tpLockBiasRecord;
        if (!record || mpOwner.load(std::memory_order_relaxed) != record)
            return nullptr;
        if (__builtin_expect(gbLockBiasAsymmetric, 1))
        {
            record->inside.store(1, std::memory_order_relaxed);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            if (!record->revoked.load(std::memory_order_relaxed))
                return record;
        }
        else
        {
            record->inside.exchange(1, std::memory_order_seq_cst);
            if (!record->revoked.load(std::memory_order_seq_cst))
                return record;
        }
        record->inside.store(0, std::memory_order_release);
        return nullptr;
    }

    // Spins briefly for the lock.
    bool _spinToTake();
    void _waitContended();
    // Once the holder's slice is over: asks for the lock and waits until the
    // holder hands it over. False when another waiter asks or goes first.
    bool _askForHandOff(const void* self);
    void _leaveAsked();
    // With the lock taken the ordinary way: revokes another thread's bias, or
    // counts towards the caller's.
    void _tookUnbiased();
    void _revoke(LockBiasRecord& owner);
    // At the end of a thread that has a record: gives up the bias and the record.
    void _releaseRecord();

    std::atomic<uint32_t> muState{kFree};
    std::atomic<uint32_t> muHandOff{0}; // whether a waiter asks, or was given the lock
    // When the lock last went to a waiter (steady clock, nanoseconds): the
    // holder keeps it for a slice from then while the others sleep.
    std::atomic<int64_t> miSliceStart{0};
    // A waiter passed over by another's asking, which asks next.
    std::atomic<const void*> mpNextAsker{nullptr};
    std::atomic<bool> mbBiased{false};
    std::atomic<LockBiasRecord*> mpOwner{nullptr};
    // Under the lock.
    LockBiasRecord* mpLastTaker = nullptr;
    uint32_t muTakesInRow = 0;
};

class ScopedAllocationLock
{
public:
    explicit ScopedAllocationLock(AllocationLock& lock) : mLock(lock), mpBiased(lock.Enter()) {}
    ~ScopedAllocationLock()
    {
        if (mpBiased)
            AllocationLock::LeaveBiased(*mpBiased);
        else
            mLock.Leave();
    }
    ScopedAllocationLock(const ScopedAllocationLock&) = delete;
    ScopedAllocationLock& operator=(const ScopedAllocationLock&) = delete;

private:
    AllocationLock& mLock;
    LockBiasRecord* mpBiased; // the caller's record when it went in through the bias
};

} // namespace Memory
} // namespace Qorv
