#include "engine/core/memory/PoolCache.h"

#include "engine/core/memory/AllocationLock.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/memory/StandardRegion.h"
#include "platform/HostSanitizer.h"

#include <atomic>
#include <cstring>

namespace Qorv {
namespace Memory {

__thread PoolCache::ThreadCache* tpPoolCache = nullptr;

namespace {

using Entry = PoolCache::Entry;
using ThreadCache = PoolCache::ThreadCache;

// Caches are never freed: a thread that ends hands its blocks back and leaves
// its cache to the next thread, so reports can walk them without the lock.
std::atomic<ThreadCache*> saCaches[PoolCache::kMaxThreads];
StandardRegion* spaRegions[PoolCache::kMaxRegions];
uint32_t suNumRegions;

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
        ThreadCache* cache = tpPoolCache;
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
        tpPoolCache = nullptr;
    }
};

// With the lock held.
ThreadCache* Acquire()
{
    if (tpPoolCache || tbNoCache)
        return tpPoolCache;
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
        tpPoolCache = cache;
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

} // namespace

void PoolCache::Register(StandardRegion& region)
{
    if (suNumRegions == kMaxRegions)
        return;
    region.SetCacheIndex(suNumRegions);
    spaRegions[suNumRegions++] = &region;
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
    return _pop(region, pool, entry, count, size);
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
