#pragma once
// Per-thread caches of pool blocks, so that pool-sized allocations and frees
// of the regions that Memory::Init built take no lock on most calls.
//
// A thread's cache of one pool is the top of that pool's free list, moved out
// of the region: it hands out its blocks in the order the list would and takes
// freed blocks back on top, refills from the head of the list and spills its
// bottom half back onto it, so a single thread gets exactly the blocks the
// pool alone would give. Blocks in a cache count as free in every report.
// FreeAll empties every thread's cache of the region and bumps its pool
// epoch, which tells the threads' heap caches that their blocks are gone.
//
// A thread that finds the allocation lock held also keeps heap blocks it
// frees, up to 64 per region, and takes one back for a request from the bottom
// that it fits closely without the lock. Such blocks stay in use as far as the
// region's heap is concerned, but count as free for HasAnyAllocations. A
// thread that is alone, or that takes the lock repeatedly while no other
// thread does, hands them back and serves its heap requests first fit again,
// so a lone thread gets exactly the blocks the region alone would give.
#include "engine/core/memory/StandardRegion.h"
#include "platform/HostSanitizer.h"

#include <atomic>
#include <cstdint>

namespace Qorv {
namespace Memory {

class PoolCache
{
public:
    static constexpr uint32_t kMaxRegions = 16;          // regions with caches, in Memory::Init order
    static constexpr uint32_t kMaxThreads = 64;          // threads beyond these take the lock
    static constexpr uint32_t kCapacity = 32;            // blocks per pool and thread
    static constexpr uint32_t kBatch = 16;               // blocks moved per refill or spill
    static constexpr uint32_t kHeapCapacity = 64;        // heap blocks per region and thread
    static constexpr uint32_t kMaxHeapBlock = 16 * 1024; // larger heap blocks are never kept
    static constexpr uint32_t kHeapCalm = 8;             // see NoteLockTaken

    // Gives the region the next cache index (Memory::Init, in table order);
    // regions past kMaxRegions keep kNotCached and always take the lock.
    static void Register(StandardRegion& region);

    // Without the lock: the calling thread's cache of the pool (a pool that
    // size picks, GetPoolForSize), null before its first refill; when it holds
    // a block (count > 0), Pop takes the top one.
    struct Entry;
    static Entry* EntryFor(StandardRegion& region, int pool);
    static void* Pop(StandardRegion& region, int pool, Entry& entry, uint32_t count, unsigned long size);
    // With the lock: refills the cache and takes a block; null when the pool
    // has no free block at all (the region's Alloc then counts the miss).
    static void* AllocLocked(StandardRegion& region, int pool, unsigned long size);
    // Without the lock: keeps a freed pool block. Returns kKept, kNotPooled
    // for a heap block, or the pool when the cache is full (then FreeLocked).
    static constexpr int kKept = -2;
    static constexpr int kNotPooled = -1;
    static int Free(StandardRegion& region, void* block);
    // With the lock: spills half the cache back to the pool and keeps the block.
    static void FreeLocked(StandardRegion& region, int pool, void* block);

    // With the lock held, by FreeAll: empties every thread's caches of the
    // region (which must not be in use on other threads meanwhile).
    static void Forget(StandardRegion& region);

    // Pool blocks that wait in the threads' caches (racy while other threads
    // allocate; exact when they do not).
    static uint32_t CachedBlocks(const StandardRegion& region, int pool);
    // Heap blocks that wait in the threads' caches (racy like CachedBlocks).
    static uint32_t CachedHeapBlocks(const StandardRegion& region);

    // Heap caching of the calling thread, all without the lock. TakeHeap
    // returns null when the thread keeps no block that fits size closely at
    // the alignment (at least 4); KeepHeap false when the
    // thread does not cache heap blocks now or has no room for this one.
    static bool IsCachingHeap() { return tbHeapCaching; }
    static void* TakeHeap(StandardRegion& region, unsigned long size, uint32_t alignment);
    static bool KeepHeap(StandardRegion& region, void* block);
    // With the lock held, after taking it: whether the thread had to wait.
    // Waiting turns heap caching on. It ends, and the thread's heap blocks go
    // back, at a take without waiting when no other thread holds a cache, or
    // after kHeapCalm such takes in a row with no other thread's between.
    static void NoteLockTaken(bool waited)
    {
        if (waited || tbHeapCaching)
            _noteLockTaken(waited);
        else
            spLastHeapTaker = tpPoolCacheOf();
    }
    // With the lock held, for a thread that caches heap blocks: allocates from
    // the bottom, rounded up to its class and with a few more of that size
    // kept for later requests.
    static void* AllocHeapLocked(StandardRegion& region, unsigned long size, Token* token, uint32_t alignment);
    // With the lock held: keeps the block when the thread caches heap blocks,
    // making room by handing its smallest ones back; else frees it.
    static void FreeHeapLocked(StandardRegion& region, void* block);
    // With the lock held: hands the calling thread's heap blocks of the region
    // back to it; false when there were none.
    static bool ReturnHeap(StandardRegion& region);
    // One pool's blocks in one thread's cache.
    struct Entry
    {
        std::atomic<uint32_t> count{0}; // read by the reports of other threads
        std::atomic<uint32_t> epoch{0}; // the region's pool epoch the blocks belong to
        uint32_t others = 0;            // blocks in other threads' caches at the last refill or spill
        uint32_t peakAt = 0;            // a pop that leaves fewer blocks raises the pool's peak
        uint32_t blocks[kCapacity];
    };
    // One region's heap blocks in one thread's cache, by size class: four
    // classes per power of two, each a stack of slots.
    static constexpr uint32_t kHeapClasses = 52; // payloads up to kMaxHeapBlock
    static constexpr uint32_t kHeapRefill = 4;   // blocks allocated at once when none fits
    static constexpr uint8_t kNoSlot = 0xFF;
    struct HeapEntry
    {
        std::atomic<uint32_t> count{0}; // read by the reports of other threads
        uint32_t epoch = 0;
        uint64_t classes = 0; // one bit per non-empty class
        uint8_t freeSlot = kNoSlot;
        uint8_t used = 0; // slots ever handed out; the rest are free too
        uint8_t heads[kHeapClasses];
        uint8_t next[kHeapCapacity];
        uint32_t offsets[kHeapCapacity]; // payloads
    };
    struct ThreadCache
    {
        bool bInUse = false; // under the lock
        Entry entries[kMaxRegions][kMaxPoolsPerRegion];
        HeapEntry heap[kMaxRegions];
    };

private:
    static void* _popRaisingPeak(StandardRegion& region, int pool, Entry& entry, uint32_t count, unsigned long size);
    static void _setPeakAt(StandardRegion& region, int pool, Entry& entry);

    static void _noteLockTaken(bool waited);
    static ThreadCache* tpPoolCacheOf();
    static __thread bool tbHeapCaching;

public:
    // Under the lock: the cache of the thread that last took it for the heap.
    static const ThreadCache* spLastHeapTaker;
};

// The calling thread's cache; null until its first refill. A plain
// thread-local pointer, so the fast paths read it without a wrapper call.
extern __thread PoolCache::ThreadCache* tpPoolCache;

inline PoolCache::ThreadCache* PoolCache::tpPoolCacheOf()
{
    return tpPoolCache;
}

inline PoolCache::Entry* PoolCache::EntryFor(StandardRegion& region, int pool)
{
    ThreadCache* cache = tpPoolCache;
    return cache ? &cache->entries[region.GetCacheIndex()][pool] : nullptr;
}

// The pool's peak is only read when this thread's use may pass it; that path
// is apart, so that this one saves no registers.
inline void* PoolCache::Pop(StandardRegion& region, int pool, Entry& entry, uint32_t count, unsigned long size)
{
    if (__builtin_expect(count - 1 < entry.peakAt, 0))
        return _popRaisingPeak(region, pool, entry, count, size);
    void* block = region.PoolBlockAt(entry.blocks[count - 1]);
    entry.count.store(count - 1, std::memory_order_relaxed);
    Platform::UnpoisonMemory(block, size);
    return block;
}

inline int PoolCache::Free(StandardRegion& region, void* block)
{
    const int pool = region.GetPoolHolding(block);
    ThreadCache* cache = tpPoolCache;
    if (!cache || pool < 0)
        return pool;
    Entry& entry = cache->entries[region.GetCacheIndex()][pool];
    const uint32_t count = entry.count.load(std::memory_order_relaxed);
    if (count == kCapacity)
        return pool;
    entry.blocks[count] = region.PoolOffsetOf(block);
    entry.count.store(count + 1, std::memory_order_relaxed);
    Platform::PoisonMemory(block, region.GetPoolBlockSize(pool));
    return kKept;
}

} // namespace Memory
} // namespace Qorv
