#include "engine/core/memory/StandardRegion.h"

#include "engine/core/memory/AllocationLock.h"
#include "platform/HostSanitizer.h"
#include "platform/Log.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <smmintrin.h>
#endif

namespace Qorv {
namespace Memory {

struct StandardRegion::BlockHeader
{
    uint32_t uNext; // next free block, address order; 0 in used blocks
    uint32_t uPrev; // previous free block; 0 in used blocks
    uint32_t uSize; // payload bytes
    uint32_t uSpanStart;
};

namespace {

static_assert(sizeof(uint32_t) * 4 == StandardRegion::kAllocBlockHeaderSize, "block headers stay 16 bytes");

constexpr uint32_t kHeader = StandardRegion::kAllocBlockHeaderSize;
constexpr uint32_t kMinAlignmentBytes = StandardRegion::kMinAlignment;

// Any alignment works (a 48-byte pool aligns its base to 48); powers of two,
// nearly every request, take masks instead of a division.
inline uint64_t AlignUp(uint64_t value, uint64_t alignment)
{
    if ((alignment & (alignment - 1)) == 0)
        return (value + alignment - 1) & ~(alignment - 1);
    return (value + alignment - 1) / alignment * alignment;
}

inline uint64_t AlignDown(uint64_t value, uint64_t alignment)
{
    if ((alignment & (alignment - 1)) == 0)
        return value & ~(alignment - 1);
    return value / alignment * alignment;
}

void WriteLink(uintptr_t address, uint32_t link)
{
    std::memcpy(reinterpret_cast<void*>(address), &link, sizeof(link));
}

constexpr uint32_t kNodeBytes = 64;

// Header words are read and written one 32-bit word at a time: a load that
// takes part of a wider store, or spans two stores, cannot be forwarded from
// them and waits until they reach the cache, which for a header just written
// in a fresh line is a trip to memory. The compiler would otherwise fuse
// neighbouring words into vector stores and 64-bit loads.
inline uint32_t Get(const uint32_t& word)
{
    return __atomic_load_n(&word, __ATOMIC_RELAXED);
}

inline void Set(uint32_t& word, uint32_t value)
{
    __atomic_store_n(&word, value, __ATOMIC_RELAXED);
}

// The same for the region's counters, which neighbouring counters' updates
// would otherwise share 64-bit loads and stores with.
inline void Add(uint32_t& counter, uint32_t delta)
{
    Set(counter, Get(counter) + delta);
}

// Bit i set when node[i] >= need (need > 0), for the 16 entries of an index node.
inline uint32_t MatchAtLeast(const uint32_t* node, uint32_t need)
{
#if defined(__SSE2__)
    // Unsigned compare through the signed one: both sides flip their top bit.
    const __m128i bias = _mm_set1_epi32(INT32_MIN);
    const __m128i threshold = _mm_set1_epi32(int32_t((need - 1) ^ 0x80000000u));
    uint32_t mask = 0;
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
    {
        const __m128i entries = _mm_load_si128(reinterpret_cast<const __m128i*>(node) + i);
        const __m128i above = _mm_cmpgt_epi32(_mm_xor_si128(entries, bias), threshold);
        mask |= uint32_t(_mm_movemask_ps(_mm_castsi128_ps(above))) << (4 * i);
    }
    return mask;
#else
    uint32_t mask = 0;
    for (uint32_t i = 0; i < 16; ++i)
        mask |= uint32_t(node[i] >= need) << i;
    return mask;
#endif
}

#if defined(__SSE2__) && !defined(__SSE4_1__) && (defined(__GNUC__) || defined(__clang__))
#define QORV_NODE_LARGEST_SSE41 1
// Unsigned 32-bit maxima halve the work; the build targets plain SSE2, so
// they are taken where the processor has them.
__attribute__((target("sse4.1"))) uint32_t NodeLargestWithSse41(const uint32_t* node, uint32_t position, uint32_t value)
{
    const __m128i target = _mm_set1_epi32(int32_t(position));
    __m128i lanes = _mm_set_epi32(3, 2, 1, 0);
    __m128i largest = _mm_setzero_si128();
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
    {
        // The entry being replaced counts as 0, the smallest there is.
        const __m128i entries = _mm_load_si128(reinterpret_cast<const __m128i*>(node) + i);
        largest = _mm_max_epu32(largest, _mm_andnot_si128(_mm_cmpeq_epi32(lanes, target), entries));
        lanes = _mm_add_epi32(lanes, _mm_set1_epi32(4));
    }
    largest = _mm_max_epu32(largest, _mm_shuffle_epi32(largest, _MM_SHUFFLE(1, 0, 3, 2)));
    largest = _mm_max_epu32(largest, _mm_shuffle_epi32(largest, _MM_SHUFFLE(2, 3, 0, 1)));
    const uint32_t others = uint32_t(_mm_cvtsi128_si32(largest));
    return others > value ? others : value;
}

const bool kHasSse41 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.1") != 0;
}();
#endif

// The largest of a node's 16 entries once entry position holds value. Callers
// read a node before writing to it: a wide load of a narrow store still in
// flight would stall.
inline uint32_t NodeLargestWith(const uint32_t* node, uint32_t position, uint32_t value)
{
#if defined(QORV_NODE_LARGEST_SSE41)
    if (kHasSse41)
        return NodeLargestWithSse41(node, position, value);
#endif
#if defined(__SSE2__)
    const __m128i bias = _mm_set1_epi32(INT32_MIN);
    const __m128i replacement = _mm_set1_epi32(int32_t(value ^ 0x80000000u));
    const __m128i target = _mm_set1_epi32(int32_t(position));
    __m128i lanes = _mm_set_epi32(3, 2, 1, 0);
    __m128i largest = bias; // 0 with the top bit flipped
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
    {
        __m128i entries = _mm_xor_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(node) + i), bias);
        const __m128i here = _mm_cmpeq_epi32(lanes, target);
        entries = _mm_or_si128(_mm_and_si128(here, replacement), _mm_andnot_si128(here, entries));
        const __m128i above = _mm_cmpgt_epi32(entries, largest);
        largest = _mm_or_si128(_mm_and_si128(above, entries), _mm_andnot_si128(above, largest));
        lanes = _mm_add_epi32(lanes, _mm_set1_epi32(4));
    }
    // Fold the four lanes, still with flipped top bits.
    __m128i other = _mm_shuffle_epi32(largest, _MM_SHUFFLE(1, 0, 3, 2));
    __m128i above = _mm_cmpgt_epi32(other, largest);
    largest = _mm_or_si128(_mm_and_si128(above, other), _mm_andnot_si128(above, largest));
    other = _mm_shuffle_epi32(largest, _MM_SHUFFLE(2, 3, 0, 1));
    above = _mm_cmpgt_epi32(other, largest);
    largest = _mm_or_si128(_mm_and_si128(above, other), _mm_andnot_si128(above, largest));
    return uint32_t(_mm_cvtsi128_si32(largest)) ^ 0x80000000u;
#else
    uint32_t largest = value;
    for (uint32_t i = 0; i < 16; ++i)
        largest = i != position && node[i] > largest ? node[i] : largest;
    return largest;
#endif
}

void Poison(uintptr_t address, uint64_t size)
{
    Platform::PoisonMemory(reinterpret_cast<const void*>(address), size);
}

void Unpoison(uintptr_t address, uint64_t size)
{
    Platform::UnpoisonMemory(reinterpret_cast<const void*>(address), size);
}

// Where a free block's header lies over its span (offsets align as addresses do).
uint32_t LaidHeader(uint32_t span)
{
    return uint32_t(AlignUp(uint64_t(span) + kHeader, kMinAlignmentBytes) - kHeader);
}

} // namespace

StandardRegion::BlockHeader* StandardRegion::_header(uint32_t offset) const
{
    return reinterpret_cast<BlockHeader*>(_address(offset));
}

// Headers land in memory that was payload before; the sanitizer is told first.
// Callers keep the values they wrote rather than read them back.
__attribute__((always_inline)) inline void StandardRegion::_writeHeader(uintptr_t address, const BlockHeader& header)
{
    Unpoison(address, kHeader);
    BlockHeader* block = reinterpret_cast<BlockHeader*>(address);
    Set(block->uNext, header.uNext);
    Set(block->uPrev, header.uPrev);
    Set(block->uSize, header.uSize);
    Set(block->uSpanStart, header.uSpanStart);
}

__attribute__((always_inline)) inline StandardRegion::BlockHeader StandardRegion::_readHeader(uint32_t offset) const
{
    const BlockHeader* block = _header(offset);
    return {Get(block->uNext), Get(block->uPrev), Get(block->uSize), Get(block->uSpanStart)};
}

void StandardRegion::Init(unsigned int size, unsigned int alignment, MemPoolEntry* pools, unsigned int flags,
                          const char* name, const char* description)
{
    Region::Init(size, alignment, pools, flags, name, description);
    for (uint32_t i = 0; i < kMaxPoolsPerRegion; ++i)
        maPoolEntries[i] = pools ? pools[i] : MemPoolEntry();
    _initRegionMemory();
}

void StandardRegion::_initRegionMemory()
{
    muFreeHead = muFreeTail = muFirstPool = 0;
    muNumFreeBlocks = muFreeBytes = muLowestFreeBytes = 0;
    muNumUsedBlocks = muUsedBytes = muHeaderOverhead = muAlignmentLoss = muPoolBytes = 0;

    const uintptr_t start = _address(0);
    const uintptr_t end = start + muSize;
    Unpoison(start, muSize);
    uintptr_t cursor = start + sizeof(StandardRegion);
    if (cursor > end)
        cursor = end;
    cursor = _initIndex(cursor, end);
    const uintptr_t afterRecord = cursor;
    cursor = _initMemPool(cursor, end);
    muPoolBytes = static_cast<uint32_t>(cursor - afterRecord);
    muCursor = _offset(cursor);
    muEnd = _offset(end);

    const uintptr_t header = AlignUp(cursor + kHeader, kMinAlignment) - kHeader;
    if (end - cursor <= kHeader || header + kHeader >= end)
        return;
    const uint32_t payload = static_cast<uint32_t>(end - (header + kHeader));
    _writeHeader(header, {0, 0, payload, _offset(cursor)});
    Poison(header + kHeader, payload);
    muFreeHead = muFreeTail = _offset(header);
    _indexOnAdded(muFreeHead, payload);
    muNumFreeBlocks = 1;
    muFreeBytes = muLowestFreeBytes = payload;
    muHeaderOverhead = kHeader;
}

uintptr_t StandardRegion::_initIndex(uintptr_t cursor, uintptr_t end)
{
    muIndexChunks = static_cast<uint32_t>((uint64_t(muSize) + (1u << kIndexChunkShift) - 1) >> kIndexChunkShift);
    uint32_t entries[kMaxIndexLevels];
    muIndexLevels = 0;
    for (uint32_t count = muIndexChunks;; count = (count + kIndexFanOut - 1) / kIndexFanOut)
    {
        entries[muIndexLevels++] = (count + kIndexFanOut - 1) / kIndexFanOut * kIndexFanOut;
        if (count <= kIndexFanOut)
            break;
    }
    const uintptr_t tree = AlignUp(cursor + uint64_t(muIndexChunks) * sizeof(uint32_t), kNodeBytes);
    uint64_t treeBytes = 0;
    for (uint32_t level = 0; level < muIndexLevels; ++level)
        treeBytes += uint64_t(entries[level]) * sizeof(uint32_t);
    if (tree > end || end - tree < treeBytes)
    {
        muIndexChunks = muIndexLevels = 0;
        return end; // too small for a heap
    }
    muIndexFirst = _offset(cursor);
    uintptr_t level = tree;
    for (uint32_t i = 0; i < muIndexLevels; ++i)
    {
        maIndexEntries[i] = entries[i];
        maIndexLevel[i] = _offset(level);
        level += entries[i] * sizeof(uint32_t);
    }
    std::memset(reinterpret_cast<void*>(cursor), 0, level - cursor);
    return level;
}

// The largest payload + 1 among the chunk's free blocks; 0 when it has none.
uint32_t StandardRegion::_chunkLargest(uint32_t chunk, uint32_t known, uint32_t knownNext, uint32_t knownSize) const
{
    uint32_t largest = 0;
    for (uint32_t block = _indexFirst()[chunk]; block && (block >> kIndexChunkShift) == chunk;)
    {
        const bool isKnown = block == known;
        const uint32_t entry = (isKnown ? knownSize : Get(_header(block)->uSize)) + 1;
        largest = entry > largest ? entry : largest;
        block = isKnown ? knownNext : Get(_header(block)->uNext);
    }
    return largest;
}

void StandardRegion::_indexSet(uint32_t chunk, uint32_t value)
{
    uint32_t index = chunk;
    uint32_t* entries = _indexLevel(0);
    uint32_t old = entries[index];
    for (uint32_t level = 1; old != value; ++level)
    {
        if (level == muIndexLevels)
        {
            entries[index] = value;
            return;
        }
        uint32_t* above = _indexLevel(level);
        const uint32_t parent = above[index / kIndexFanOut];
        // A parent above the old entry has its largest elsewhere and stays.
        const uint32_t largest =
            value >= parent ? value
            : old < parent  ? parent
                            : NodeLargestWith(entries + (index & ~(kIndexFanOut - 1)), index % kIndexFanOut, value);
        entries[index] = value;
        entries = above;
        index /= kIndexFanOut;
        old = parent;
        value = largest;
    }
}

void StandardRegion::_indexRaise(uint32_t chunk, uint32_t value)
{
    uint32_t index = chunk;
    for (uint32_t level = 0; level < muIndexLevels; ++level, index /= kIndexFanOut)
    {
        uint32_t& entry = _indexLevel(level)[index];
        if (entry >= value)
            return;
        entry = value;
    }
}

void StandardRegion::_indexOnAdded(uint32_t block, uint32_t size)
{
    const uint32_t chunk = block >> kIndexChunkShift;
    uint32_t& first = _indexFirst()[chunk];
    if (!first || block < first)
        first = block;
    _indexRaise(chunk, size + 1);
}

// After the block (of the given payload size) left the free list; nextInList
// is what followed it there.
void StandardRegion::_indexOnRemoved(uint32_t block, uint32_t size, uint32_t nextInList)
{
    const uint32_t chunk = block >> kIndexChunkShift;
    uint32_t& first = _indexFirst()[chunk];
    if (first == block)
        first = nextInList && (nextInList >> kIndexChunkShift) == chunk ? nextInList : 0;
    if (!first)
        _indexSet(chunk, 0);
    else if (_indexLevel(0)[chunk] == size + 1)
        _indexSet(chunk, _chunkLargest(chunk));
}

// The first chunk at or after the given one whose largest payload + 1 is at
// least need (need > 0); -1 when none.
int64_t StandardRegion::_indexFindFrom(uint32_t chunk, uint32_t need) const
{
    // No chunk above the highest free block's holds one.
    if (chunk >= muIndexChunks || chunk > (muFreeTail >> kIndexChunkShift))
        return -1;
    uint32_t level = 0, index = chunk;
    if (chunk == 0)
    {
        // From the start the search is a plain descent, from the lowest level
        // whose first node covers every chunk up to the highest free block's.
        static_assert(kIndexFanOut == 16, "four bits of chunk number per level");
        const uint32_t highest = muFreeTail >> kIndexChunkShift;
        level = highest ? (31 - __builtin_clz(highest)) / 4 : 0;
        if (level > muIndexLevels - 1)
            level = muIndexLevels - 1;
        const uint32_t found = MatchAtLeast(_indexLevel(level), need);
        if (!found)
            return -1;
        index = __builtin_ctz(found);
    }
    else
    {
        for (;; ++level)
        {
            const uint32_t node = index / kIndexFanOut;
            const uint32_t found =
                MatchAtLeast(_indexLevel(level) + node * kIndexFanOut, need) & (~0u << (index % kIndexFanOut));
            if (found)
            {
                index = node * kIndexFanOut + __builtin_ctz(found);
                break;
            }
            index = node + 1;
            if (level + 1 == muIndexLevels || index >= maIndexEntries[level + 1])
                return -1;
        }
    }
    while (level > 0)
    {
        --level;
        index = index * kIndexFanOut + __builtin_ctz(MatchAtLeast(_indexLevel(level) + index * kIndexFanOut, need));
    }
    return index;
}

// The last chunk before the given one that holds a free block; -1 when none.
int64_t StandardRegion::_indexFindLastBefore(uint32_t chunk) const
{
    uint32_t level = 0, index = chunk;
    for (;; ++level)
    {
        const uint32_t node = index / kIndexFanOut;
        const uint32_t found =
            MatchAtLeast(_indexLevel(level) + node * kIndexFanOut, 1) & ((1u << (index % kIndexFanOut)) - 1);
        if (found)
        {
            index = node * kIndexFanOut + 31 - __builtin_clz(found);
            break;
        }
        if (node == 0 || level + 1 == muIndexLevels)
            return -1;
        index = node;
    }
    while (level > 0)
    {
        --level;
        index = index * kIndexFanOut + 31 - __builtin_clz(MatchAtLeast(_indexLevel(level) + index * kIndexFanOut, 1));
    }
    return index;
}

// The highest free block below the given address; 0 when none.
uint32_t StandardRegion::_findFreePredecessor(uint32_t block) const
{
    const uint32_t chunk = block >> kIndexChunkShift;
    uint32_t predecessor = 0;
    for (uint32_t b = _indexFirst()[chunk]; b && b < block && (b >> kIndexChunkShift) == chunk;
         b = Get(_header(b)->uNext))
        predecessor = b;
    if (predecessor)
        return predecessor;
    const int64_t before = _indexFindLastBefore(chunk);
    if (before < 0)
        return 0;
    predecessor = _indexFirst()[before];
    for (uint32_t next = Get(_header(predecessor)->uNext); next && (next >> kIndexChunkShift) == uint32_t(before);
         next = Get(_header(next)->uNext))
        predecessor = next;
    return predecessor;
}

uintptr_t StandardRegion::_initMemPool(uintptr_t cursor, uintptr_t end)
{
    PoolRecord* records[kMaxPoolsPerRegion] = {};
    uint32_t numPools = 0;
    uint32_t* link = &muFirstPool;
    for (const MemPoolEntry& entry : maPoolEntries)
    {
        if (!entry.mbEnabled)
            continue;
        if (end - cursor < sizeof(PoolRecord))
            break;
        PoolRecord* record = reinterpret_cast<PoolRecord*>(cursor);
        std::memset(record, 0, sizeof(PoolRecord));
        maPoolRecord[numPools] = _offset(cursor);
        maPoolBase[numPools] = maPoolBytes[numPools] = maPoolBlockSize[numPools] = 0;
        *link = _offset(cursor);
        link = &record->uNext;
        records[numPools++] = record;
        cursor += sizeof(PoolRecord);
    }
    muNumPools = numPools;
    muPoolMask = (1u << numPools) - 1;
    uint32_t index = 0;
    for (const MemPoolEntry& entry : maPoolEntries)
    {
        if (!entry.mbEnabled)
            continue;
        if (index == numPools)
            break;
        const uint64_t blockSize = entry.muBlockSize < kMinAlignment ? kMinAlignment : entry.muBlockSize;
        const uint64_t bytes = blockSize * entry.muBlockCount;
        const uint64_t base = AlignUp(cursor, blockSize > muAlignment ? blockSize : muAlignment);
        // The bytes left are tested again after aligning, so a pool never runs past the end.
        if (end - cursor <= bytes || base + bytes > end)
            break;
        maPoolBase[index] = _offset(base);
        maPoolBytes[index] = static_cast<uint32_t>(bytes);
        maPoolBlockSize[index] = static_cast<uint32_t>(blockSize);
        PoolRecord* record = records[index++];
        record->uBase = _offset(base);
        record->uBlockSize = static_cast<uint32_t>(blockSize);
        record->uCount = entry.muBlockCount;
        for (uint32_t i = 0; i < entry.muBlockCount; ++i)
        {
            const uintptr_t block = base + i * blockSize;
            WriteLink(block, i + 1 < entry.muBlockCount ? _offset(block + blockSize) : 0);
            Poison(block + sizeof(uint32_t), blockSize - sizeof(uint32_t));
        }
        record->uFreeList = entry.muBlockCount ? record->uBase : 0;
        cursor = base + bytes;
    }
    for (uint32_t size = 0; size < kPoolTableSizes; ++size)
        maPoolForSize[size] = int8_t(_poolForSize(size));
    _initPoolLookup(index);
    return cursor;
}

void StandardRegion::_initPoolLookup(uint32_t numPools)
{
    for (uint32_t pool = 1; pool < kMaxPoolsPerRegion; ++pool)
        maPoolFollowing[pool - 1] = pool < numPools ? maPoolBase[pool] : 0xFFFFFFFFu;
}

void* StandardRegion::Alloc(unsigned long size, Token*, unsigned int alignment, bool fromTop)
{
    void* pooled = nullptr;
    if (AllocFromPool(size, &pooled))
        return pooled;
    return AllocFromHeap(size, alignment, fromTop);
}

void* StandardRegion::AllocFromHeap(unsigned long size, unsigned int alignment, bool fromTop)
{
    uint32_t a = alignment == kDefaultAlignment ? muAlignment : alignment;
    if (a < kMinAlignment)
        a = kMinAlignment;
    const uint32_t block = fromTop ? _findTopBlock(size, a) : _findBottomBlock(size, a);
    if (!block)
    {
        if (muFlags & kRegionFlagReportFailure)
        {
            PrintFreeBlocks();
            Region::PrintAllRegionSummary();
        }
        return nullptr;
    }
    uint32_t allocatedSize, allocatedSpan;
    const uint32_t allocated =
        _check_and_split_block_if_needed(block, size, a, fromTop, &allocatedSize, &allocatedSpan);
    Add(muNumUsedBlocks, 1);
    Add(muUsedBytes, allocatedSize);
    Add(muAlignmentLoss, allocated - allocatedSpan);
    Unpoison(_address(allocated + kHeader), size);
    Poison(_address(allocated + kHeader) + size, allocatedSize - size);
    return reinterpret_cast<void*>(_address(allocated + kHeader));
}

uint32_t StandardRegion::_findBottomBlock(uint64_t size, uint32_t alignment)
{
    if (size >= 0xFFFFFFFFu)
        return 0;
    const uint32_t need = uint32_t(size) + 1;
    // Only chunks that hold a large enough block are walked, in address order;
    // one is passed over only when alignment rules out all its candidates.
    for (int64_t chunk = _indexFindFrom(0, need); chunk >= 0; chunk = _indexFindFrom(uint32_t(chunk) + 1, need))
    {
        for (uint32_t offset = _indexFirst()[chunk]; offset && (offset >> kIndexChunkShift) == chunk;
             offset = Get(_header(offset)->uNext))
        {
            const uint32_t blockSize = Get(_header(offset)->uSize);
            const uint64_t payload = _address(offset + kHeader);
            if (blockSize < size)
                continue;
            if (blockSize >= size + alignment - 4 || AlignUp(payload, alignment) + size <= payload + blockSize)
                return offset;
        }
    }
    return 0;
}

// The highest free block that holds the request. Usually the last one; when a
// small hole left by freed temporaries lies above the rest, the search goes on
// downwards rather than failing while the region still has room.
uint32_t StandardRegion::_findTopBlock(uint64_t size, uint32_t alignment) const
{
    for (uint32_t offset = muFreeTail; offset; offset = Get(_header(offset)->uPrev))
    {
        const uint64_t payload = _address(offset + kHeader);
        if (AlignUp(payload, alignment) + size <= payload + Get(_header(offset)->uSize))
            return offset;
    }
    return 0;
}

// Splits the free block when the rest is worth keeping, else takes it whole;
// returns the allocation's header, already out of the free list, and its size and span start.
uint32_t StandardRegion::_check_and_split_block_if_needed(uint32_t blockOffset, uint64_t size, uint32_t alignment,
                                                          bool fromTop, uint32_t* allocatedSize,
                                                          uint32_t* allocatedSpan)
{
    const BlockHeader old = _readHeader(blockOffset);
    const uintptr_t block = _address(blockOffset);
    const uintptr_t end = block + kHeader + old.uSize;
    if (old.uSize > uint64_t(alignment) + kHeader + size)
    {
        uintptr_t payload, allocSpan, allocEnd, rest, restSpan, restEnd;
        if (fromTop)
        {
            payload = AlignDown(end - size, alignment);
            allocSpan = AlignDown(payload - kHeader, kMinAlignment);
            allocEnd = end;
            rest = AlignUp(block + kHeader, kMinAlignment) - kHeader;
            restSpan = _address(old.uSpanStart);
            restEnd = allocSpan;
        }
        else
        {
            payload = AlignUp(block + kHeader, alignment);
            allocSpan = _address(old.uSpanStart);
            allocEnd = payload + AlignUp(size, kMinAlignment);
            restSpan = allocEnd;
            rest = AlignUp(restSpan + kHeader, kMinAlignment) - kHeader;
            restEnd = end;
        }
        // Odd region ends can leave no room for the rest; the block is then taken whole.
        if (restEnd > rest + kHeader)
        {
            const uint32_t restOffset = _offset(rest);
            *allocatedSize = static_cast<uint32_t>(allocEnd - payload);
            *allocatedSpan = _offset(allocSpan);
            _writeHeader(payload - kHeader, {0, 0, *allocatedSize, *allocatedSpan});
            const uint32_t restSize = static_cast<uint32_t>(restEnd - (rest + kHeader));
            _writeHeader(rest, {old.uNext, old.uPrev, restSize, _offset(restSpan)});
            _replaceFree(blockOffset, old.uSize, restOffset, old.uNext, old.uPrev, restSize);
            Add(muHeaderOverhead, kHeader);
            Add(muFreeBytes, restSize - old.uSize);
            if (muFreeBytes < muLowestFreeBytes)
                muLowestFreeBytes = muFreeBytes;
            return _offset(payload - kHeader);
        }
    }
    _unlinkFree(blockOffset);
    const uintptr_t payload = AlignUp(block + kHeader, alignment);
    *allocatedSize = static_cast<uint32_t>(end - payload);
    *allocatedSpan = old.uSpanStart;
    _writeHeader(payload - kHeader, {0, 0, *allocatedSize, *allocatedSpan});
    Add(muNumFreeBlocks, -1u);
    Add(muFreeBytes, -old.uSize);
    if (muFreeBytes < muLowestFreeBytes)
        muLowestFreeBytes = muFreeBytes;
    return _offset(payload - kHeader);
}

// The new block takes the old one's place in the list (its header already has
// the old one's links, next and prev, and its payload size); nothing lies
// between the two in address order.
void StandardRegion::_replaceFree(uint32_t oldBlock, uint32_t oldSize, uint32_t newBlock, uint32_t next, uint32_t prev,
                                  uint32_t size)
{
    if (prev)
        Set(_header(prev)->uNext, newBlock);
    else
        muFreeHead = newBlock;
    if (next)
        Set(_header(next)->uPrev, newBlock);
    else
        muFreeTail = newBlock;
    const uint32_t oldChunk = oldBlock >> kIndexChunkShift;
    const uint32_t newChunk = newBlock >> kIndexChunkShift;
    uint32_t* first = _indexFirst();
    if (oldChunk == newChunk)
    {
        if (first[oldChunk] == oldBlock)
            first[oldChunk] = newBlock;
        const uint32_t entry = _indexLevel(0)[oldChunk];
        if (size + 1 > entry)
            _indexRaise(oldChunk, size + 1);
        else if (entry == oldSize + 1 && size != oldSize)
            _indexSet(oldChunk, _chunkLargest(oldChunk, newBlock, next, size));
        return;
    }
    // Removed first: the removal reads whole nodes, which the addition's
    // narrow writes would otherwise have just touched.
    _indexOnRemoved(oldBlock, oldSize, next);
    _indexOnAdded(newBlock, size);
}

void StandardRegion::_unlinkFree(uint32_t block)
{
    BlockHeader* header = _header(block);
    const uint32_t prev = Get(header->uPrev);
    const uint32_t next = Get(header->uNext);
    if (prev)
        Set(_header(prev)->uNext, next);
    else
        muFreeHead = next;
    if (next)
        Set(_header(next)->uPrev, prev);
    else
        muFreeTail = prev;
    Set(header->uNext, 0);
    Set(header->uPrev, 0);
    _indexOnRemoved(block, Get(header->uSize), next);
}

inline StandardRegion::PoolRecord* StandardRegion::_findPoolHolding(uint32_t offset) const
{
    const int index = GetPoolHolding(reinterpret_cast<const void*>(_address(offset)));
    return index < 0 ? nullptr : _pool(index);
}

void StandardRegion::Free(void* block)
{
    if (!block || (muFlags & kRegionFlagNoFree))
        return;
    if (!FreeToPool(block))
        FreeToHeap(block);
}

void StandardRegion::FreeToHeap(void* block)
{
    const uint32_t offset = _offset(reinterpret_cast<uintptr_t>(block));
    const BlockHeader used = _readHeader(offset - kHeader);
    // A used block is in no list; one that is, was freed already (a second free
    // of a merged block lands in freed memory, which the sanitizer reports).
    if (used.uNext || used.uPrev || offset - kHeader == muFreeHead)
    {
        Log::Warning("StandardRegion", "Free: block %p of region \"%s\" is not in use; ignored", block, macName);
        return;
    }
    Add(muNumUsedBlocks, -1u);
    Add(muUsedBytes, -used.uSize);
    Add(muAlignmentLoss, used.uSpanStart - (offset - kHeader));

    // The block is re-laid as a free block over its whole span and merged with
    // the free blocks right below and above it, which are its neighbours in
    // the list when they touch it.
    const uint32_t span = used.uSpanStart;
    const uint32_t end = offset + used.uSize;
    const uint32_t prev = _findFreePredecessor(offset - kHeader);
    const uint32_t prevSize = prev ? Get(_header(prev)->uSize) : 0;
    const uint32_t next = prev ? Get(_header(prev)->uNext) : muFreeHead;
    const bool mergePrev = prev && prev + kHeader + prevSize == span;
    // A free block's header lies where its span start lays it, so the next one
    // touches this block exactly when its header is where a span starting at
    // this block's end would put it: its header is read only to merge.
    const bool mergeNext = next && next == LaidHeader(end);
    const uint32_t nextSize = mergeNext ? Get(_header(next)->uSize) : 0;
    const uint32_t nextEnd = mergeNext ? next + kHeader + nextSize : end;
    uint32_t merged;
    if (mergePrev)
    {
        const uint32_t mergedSize = nextEnd - (prev + kHeader);
        Set(_header(prev)->uSize, mergedSize);
        Add(muFreeBytes, mergedSize - prevSize);
        Add(muHeaderOverhead, -kHeader);
        _indexRaise(prev >> kIndexChunkShift, mergedSize + 1);
        if (mergeNext)
        {
            Add(muFreeBytes, -nextSize);
            _unlinkFree(next);
            Add(muNumFreeBlocks, -1u);
            Add(muHeaderOverhead, -kHeader);
        }
        merged = prev;
    }
    else
    {
        merged = _offset(AlignUp(_address(span) + kHeader, kMinAlignment) - kHeader);
        if (mergeNext)
        {
            const BlockHeader absorbed = _readHeader(next);
            const uint32_t mergedSize = nextEnd - (merged + kHeader);
            _writeHeader(_address(merged), {absorbed.uNext, absorbed.uPrev, mergedSize, span});
            Add(muFreeBytes, mergedSize - absorbed.uSize);
            Add(muHeaderOverhead, -kHeader);
            _replaceFree(next, absorbed.uSize, merged, absorbed.uNext, absorbed.uPrev, mergedSize);
        }
        else
        {
            const uint32_t payload = end - (merged + kHeader);
            _writeHeader(_address(merged), {next, prev, payload, span});
            if (prev)
                Set(_header(prev)->uNext, merged);
            else
                muFreeHead = merged;
            if (next)
                Set(_header(next)->uPrev, merged);
            else
                muFreeTail = merged;
            _indexOnAdded(merged, payload);
            Add(muNumFreeBlocks, 1);
            Add(muFreeBytes, payload);
        }
    }
    // The free payloads it joined are poisoned already: only the freed span
    // and the header of a block merged from above become free payload here.
    // Poisoning the whole merged block would cost the size of the free space
    // beside it, megabytes at the region's top, at every free.
    const uint32_t from = mergePrev ? span : merged + kHeader;
    const uint32_t to = mergeNext ? next + kHeader : end;
    Poison(_address(from), to - from);
}

void* StandardRegion::Realloc(void* block, unsigned long size, Token* token, unsigned int alignment)
{
    void* moved = Alloc(size, token, alignment, false);
    if (!moved || !block)
        return moved;
    const unsigned long oldSize = GetAllocationSize(block);
    Unpoison(reinterpret_cast<uintptr_t>(block), oldSize);
    std::memcpy(moved, block, size < oldSize ? size : oldSize);
    Free(block);
    return moved;
}

void StandardRegion::FreeAll()
{
    ScopedAllocationLock lock(GetSemaphore());
    _initRegionMemory();
}

unsigned long StandardRegion::GetAllocationSize(const void* block) const
{
    const uint32_t offset = _offset(reinterpret_cast<uintptr_t>(block));
    if (const PoolRecord* pool = _findPoolHolding(offset))
        return pool->uBlockSize;
    return _header(offset - kHeader)->uSize;
}

uint32_t StandardRegion::GetNumUsedBlocks() const
{
    uint32_t used = muNumUsedBlocks;
    for (uint32_t pool = 0; pool < muNumPools; ++pool)
        used += GetPoolUsedCount(pool);
    return used;
}

const StandardRegion::PoolRecord* StandardRegion::_poolAt(uint32_t index) const
{
    uint32_t record = muFirstPool;
    for (uint32_t i = 0; record && i < index; ++i)
        record = reinterpret_cast<PoolRecord*>(_address(record))->uNext;
    return record ? reinterpret_cast<PoolRecord*>(_address(record)) : nullptr;
}

uint32_t StandardRegion::GetPoolBlockCount(uint32_t pool) const
{
    const PoolRecord* record = _poolAt(pool);
    return record ? record->uCount : 0;
}

uint32_t StandardRegion::GetPoolUsedCount(uint32_t pool) const
{
    const PoolRecord* record = _poolAt(pool);
    return record ? __atomic_load_n(&record->uUsed, __ATOMIC_RELAXED) : 0;
}

uint32_t StandardRegion::GetPoolPeakCount(uint32_t pool) const
{
    const PoolRecord* record = _poolAt(pool);
    return record ? __atomic_load_n(&record->uPeak, __ATOMIC_RELAXED) : 0;
}

uint32_t StandardRegion::GetPoolMissCount(uint32_t pool) const
{
    const PoolRecord* record = _poolAt(pool);
    return record ? record->uMisses : 0;
}

uint32_t StandardRegion::GetFreeBlocks(FreeBlockInfo* blocks, uint32_t capacity) const
{
    uint32_t count = 0;
    for (uint32_t block = muFreeHead; block; block = _header(block)->uNext, ++count)
    {
        if (count < capacity)
            blocks[count] = {reinterpret_cast<const void*>(_address(block + kHeader)), _header(block)->uSize};
    }
    return count;
}

bool StandardRegion::CheckIntegrity() const
{
    uint32_t count = 0, bytes = 0, prev = 0, lastChunk = 0xFFFFFFFFu;
    for (uint32_t block = muFreeHead; block; prev = block, block = _header(block)->uNext)
    {
        const BlockHeader* header = _header(block);
        if (header->uPrev != prev || (prev && block <= prev) || block + kHeader + header->uSize > muEnd ||
            block != LaidHeader(header->uSpanStart))
            return false;
        if (header->uNext && _header(header->uNext)->uSpanStart <= block + kHeader + header->uSize)
            return false;
        const uint32_t chunk = block >> kIndexChunkShift;
        if (chunk != lastChunk && _indexFirst()[chunk] != block)
            return false;
        lastChunk = chunk;
        ++count;
        bytes += header->uSize;
    }
    if (prev != muFreeTail || count != muNumFreeBlocks || bytes != muFreeBytes)
        return false;
    for (uint32_t pool = 0; pool < muNumPools; ++pool)
    {
        if (_pool(int(pool)) != reinterpret_cast<PoolRecord*>(_address(maPoolRecord[pool])))
            return false;
    }
    for (uint32_t chunk = 0; chunk < muIndexChunks; ++chunk)
    {
        const uint32_t first = _indexFirst()[chunk];
        if ((first && (first >> kIndexChunkShift) != chunk) || _indexLevel(0)[chunk] != _chunkLargest(chunk))
            return false;
    }
    for (uint32_t level = 1; level < muIndexLevels; ++level)
    {
        const uint32_t* below = _indexLevel(level - 1);
        for (uint32_t index = 0; index < maIndexEntries[level]; ++index)
        {
            uint32_t largest = 0;
            for (uint32_t i = 0; i < kIndexFanOut && index * kIndexFanOut + i < maIndexEntries[level - 1]; ++i)
                largest = below[index * kIndexFanOut + i] > largest ? below[index * kIndexFanOut + i] : largest;
            if (_indexLevel(level)[index] != largest)
                return false;
        }
    }
    return true;
}

} // namespace Memory
} // namespace Qorv
