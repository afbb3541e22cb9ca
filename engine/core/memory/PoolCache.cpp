#include "engine/core/memory/PoolCache.h"

#include "engine/core/memory/AllocationLock.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/memory/StandardRegion.h"
#include "platform/HostSanitizer.h"

#include <atomic>
#include <cstring>

namespace Qorv {
namespace Memory {

namespace {

struct Entry
{
    std::atomic<uint32_t> count{0}; // read by the reports of other threads
    std::atomic<uint32_t> epoch{0}; // the region's pool epoch the blocks belong to
    uint32_t others = 0;            // blocks in other threads' caches at the last refill or spill
    uint32_t blocks[PoolCache::kCapacity];
};

struct ThreadCache
{
    bool bInUse = false; // under the lock
    Entry entries[PoolCache::kMaxRegions][kMaxPoolsPerRegion];
};

// Caches are never freed: a thread that ends hands its blocks back and leaves
// its cache to the next thread, so reports can walk them without the lock.
std::atomic<ThreadCache*> saCaches[PoolCache::kMaxThreads];
StandardRegion* spaRegions[PoolCache::kMaxRegions];
uint32_t suNumRegions;

thread_local ThreadCache* tpCache = nullptr;
thread_local bool tbNoCache = false;

uint32_t CountIn(const ThreadCache* cache, uint32_t index, int pool, uint32_t epoch)
{
    const Entry& entry = cache->entries[index][pool];
    return entry.epoch.load(std::memory_order_relaxed) == epoch ? entry.count.load(std::memory_order_relaxed) : 0;
}

uint32_t CountOthers(const StandardRegion& region, int pool, const ThreadCache* self)
{
    uint32_t total = 0;
    for (const std::atomic<ThreadCache*>& slot : saCaches)
    {
        const ThreadCache* cache = slot.load(std::memory_order_acquire);
        if (cache && cache != self)
            total += CountIn(cache, region.GetCacheIndex(), pool, region.GetPoolEpoch());
    }
    return total;
}

// Hands the calling thread's blocks back when it ends.
struct Releaser
{
    ~Releaser()
    {
        ThreadCache* cache = tpCache;
        if (!cache)
            return;
        ScopedAllocationLock lock(GetSemaphore());
        for (uint32_t index = 0; index < suNumRegions; ++index)
        {
            StandardRegion& region = *spaRegions[index];
            for (int pool = 0; pool < int(kMaxPoolsPerRegion); ++pool)
            {
                Entry& entry = cache->entries[index][pool];
                const uint32_t count = entry.count.load(std::memory_order_relaxed);
                if (count && entry.epoch.load(std::memory_order_relaxed) == region.GetPoolEpoch())
                    region.ReturnPoolBlocks(pool, entry.blocks, count);
                entry.count.store(0, std::memory_order_relaxed);
            }
        }
        cache->bInUse = false;
        tpCache = nullptr;
    }
};

// With the lock held.
ThreadCache* Acquire()
{
    if (tpCache || tbNoCache)
        return tpCache;
    for (std::atomic<ThreadCache*>& slot : saCaches)
    {
        ThreadCache* cache = slot.load(std::memory_order_relaxed);
        if (!cache)
        {
            cache = new ThreadCache();
            slot.store(cache, std::memory_order_release);
        }
        if (cache->bInUse)
            continue;
        cache->bInUse = true;
        tpCache = cache;
        static thread_local Releaser tReleaser;
        (void)tReleaser;
        return cache;
    }
    tbNoCache = true;
    return nullptr;
}

// An entry whose region was reset since it was filled holds nothing.
uint32_t CurrentCount(Entry& entry, const StandardRegion& region)
{
    const uint32_t epoch = region.GetPoolEpoch();
    if (entry.epoch.load(std::memory_order_relaxed) != epoch)
    {
        entry.count.store(0, std::memory_order_relaxed);
        entry.epoch.store(epoch, std::memory_order_relaxed);
    }
    return entry.count.load(std::memory_order_relaxed);
}

void* Pop(StandardRegion& region, int pool, Entry& entry, uint32_t count, unsigned long size)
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

} // namespace

void PoolCache::Register(StandardRegion& region)
{
    if (suNumRegions == kMaxRegions)
        return;
    region.SetCacheIndex(suNumRegions);
    spaRegions[suNumRegions++] = &region;
}

void* PoolCache::Alloc(StandardRegion& region, unsigned long size, int* poolOut)
{
    const int pool = *poolOut = region.GetPoolForSize(size);
    ThreadCache* cache = tpCache;
    if (!cache || pool < 0)
        return nullptr;
    Entry& entry = cache->entries[region.GetCacheIndex()][pool];
    const uint32_t count = entry.count.load(std::memory_order_relaxed);
    if (count == 0 || entry.epoch.load(std::memory_order_relaxed) != region.GetPoolEpoch())
        return nullptr;
    return Pop(region, pool, entry, count, size);
}

void* PoolCache::AllocLocked(StandardRegion& region, int pool, unsigned long size)
{
    ThreadCache* cache = Acquire();
    if (!cache)
        return nullptr;
    Entry& entry = cache->entries[region.GetCacheIndex()][pool];
    uint32_t count = CurrentCount(entry, region);
    if (count == 0)
    {
        uint32_t taken[kBatch];
        count = region.TakePoolBlocks(pool, taken, kBatch);
        if (count == 0)
            return nullptr;
        for (uint32_t i = 0; i < count; ++i)
            entry.blocks[count - 1 - i] = taken[i];
        entry.others = CountOthers(region, pool, cache);
    }
    return Pop(region, pool, entry, count, size);
}

int PoolCache::Free(StandardRegion& region, void* block)
{
    const int pool = region.GetPoolHolding(block);
    ThreadCache* cache = tpCache;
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

void PoolCache::FreeLocked(StandardRegion& region, int pool, void* block)
{
    ThreadCache* cache = Acquire();
    if (!cache)
    {
        region.Free(block);
        return;
    }
    Entry& entry = cache->entries[region.GetCacheIndex()][pool];
    uint32_t count = CurrentCount(entry, region);
    if (count == kCapacity)
    {
        // The bottom of the cache lies right above the pool's list.
        region.ReturnPoolBlocks(pool, entry.blocks, kBatch);
        std::memmove(entry.blocks, entry.blocks + kBatch, (count - kBatch) * sizeof(uint32_t));
        count -= kBatch;
        entry.others = CountOthers(region, pool, cache);
    }
    entry.blocks[count] = region.PoolOffsetOf(block);
    entry.count.store(count + 1, std::memory_order_relaxed);
    Platform::PoisonMemory(block, region.GetPoolBlockSize(pool));
}

uint32_t PoolCache::CachedBlocks(const StandardRegion& region, int pool)
{
    if (region.GetCacheIndex() == Region::kNotCached)
        return 0;
    return CountOthers(region, pool, nullptr);
}

} // namespace Memory
} // namespace Qorv
