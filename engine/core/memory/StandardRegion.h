#pragma once
// The allocator of one region. Small requests come from up to four fixed-size
// block pools; everything else from a general heap: a doubly linked free list
// in address order, searched first fit from the bottom, or, for temporary
// allocations, carved from the top of the highest free block so that
// short-lived blocks stay away from long-lived ones. Blocks are split when the
// rest is worth keeping and merged with both neighbours when freed.
//
// Layout from the region's start: this record, one pool record per enabled
// pool, the pools' blocks, the general heap. Every heap block starts with a
// 16-byte header (next, previous, payload size, span start) whose links are
// 32-bit offsets from the region's start; the span start is where the block's
// span begins (the end of the previous payload), so the bytes between it and
// the header are an alignment gap that belongs to the block.
//
// The record is followed by an index of the free list that keeps first fit and
// address-order insertion to a few cache lines: the region is cut into 2 KiB
// chunks, each with its lowest free block and the exact largest free payload
// in it, under a max tree of 16 entries (one cache line) per node. First fit
// descends to the lowest chunk that holds a large enough block; a free finds
// its neighbours through the chunk of its predecessor in the free list.
// It changes no address the allocator hands out.
//
// Only FreeAll locks; callers hold the allocation lock around everything else.
#include "engine/core/memory/Memory.h"
#include "engine/core/memory/Region.h"
#include "platform/HostSanitizer.h"

#include <cstring>

namespace Qorv {
namespace Memory {

class StandardRegion : public Region
{
public:
    static constexpr uint32_t kAllocBlockHeaderSize = 16;
    static constexpr uint32_t kMinAlignment = 4;

    StandardRegion() = default;

    void* Alloc(unsigned long size, Token* token, unsigned int alignment, bool fromTop) override;
    // The two halves of Alloc and Free, for the memory system's inline paths:
    // a request of a pool's size takes that pool's next block (false when the
    // size has no pool or the pool is empty, which counts a miss); a block of
    // a pool goes back to it (false for a heap block, left untouched).
    bool AllocFromPool(unsigned long size, void** block)
    {
        const int index = GetPoolForSize(size);
        if (index < 0)
            return false;
        PoolRecord* pool = _pool(index);
        const uint32_t taken = pool->uFreeList;
        if (__builtin_expect(!taken, 0))
        {
            ++pool->uMisses;
            return false;
        }
        const uintptr_t address = _address(taken);
        uint32_t next;
        std::memcpy(&next, reinterpret_cast<const void*>(address), sizeof(next));
        pool->uFreeList = next;
        // Reports read these without the lock.
        const uint32_t used = pool->uUsed + 1;
        __atomic_store_n(&pool->uUsed, used, __ATOMIC_RELAXED);
        if (used > pool->uPeak)
            __atomic_store_n(&pool->uPeak, used, __ATOMIC_RELAXED);
        Platform::UnpoisonMemory(reinterpret_cast<const void*>(address), size);
        Platform::PoisonMemory(reinterpret_cast<const void*>(address + size), pool->uBlockSize - size);
        *block = reinterpret_cast<void*>(address);
        return true;
    }
    bool FreeToPool(void* block)
    {
        const int index = GetPoolHolding(block);
        if (index < 0)
            return false;
        PoolRecord* pool = _pool(index);
        Platform::UnpoisonMemory(block, sizeof(uint32_t));
        std::memcpy(block, &pool->uFreeList, sizeof(uint32_t));
        Platform::PoisonMemory(static_cast<uint8_t*>(block) + sizeof(uint32_t), pool->uBlockSize - sizeof(uint32_t));
        pool->uFreeList = _offset(reinterpret_cast<uintptr_t>(block));
        __atomic_store_n(&pool->uUsed, pool->uUsed - 1, __ATOMIC_RELAXED);
        return true;
    }
    void* AllocFromHeap(unsigned long size, unsigned int alignment, bool fromTop);
    void FreeToHeap(void* block);

    void* Realloc(void* block, unsigned long size, Token* token, unsigned int alignment) override;
    void Free(void* block) override;
    void FreeAll() override;
    bool HasAnyAllocations() const override { return GetNumUsedBlocks() != 0; }
    void Init(unsigned int size, unsigned int alignment, MemPoolEntry* pools, unsigned int flags, const char* name,
              const char* description) override;
    unsigned long GetAllocationSize(const void* block) const override;

    // Copies up to capacity free blocks, lowest first (payload address and
    // size); returns how many free blocks there are. For reports and tests.
    struct FreeBlockInfo
    {
        const void* pPayload;
        uint32_t uSize;
    };
    uint32_t GetFreeBlocks(FreeBlockInfo* blocks, uint32_t capacity) const;

    // Walks the free list and its index and checks that they agree (address
    // order, links, counters, no overlap). For tests and debugging; slow.
    bool CheckIntegrity() const;

    // Used heap blocks plus the used blocks of every pool.
    uint32_t GetNumUsedBlocks() const;

    // Report counters.
    uint32_t GetNumFreeBlocks() const { return muNumFreeBlocks; }
    uint32_t GetFreeBytes() const { return muFreeBytes; }
    uint32_t GetLowestFreeBytes() const { return muLowestFreeBytes; }
    uint32_t GetNumUsedHeapBlocks() const { return muNumUsedBlocks; }
    uint32_t GetUsedBytes() const { return muUsedBytes; }
    uint32_t GetHeaderOverhead() const { return muHeaderOverhead; }
    uint32_t GetAlignmentLoss() const { return muAlignmentLoss; }
    uint32_t GetPoolBytes() const { return muPoolBytes; }
    // Pool i in table order of the enabled pools; 0 for a pool that does not exist.
    uint32_t GetPoolBlockCount(uint32_t pool) const;
    uint32_t GetPoolUsedCount(uint32_t pool) const;
    uint32_t GetPoolPeakCount(uint32_t pool) const;
    uint32_t GetPoolMissCount(uint32_t pool) const;

    // A pool here is its place among the enabled pools; -1 is none.
    // The first pool whose block size is at least size, as Alloc picks it;
    // small sizes from a table.
    int GetPoolForSize(unsigned long size) const
    {
        return size < kPoolTableSizes ? maPoolForSize[size] : _poolForSize(size);
    }
    // The pool whose blocks hold the address. Pools lie in address order, so
    // the candidate is the number of later pools starting at or below it;
    // branch-free, since frees come in random pool order.
    int GetPoolHolding(const void* block) const
    {
        const uint32_t offset = _offset(reinterpret_cast<uintptr_t>(block));
        const uint32_t pool = uint32_t(offset >= maPoolFollowing[0]) + uint32_t(offset >= maPoolFollowing[1]) +
                              uint32_t(offset >= maPoolFollowing[2]);
        return offset - maPoolBase[pool] < maPoolBytes[pool] ? int(pool) : -1;
    }
    uint32_t GetPoolBlockSize(int pool) const { return maPoolBlockSize[pool]; }

private:
    static constexpr uint32_t kPoolTableSizes = 257;
    // Branch-free: request sizes are random, so a loop would mispredict.
    int _poolForSize(unsigned long size) const
    {
        static_assert(kMaxPoolsPerRegion == 4, "the tests below are written out for four pools");
        uint32_t fits = uint32_t(maPoolBlockSize[0] >= size) | uint32_t(maPoolBlockSize[1] >= size) << 1 |
                        uint32_t(maPoolBlockSize[2] >= size) << 2 | uint32_t(maPoolBlockSize[3] >= size) << 3;
        fits &= muPoolMask;
        return fits ? __builtin_ctz(fits) : -1;
    }

    struct BlockHeader;
    struct PoolRecord
    {
        uint32_t uBase;     // first block
        uint32_t uFreeList; // each free block's first word links to the next
        uint32_t uNext;     // next pool record
        uint32_t uCount;
        uint32_t uBlockSize;
        uint32_t uUsed;
        uint32_t uPeak;
        uint32_t uMisses; // requests that found the pool empty
    };
    // The records lie one after another, so the address needs no load that
    // waits for the pool's index.
    PoolRecord* _pool(int pool) const
    {
        return reinterpret_cast<PoolRecord*>(_address(muFirstPool) + uint32_t(pool) * sizeof(PoolRecord));
    }

    void _initRegionMemory();
    uintptr_t _initMemPool(uintptr_t cursor, uintptr_t end);
    void _initPoolLookup(uint32_t numPools);
    uint32_t _findBottomBlock(uint64_t size, uint32_t alignment);
    uint32_t _findTopBlock(uint64_t size, uint32_t alignment) const;
    uint32_t _check_and_split_block_if_needed(uint32_t block, uint64_t size, uint32_t alignment, bool fromTop,
                                              uint32_t* allocatedSize, uint32_t* allocatedSpan);
    PoolRecord* _findPoolHolding(uint32_t offset) const;
    const PoolRecord* _poolAt(uint32_t index) const;
    void _unlinkFree(uint32_t block);
    void _replaceFree(uint32_t oldBlock, uint32_t oldSize, uint32_t newBlock, uint32_t next, uint32_t prev,
                      uint32_t size);

    static constexpr uint32_t kIndexChunkShift = 11;
    static constexpr uint32_t kIndexFanOut = 16; // one cache line of entries per node
    static constexpr uint32_t kMaxIndexLevels = 8;
    uintptr_t _initIndex(uintptr_t cursor, uintptr_t end);
    uint32_t* _indexFirst() const { return reinterpret_cast<uint32_t*>(_address(muIndexFirst)); }
    // Level 0 holds each chunk's largest free payload + 1 (0: no free block);
    // each level above the largest entry of 16 below.
    uint32_t* _indexLevel(uint32_t level) const { return reinterpret_cast<uint32_t*>(_address(maIndexLevel[level])); }
    // The header of block known, just written, is passed in: its next link and payload size.
    uint32_t _chunkLargest(uint32_t chunk, uint32_t known = 0, uint32_t knownNext = 0, uint32_t knownSize = 0) const;
    void _indexSet(uint32_t chunk, uint32_t value);
    void _indexRaise(uint32_t chunk, uint32_t value);
    void _indexOnAdded(uint32_t block, uint32_t size);
    void _indexOnRemoved(uint32_t block, uint32_t size, uint32_t nextInList);
    int64_t _indexFindFrom(uint32_t chunk, uint32_t need) const;
    int64_t _indexFindLastBefore(uint32_t chunk) const;
    uint32_t _findFreePredecessor(uint32_t block) const;

    BlockHeader* _header(uint32_t offset) const;
    void _writeHeader(uintptr_t address, const BlockHeader& header);
    BlockHeader _readHeader(uint32_t offset) const;
    uintptr_t _address(uint32_t offset) const { return reinterpret_cast<uintptr_t>(this) + offset; }
    uint32_t _offset(uintptr_t address) const
    {
        return static_cast<uint32_t>(address - reinterpret_cast<uintptr_t>(this));
    }

    // Settings, read by every thread's pool fast path without the lock.
    uint32_t muFirstPool = 0;
    MemPoolEntry maPoolEntries[kMaxPoolsPerRegion];
    uint32_t muIndexFirst = 0; // offset of the lowest free block per chunk
    uint32_t muIndexChunks = 0;
    uint32_t muIndexLevels = 0; // the top one is a single node
    uint32_t maIndexLevel[kMaxIndexLevels] = {};
    uint32_t maIndexEntries[kMaxIndexLevels] = {}; // a whole number of nodes per level
    uint32_t muCursor = 0;
    uint32_t muEnd = 0;
    uint32_t muPoolBytes = 0;

    // Copies of the pool records' fixed fields.
    uint32_t muNumPools = 0;
    uint32_t muPoolMask = 0; // one bit per pool record
    uint32_t maPoolRecord[kMaxPoolsPerRegion] = {};
    uint32_t maPoolBase[kMaxPoolsPerRegion] = {};
    uint32_t maPoolBytes[kMaxPoolsPerRegion] = {};
    uint32_t maPoolBlockSize[kMaxPoolsPerRegion] = {};
    // The base of pools 1 to 3; past every offset for a pool that does not exist.
    uint32_t maPoolFollowing[kMaxPoolsPerRegion - 1] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    int8_t maPoolForSize[kPoolTableSizes] = {};

    // Written by every heap allocation and free: on a cache line of their own,
    // away from the settings above.
    alignas(64) uint32_t muFreeHead = 0; // offsets from the region's start; 0 is none
    uint32_t muFreeTail = 0;
    uint32_t muNumFreeBlocks = 0;
    uint32_t muFreeBytes = 0;
    uint32_t muLowestFreeBytes = 0;
    uint32_t muNumUsedBlocks = 0;
    uint32_t muUsedBytes = 0;
    uint32_t muHeaderOverhead = 0;
    uint32_t muAlignmentLoss = 0;
};

} // namespace Memory
} // namespace Qorv
