/*
 * Gives each thread its own stock of free blocks, so that threads contend less for the one
 * allocation lock. Pool blocks are kept as a stack of offsets per region and pool, refilled and
 * spilled in batches under the lock. Small heap blocks are kept in lists by size class, a mode
 * that _noteLockTaken turns on when a thread had to wait for the lock and off when the contention
 * is over. Each entry carries its region's epoch, and an entry with an older epoch counts as
 * empty. Acquire lends a cache to a thread, and Releaser takes it back when the thread ends.
 */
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
__thread bool PoolCache::tbHeapCaching = false;
// The code here only compares this pointer, to see whether the same cache took the lock twice in a
// row.
const PoolCache::ThreadCache* PoolCache::spLastHeapTaker = nullptr;

namespace {
using Entry = PoolCache::Entry;
using ThreadCache = PoolCache::ThreadCache;

// Caches are never freed: a thread that ends hands its blocks back and leaves
// its cache to the next thread, so reports can walk them without the lock.
std::atomic<ThreadCache*> saCaches[PoolCache::kMaxThreads];
// A region's cache index is its place in this array and in the entries and heap arrays of each
// cache.
StandardRegion* spaRegions[PoolCache::kMaxRegions];
uint32_t suNumRegions;

// Set when every cache is held by some thread, so that this thread does not search the slots again
// on each call.
thread_local bool tbNoCache = false;
// Caches that threads hold; a thread whose cache is the only one is alone.
std::atomic<uint32_t> suCachesInUse{0};
thread_local uint32_t tuOwnTakes = 0; // heap lock takes in a row with no other thread's between

// A relaxed read, so a hint: heap blocks are kept and taken from the cache only while other
// threads hold caches too.
bool IsAlone()
{
    return suCachesInUse.load(std::memory_order_relaxed) <= 1;
}

// Other threads' entries are read without stopping their owners, so the count may be slightly out
// of date. An entry from another epoch counts as 0.
uint32_t CountIn(const ThreadCache* cache, uint32_t index, int pool, uint32_t epoch)
{
    const Entry& entry = cache->entries[index][pool];
    return entry.epoch.load(std::memory_order_relaxed) == epoch ? entry.count.load(std::memory_order_relaxed) : 0;
}

// A null self leaves no cache out, which is how CachedBlocks gets the full total.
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

// The class of a payload size: four per power of two from 4 bytes up.
uint32_t HeapClassBelow(uint32_t size)
{
    if (size < 4)
        return 0;
    // The power picks a group of four classes and the two bits below the top bit pick one of them.
    // For 24, power is 4, the group starts at 8 and (24 >> 2) & 3 is 2, so the class is 10; it
    // holds 24 to 27 bytes.
    const uint32_t power = 31 - __builtin_clz(size);
    return (power - 2) * 4 + ((size >> (power - 2)) & 3);
}

// The smallest payload size of a class.
uint32_t HeapClassLeast(uint32_t sizeClass)
{
    // Undoes HeapClassBelow for the lower bound: class 10 gives (4 + 2) << 2 = 24 and class 11
    // gives 28.
    return (4 + sizeClass % 4) << (sizeClass / 4);
}

// The first class whose every block holds size.
uint32_t HeapClassAbove(uint32_t size)
{
    const uint32_t below = HeapClassBelow(size);
    // Only an exact lower bound may use its own class: 24 gives class 10, but 25 gives 11, since a
    // block of class 10 may have just 24 bytes. Below 4 bytes, class 0 is large enough.
    return size < 4 || HeapClassLeast(below) == size ? below : below + 1;
}

// The heads are left as they are: a head means something only while its class's bit in classes is
// set. Slots from used upwards have not been handed out yet, and freeSlot starts the list of
// recycled ones.
void ResetHeapEntry(PoolCache::HeapEntry& entry)
{
    entry.count.store(0, std::memory_order_relaxed);
    entry.classes = 0;
    entry.freeSlot = PoolCache::kNoSlot;
    entry.used = 0;
}

// The calling thread's heap entry of the region; kept blocks from before a
// reset of the region no longer exist.
PoolCache::HeapEntry& CurrentHeapEntry(ThreadCache* cache, const StandardRegion& region)
{
    PoolCache::HeapEntry& entry = cache->heap[region.GetCacheIndex()];
    const uint32_t epoch = region.GetPoolEpoch();
    if (entry.epoch != epoch)
    {
        entry.epoch = epoch;
        ResetHeapEntry(entry);
    }
    return entry;
}

// With the lock held: frees the entry's blocks in the region (when they still
// belong to it) and empties it.
bool ReturnHeapEntry(StandardRegion& region, PoolCache::HeapEntry& entry)
{
    if (entry.count.load(std::memory_order_relaxed) == 0)
        return false;
    // After a reset of the region the offsets no longer name live blocks, so they are dropped
    // without being freed.
    const bool current = entry.epoch == region.GetPoolEpoch();
    // classes & (classes - 1) clears the lowest set bit, so each class that holds blocks is
    // visited once.
    for (uint64_t classes = entry.classes; current && classes; classes &= classes - 1)
    {
        for (uint8_t slot = entry.heads[__builtin_ctzll(classes)]; slot != PoolCache::kNoSlot; slot = entry.next[slot])
            region.Free(region.PoolBlockAt(entry.offsets[slot]));
    }
    ResetHeapEntry(entry);
    return current;
}

// Hands the calling thread's blocks back when it ends.
struct Releaser
{
    ~Releaser()
    {
        ThreadCache* cache = tpPoolCache;
        if (!cache)
            return;
        // Everything below changes the regions and the shared caches, so it runs under the
        // allocation lock.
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
            ReturnHeapEntry(region, cache->heap[index]);
        }
        // The entries are empty by now, so the next thread to acquire this cache inherits no
        // blocks.
        cache->bInUse = false;
        suCachesInUse.fetch_sub(1, std::memory_order_relaxed);
        // Otherwise a new thread that is given this same cache would pass for the last one to take
        // the lock.
        if (PoolCache::spLastHeapTaker == cache)
            PoolCache::spLastHeapTaker = nullptr;
        tpPoolCache = nullptr;
    }
};

// With the lock held.
ThreadCache* Acquire()
{
    // A thread that has a cache gets it back at once; one that was refused earlier gets null.
    if (tpPoolCache || tbNoCache)
        return tpPoolCache;
    for (std::atomic<ThreadCache*>& slot : saCaches)
    {
        ThreadCache* cache = slot.load(std::memory_order_relaxed);
        if (!cache)
        {
            cache = new ThreadCache();
            // Release order lets readers that load the slot without the lock see a fully
            // constructed cache.
            slot.store(cache, std::memory_order_release);
        }
        if (cache->bInUse)
            continue;
        cache->bInUse = true;
        suCachesInUse.fetch_add(1, std::memory_order_relaxed);
        // The fast paths trust the entries, so they start out current.
        for (uint32_t index = 0; index < suNumRegions; ++index)
        {
            for (Entry& entry : cache->entries[index])
            {
                entry.count.store(0, std::memory_order_relaxed);
                entry.epoch.store(spaRegions[index]->GetPoolEpoch(), std::memory_order_relaxed);
            }
        }
        tpPoolCache = cache;
        // Constructed the first time this thread gets a cache, so threads that never had one run
        // no release code when they end.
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

// Indices are given out in order and not reused here. A region beyond kMaxRegions gets no index
// from this call.
void PoolCache::Register(StandardRegion& region)
{
    if (suNumRegions == kMaxRegions)
        return;
    region.SetCacheIndex(suNumRegions);
    spaRegions[suNumRegions++] = &region;
}

// Call with the lock held. Null means that this thread has no cache or that the pool has nothing
// left.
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
        // Stored in reverse, because blocks are popped from the end: taken a, b, c become c, b, a,
        // and a goes out first, in the order the pool gave them.
        for (uint32_t i = 0; i < count; ++i)
            entry.blocks[count - 1 - i] = taken[i];
        // Counting the other caches walks all slots, so the figure is refreshed only here and when
        // a full cache spills; in between it is an estimate.
        entry.others = CountOthers(region, pool, cache);
    }
    _setPeakAt(region, pool, entry);
    return Pop(region, pool, entry, count, size);
}

// Works out the cached count below which a pop sets a new peak of blocks in use. With 20 out, 4 in
// other caches and a peak of 10, base is 16 and peakAt is 6: with 6 left cached 10 blocks are in
// use, and with 5 left there are 11.
void PoolCache::_setPeakAt(StandardRegion& region, int pool, Entry& entry)
{
    const uint32_t out = region.GetPoolOutCount(pool);
    // The estimate of the others can exceed the real number out, so the difference stops at 0
    // instead of wrapping.
    const uint32_t base = out > entry.others ? out - entry.others : 0;
    const uint32_t peak = region.GetPoolPeak(pool);
    entry.peakAt = base > peak ? base - peak : 0;
}

void* PoolCache::_popRaisingPeak(StandardRegion& region, int pool, Entry& entry, uint32_t count, unsigned long size)
{
    void* block = region.PoolBlockAt(entry.blocks[count - 1]);
    entry.count.store(count - 1, std::memory_order_relaxed);
    const uint32_t out = region.GetPoolOutCount(pool);
    // Blocks in caches are out of the pool but not in use, so they are subtracted before the use
    // is noted.
    const uint32_t cached = count - 1 + entry.others;
    if (out > cached)
        region.NotePoolUse(pool, out - cached);
    // The use now equals the peak, so the very next pop sets a new one.
    entry.peakAt = count - 1;
    // Only the requested bytes are opened; the rest of the block stays marked.
    Platform::UnpoisonMemory(block, size);
    return block;
}

// Call with the lock held. Without a cache the block goes straight back to the region.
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
        // The newer offsets slide down to the front; source and target may overlap, hence memmove.
        std::memmove(entry.blocks, entry.blocks + kBatch, (count - kBatch) * sizeof(uint32_t));
        count -= kBatch;
        // The blocks just returned changed the pool's out count, so the estimate and the peak
        // threshold are worked out again.
        entry.others = CountOthers(region, pool, cache);
        _setPeakAt(region, pool, entry);
    }
    entry.blocks[count] = region.PoolOffsetOf(block);
    entry.count.store(count + 1, std::memory_order_relaxed);
    Platform::PoisonMemory(block, region.GetPoolBlockSize(pool));
}

// Run this once the region has its new epoch: the pool entries are stamped with the epoch read
// here, and the fast paths use them without checking it.
void PoolCache::Forget(StandardRegion& region)
{
    if (region.GetCacheIndex() == Region::kNotCached)
        return;
    for (std::atomic<ThreadCache*>& slot : saCaches)
    {
        ThreadCache* cache = slot.load(std::memory_order_acquire);
        if (!cache)
            continue;
        for (Entry& entry : cache->entries[region.GetCacheIndex()])
        {
            entry.count.store(0, std::memory_order_relaxed);
            entry.epoch.store(region.GetPoolEpoch(), std::memory_order_relaxed);
        }
        // The rest of a heap entry belongs to its thread, which finds the
        // new epoch on its next use of it.
        cache->heap[region.GetCacheIndex()].count.store(0, std::memory_order_relaxed);
    }
}

uint32_t PoolCache::CachedHeapBlocks(const StandardRegion& region)
{
    if (region.GetCacheIndex() == Region::kNotCached)
        return 0;
    uint32_t total = 0;
    for (const std::atomic<ThreadCache*>& slot : saCaches)
    {
        const ThreadCache* cache = slot.load(std::memory_order_acquire);
        if (cache)
            total += cache->heap[region.GetCacheIndex()].count.load(std::memory_order_relaxed);
    }
    return total;
}

// Call with the lock held, right after taking it; waited says whether another thread held it
// first.
void PoolCache::_noteLockTaken(bool waited)
{
    // Must be read before spLastHeapTaker is overwritten below.
    const bool again = spLastHeapTaker == tpPoolCache;
    if (waited)
    {
        tuOwnTakes = 0;
        // Needs a cache to keep blocks in; a thread that cannot get one stays without heap
        // caching.
        if (!tbHeapCaching && Acquire())
            tbHeapCaching = true;
        spLastHeapTaker = tpPoolCache;
        return;
    }
    spLastHeapTaker = tpPoolCache;
    if (!tbHeapCaching)
        return;
    // A take by another thread in between starts the run again at 0.
    tuOwnTakes = again ? tuOwnTakes + 1 : 0;
    // Caching goes on until the run reaches kHeapCalm, but ends at once when no other thread holds
    // a cache.
    if (tuOwnTakes < kHeapCalm && !IsAlone())
        return;
    tbHeapCaching = false;
    tuOwnTakes = 0;
    // Kept blocks go back to their regions, where every thread can use them again.
    for (uint32_t index = 0; index < suNumRegions; ++index)
        ReturnHeapEntry(*spaRegions[index], tpPoolCache->heap[index]);
}

// True only when kept blocks really went back to the region. The region must have a cache index,
// since it is used as an array index unchecked.
bool PoolCache::ReturnHeap(StandardRegion& region)
{
    ThreadCache* cache = tpPoolCache;
    return cache && ReturnHeapEntry(region, cache->heap[region.GetCacheIndex()]);
}

// On false the block still belongs to the caller, who has to free it.
bool PoolCache::KeepHeap(StandardRegion& region, void* block)
{
    ThreadCache* cache = tpPoolCache;
    if (!tbHeapCaching || !cache || IsAlone())
        return false;
    const uint32_t size = uint32_t(region.GetAllocationSize(block));
    HeapEntry& entry = CurrentHeapEntry(cache, region);
    if (size < 4 || size > kMaxHeapBlock)
        return false;
    // Rounded down, so that every block in a class has at least the class's smallest size;
    // TakeHeap depends on that.
    const uint32_t sizeClass = HeapClassBelow(size);
    // Recycled slots are used first, then fresh ones up to kHeapCapacity; with neither left the
    // block is refused.
    uint8_t slot = entry.freeSlot;
    if (slot != kNoSlot)
        entry.freeSlot = entry.next[slot];
    else if (entry.used < kHeapCapacity)
        slot = entry.used++;
    if (slot == kNoSlot)
        return false;
    entry.offsets[slot] = region.PoolOffsetOf(block);
    const bool any = (entry.classes >> sizeClass) & 1;
    // With the class's bit clear its head is a leftover value, so the list is ended here instead
    // of linking to it.
    entry.next[slot] = any ? entry.heads[sizeClass] : kNoSlot;
    entry.heads[sizeClass] = slot;
    entry.classes |= uint64_t(1) << sizeClass;
    entry.count.store(entry.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    Platform::PoisonMemory(block, size);
    return true;
}

// A kept block of the first class that holds size, no more than four classes
// (about twice the size) up, so that kept blocks do not end up holding small
// requests.
void* PoolCache::TakeHeap(StandardRegion& region, unsigned long size, uint32_t alignment)
{
    ThreadCache* cache = tpPoolCache;
    if (!cache || size > kMaxHeapBlock || IsAlone())
        return nullptr;
    HeapEntry& entry = CurrentHeapEntry(cache, region);
    if (!entry.classes)
        return nullptr;
    const uint32_t least = HeapClassAbove(uint32_t(size));
    // Keeps five classes, least to least + 4. For 25 bytes least is 11; if only class 12 holds
    // blocks, candidates is binary 10, the count of trailing zeros is 1, and class 12 with at
    // least 32 bytes is used.
    const uint64_t candidates = (entry.classes >> least) & 0x1F;
    if (!candidates)
        return nullptr;
    const uint32_t sizeClass = least + __builtin_ctzll(candidates);
    const uint8_t slot = entry.heads[sizeClass];
    void* block = region.PoolBlockAt(entry.offsets[slot]);
    // Alignments are powers of two but for odd region settings.
    const uintptr_t payload = reinterpret_cast<uintptr_t>(block);
    // Only the head of the list is tested. If it is misaligned the call gives up and leaves the
    // entry as it was.
    if ((alignment & (alignment - 1)) == 0 ? (payload & (alignment - 1)) != 0 : payload % alignment != 0)
        return nullptr;
    entry.heads[sizeClass] = entry.next[slot];
    if (entry.next[slot] == kNoSlot)
        entry.classes &= ~(uint64_t(1) << sizeClass);
    // The class list has been relinked above, so the slot's link is free to join the recycled
    // list.
    entry.next[slot] = entry.freeSlot;
    entry.freeSlot = slot;
    entry.count.store(entry.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    Platform::UnpoisonMemory(block, size);
    return block;
}

// Call with the lock held. Besides the block for the caller it takes up to kHeapRefill - 1 more of
// the same size, so that the next requests can be met from the cache.
void* PoolCache::AllocHeapLocked(StandardRegion& region, unsigned long size, Token* token, uint32_t alignment)
{
    if (size > kMaxHeapBlock)
        return region.Alloc(size, token, alignment, false);
    // Rounded up to the smallest size of the class that serves it, so that the block can later
    // meet the same request again: 25 bytes become 28.
    const uint32_t rounded = HeapClassLeast(HeapClassAbove(uint32_t(size)));
    void* block = region.Alloc(rounded, token, alignment, false);
    // The exact size may still fit where the rounded one did not.
    if (!block)
        return region.Alloc(size, token, alignment, false);
    Platform::UnpoisonMemory(block, size);
    // The bytes added by rounding are marked, so an overrun past the requested size shows up: for
    // 25 of 28 bytes, the last 3.
    Platform::PoisonMemory(static_cast<char*>(block) + size, rounded - size);
    for (uint32_t i = 1; i < kHeapRefill; ++i)
    {
        void* more = region.Alloc(rounded, token, alignment, false);
        if (!more)
            break;
        if (!KeepHeap(region, more))
        {
            // KeepHeap refused the block, so it goes back to the region and the refill ends.
            region.Free(more);
            break;
        }
    }
    return block;
}

void PoolCache::FreeHeapLocked(StandardRegion& region, void* block)
{
    ThreadCache* cache = tpPoolCache;
    if (tbHeapCaching && cache)
    {
        // The smallest blocks serve the fewest requests.
        HeapEntry& entry = CurrentHeapEntry(cache, region);
        // Full means that no recycled slot is left and every slot has been handed out.
        const bool full = entry.freeSlot == kNoSlot && entry.used == kHeapCapacity;
        // Frees up to kBatch blocks in one go, so that the following frees find room without
        // spilling again. Finding the lowest set bit of classes gives the smallest class first.
        for (uint32_t spilled = 0; full && spilled < kBatch && entry.classes;)
        {
            const uint32_t sizeClass = __builtin_ctzll(entry.classes);
            const uint8_t slot = entry.heads[sizeClass];
            entry.heads[sizeClass] = entry.next[slot];
            if (entry.next[slot] == kNoSlot)
                entry.classes &= ~(uint64_t(1) << sizeClass);
            entry.next[slot] = entry.freeSlot;
            entry.freeSlot = slot;
            entry.count.store(entry.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
            region.Free(region.PoolBlockAt(entry.offsets[slot]));
            ++spilled;
        }
        if (KeepHeap(region, block))
            return;
    }
    // Reached when heap caching is off or KeepHeap refused the block, for instance because it is
    // larger than kMaxHeapBlock.
    region.Free(block);
}

uint32_t PoolCache::CachedBlocks(const StandardRegion& region, int pool)
{
    if (region.GetCacheIndex() == Region::kNotCached)
        return 0;
    return CountOthers(region, pool, nullptr);
}

} // namespace Memory
} // namespace Qorv
