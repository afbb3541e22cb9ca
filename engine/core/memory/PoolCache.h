#pragma once
// Per-thread caches of pool blocks, so that pool-sized allocations and frees
// of the regions that Memory::Init built take no lock on most calls.
//
// A thread's cache of one pool is the top of that pool's free list, moved out
// of the region: it hands out its blocks in the order the list would and takes
// freed blocks back on top, refills from the head of the list and spills its
// bottom half back onto it, so a single thread gets exactly the blocks the
// pool alone would give. Blocks in a cache count as free in every report.
// FreeAll bumps the region's pool epoch, which empties every cache of it.
#include "engine/core/memory/StandardRegion.h"
#include "platform/HostSanitizer.h"

#include <atomic>
#include <cstdint>

namespace Qorv {
namespace Memory {

class PoolCache
{
public:
    static constexpr uint32_t kMaxRegions = 16; // regions with caches, in Memory::Init order
    static constexpr uint32_t kMaxThreads = 64; // threads beyond these take the lock
    static constexpr uint32_t kCapacity = 32;   // blocks per pool and thread
    static constexpr uint32_t kBatch = 16;      // blocks moved per refill or spill

    // Gives the region the next cache index (Memory::Init, in table order);
    // regions past kMaxRegions keep kNotCached and always take the lock.
    static void Register(StandardRegion& region);

    // Without the lock: a block from the calling thread's cache of the pool
    // that size picks (*pool; -1 when size fits no pool), or null when the
    // cache cannot serve (then AllocLocked).
    static void* Alloc(StandardRegion& region, unsigned long size, int* pool);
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

    // Pool blocks that wait in the threads' caches (racy while other threads
    // allocate; exact when they do not).
    static uint32_t CachedBlocks(const StandardRegion& region, int pool);

    // One pool's blocks in one thread's cache.
    struct Entry
    {
        std::atomic<uint32_t> count{0}; // read by the reports of other threads
        std::atomic<uint32_t> epoch{0}; // the region's pool epoch the blocks belong to
        uint32_t others = 0;            // blocks in other threads' caches at the last refill or spill
        uint32_t blocks[kCapacity];
    };
    struct ThreadCache
    {
        bool bInUse = false; // under the lock
        Entry entries[kMaxRegions][kMaxPoolsPerRegion];
    };

private:
    // Takes the block on top of a non-empty entry.
    static void* _pop(StandardRegion& region, int pool, Entry& entry, uint32_t count, unsigned long size)
    {
        void* block = region.PoolBlockAt(entry.blocks[count - 1]);
        entry.count.store(count - 1, std::memory_order_relaxed);
        const uint32_t out = region.GetPoolOutCount(pool);
        const uint32_t cached = count - 1 + entry.others;
        if (out > cached)
            region.NotePoolUse(pool, out - cached);
        Platform::UnpoisonMemory(block, size);
        return block;
    }
};

// The calling thread's cache; null until its first refill. A plain
// thread-local pointer, so the fast paths read it without a wrapper call.
extern __thread PoolCache::ThreadCache* tpPoolCache;

inline void* PoolCache::Alloc(StandardRegion& region, unsigned long size, int* poolOut)
{
    const int pool = *poolOut = region.GetPoolForSize(size);
    ThreadCache* cache = tpPoolCache;
    if (!cache || pool < 0)
        return nullptr;
    Entry& entry = cache->entries[region.GetCacheIndex()][pool];
    const uint32_t count = entry.count.load(std::memory_order_relaxed);
    if (count == 0 || entry.epoch.load(std::memory_order_relaxed) != region.GetPoolEpoch())
        return nullptr;
    return _pop(region, pool, entry, count, size);
}

inline int PoolCache::Free(StandardRegion& region, void* block)
{
    const int pool = region.GetPoolHolding(block);
    ThreadCache* cache = tpPoolCache;
    if (!cache || pool < 0)
        return pool;
    Entry& entry = cache->entries[region.GetCacheIndex()][pool];
    const uint32_t count = entry.count.load(std::memory_order_relaxed);
    if (count == kCapacity || entry.epoch.load(std::memory_order_relaxed) != region.GetPoolEpoch())
        return pool;
    entry.blocks[count] = region.PoolOffsetOf(block);
    entry.count.store(count + 1, std::memory_order_relaxed);
    Platform::PoisonMemory(block, region.GetPoolBlockSize(pool));
    return kKept;
}

} // namespace Memory
} // namespace Qorv
