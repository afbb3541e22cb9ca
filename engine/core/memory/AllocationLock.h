#pragma once
// The one lock of every allocation and free. Taking it free is one
// compare-and-swap and releasing it one exchange, both inline; a thread that
// finds it held spins briefly, then sleeps until the holder lets go. It is not
// recursive.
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
        if (muState.exchange(kFree, std::memory_order_release) == kHeldWithSleepers)
            _wakeOne();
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
        kHeldWithSleepers = 2,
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

    // Spins briefly for the lock, taking it in the given state.
    bool _spinToTake(uint32_t taken);
    void _waitContended();
    void _wakeOne();
    // With the lock taken the ordinary way: revokes another thread's bias, or
    // counts towards the caller's.
    void _tookUnbiased();
    void _revoke(LockBiasRecord& owner);
    // At the end of a thread that has a record: gives up the bias and the record.
    void _releaseRecord();

    std::atomic<uint32_t> muState{kFree};
    // Threads asleep on muState or about to be: a release wakes one only then.
    std::atomic<uint32_t> muSleepers{0};
    std::atomic<uint32_t> muWoken{0}; // a thread was woken and has not run yet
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
