/*
 * Exercises StandardRegion through a small wrapper that builds a region inside its own host
 * buffer. Fixed scenarios check pools, splitting, merging, flags, reallocation and sanitizer marks
 * with hand-worked addresses and counts. Random workloads go further: one helper predicts the next
 * bottom allocation from the region's own free list, while a separate model keeps its own list and
 * must agree with the region on addresses, free blocks and used bytes. A prediction has to be
 * taken before the matching region call, because that call changes the free list. The random
 * sequences use constant seeds, so a failing step can be reproduced.
 */
#include "engine/core/memory/StandardRegion.h"
#include "platform/HostSanitizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

using Qorv::Memory::MemPoolEntry;
using Qorv::Memory::StandardRegion;

namespace {

// Converts to true for the fromTop parameter, so a call reads as a top allocation instead of a
// bare flag.
constexpr unsigned int kTop = 1;

// Integers allow modulus and distance checks between blocks. A null pointer becomes 0, which is
// also what the predictors return for "no block", so failed allocations compare equal without a
// special case.
uintptr_t Addr(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// A standalone region in a host buffer (not registered with the memory system).
class TestRegion
{
public:
    // The size must be a multiple of 256 to meet the aligned_alloc requirement, and pools may hold
    // at most four entries, the length of the table below. The 256-byte base makes the offsets
    // worked out in the tests independent of where the host places the buffer.
    TestRegion(uint32_t size, uint32_t alignment, std::vector<MemPoolEntry> pools = {}, uint32_t flags = 0)
        : mpBuffer(static_cast<uint8_t*>(std::aligned_alloc(256, size))), muSize(size)
    {
        MemPoolEntry table[4];
        for (size_t i = 0; i < pools.size(); ++i)
            table[i] = pools[i];
        // The region object sits at the first byte of the memory it manages, so its address is
        // also the region's start, and the space left for blocks is smaller than the size given to
        // Init.
        mpRegion = new (mpBuffer) StandardRegion();
        mpRegion->Init(size, alignment, table, flags, "Test", "A test region");
    }
    ~TestRegion() { std::free(mpBuffer); }

    // The dot reaches the shortened Alloc below, the arrow reaches the region's own interface.
    StandardRegion* operator->() { return mpRegion; }
    uint8_t* Alloc(unsigned long size, unsigned int alignment = 4, bool fromTop = false)
    {
        return static_cast<uint8_t*>(mpRegion->Alloc(size, nullptr, alignment, fromTop));
    }
    // One past the last byte of the buffer, where the first top allocation is expected to end.
    uintptr_t End() const { return Addr(mpBuffer) + muSize; }

private:
    uint8_t* mpBuffer;
    uint32_t muSize;
    StandardRegion* mpRegion;
};

// The payload a first-fit walk of the free list would hand out; 0 for none.
uintptr_t ExpectedFirstFit(const StandardRegion& region, uint64_t size, uint64_t alignment)
{
    // The call with a null array only returns the count; the second call fills the array sized
    // from it.
    std::vector<StandardRegion::FreeBlockInfo> blocks(region.GetFreeBlocks(nullptr, 0));
    region.GetFreeBlocks(blocks.data(), uint32_t(blocks.size()));
    for (const auto& block : blocks)
    {
        const uint64_t payload = Addr(block.pPayload);
        const uint64_t aligned = (payload + alignment - 1) / alignment * alignment;
        // A payload on a four-byte boundary needs at most alignment - 4 bytes of padding, so a
        // block with that much to spare fits without the exact check. For payload 0x1004,
        // alignment 64 and size 100, the aligned address is 0x1040, the padding is 60 and the
        // block must hold 160 bytes.
        if (block.uSize >= size && (block.uSize >= size + alignment - 4 || aligned + size <= payload + block.uSize))
            return aligned;
    }
    return 0;
}

MemPoolEntry Pool(uint32_t blockSize, uint32_t count)
{
    return MemPoolEntry{true, blockSize, count};
}

} // namespace

// The two 16-byte blocks are used up first, so the next one-byte request has to show where an
// overflowing pool sends its work.
TEST(StandardRegion, TakesTheFirstPoolThatFitsAndFallsThroughToTheHeapNeverToALargerPool)
{
    TestRegion region(0x4000, 4, {Pool(16, 2), Pool(32, 2)});
    uint8_t* first = region.Alloc(1);
    uint8_t* second = region.Alloc(16);
    EXPECT_EQ(first + 16, second) << "pool blocks go out lowest first";
    EXPECT_EQ(2u, region->GetPoolUsedCount(0));

    uint8_t* heap = region.Alloc(1);
    ASSERT_NE(nullptr, heap);
    EXPECT_EQ(0u, region->GetPoolUsedCount(1)) << "the 32-byte pool still had blocks";
    EXPECT_EQ(1u, region->GetNumUsedHeapBlocks());
    EXPECT_EQ(1u, region->GetPoolMissCount(0));

    // 17 bytes is too big for the first pool, so the 32-byte pool is the first that fits. The
    // reported size is the whole pool block, not the request.
    uint8_t* pooled32 = region.Alloc(17);
    EXPECT_EQ(1u, region->GetPoolUsedCount(1));
    EXPECT_EQ(32u, region->GetAllocationSize(pooled32));

    region.Alloc(33);
    EXPECT_EQ(2u, region->GetNumUsedHeapBlocks()) << "larger than every pool: straight to the heap";
    // A request that no pool could hold does not count as a miss.
    EXPECT_EQ(0u, region->GetPoolMissCount(1));

    region->Free(first);
    EXPECT_EQ(first, region.Alloc(16)) << "a freed pool block is reused";
}

// 48 is not a power of two, so the modulus check tells alignment to the block size apart from
// ordinary power-of-two alignment. The second pool wants 32000 bytes out of a 4096-byte region;
// the third would need just 64 but still gets none.
TEST(StandardRegion, AlignsPoolBasesToTheBlockSizeAndGivesNoBlocksToPoolsThatDoNotFit)
{
    TestRegion region(0x1000, 4, {Pool(48, 3), Pool(32, 1000), Pool(16, 4)});
    uint8_t* block = region.Alloc(40, 64);
    EXPECT_EQ(0u, Addr(block) % 48) << "pool blocks ignore the requested alignment";
    EXPECT_EQ(3u, region->GetPoolBlockCount(0));
    EXPECT_EQ(0u, region->GetPoolBlockCount(1));
    EXPECT_EQ(0u, region->GetPoolBlockCount(2)) << "a pool after one that did not fit gets nothing either";
    EXPECT_NE(nullptr, region.Alloc(8)) << "an empty pool sends the request to the heap";
}

// A request of 5 bytes is rounded up to 8, and a request of 0 still gets a header and an address
// of its own. The padding in front of the 64-byte aligned block is not a free block, so only the
// tail counts as free.
TEST(StandardRegion, AllocatesFromTheBottomWithSixteenByteHeadersAndFourByteSizes)
{
    TestRegion region(0x4000, 4);
    uint8_t* a = region.Alloc(100);
    uint8_t* b = region.Alloc(5);
    uint8_t* c = region.Alloc(0);
    uint8_t* d = region.Alloc(64, 64);
    EXPECT_EQ(a + 100 + 16, b);
    EXPECT_EQ(b + 8 + 16, c);
    EXPECT_EQ(8u, region->GetAllocationSize(b));
    EXPECT_EQ(0u, Addr(d) % 64);
    EXPECT_LE(c + 16, d);
    EXPECT_EQ(4u, region->GetNumUsedHeapBlocks());
    EXPECT_EQ(1u, region->GetNumFreeBlocks());
}

TEST(StandardRegion, AppliesTheRegionDefaultAndRaisesSmallAlignmentsToFour)
{
    struct Case
    {
        unsigned int alignment;
        uint32_t regionAlignment;
        uint32_t expectedModulus;
    };
    // 0xFFFFFFFF asks for the region's own alignment; 0, 1 and 2 are raised to 4.
    const Case cases[] = {{0xFFFFFFFFu, 32, 32}, {0xFFFFFFFFu, 4, 4}, {0, 4, 4}, {1, 4, 4}, {2, 4, 4}, {4, 4, 4}};
    for (const Case& c : cases)
    {
        TestRegion region(0x4000, c.regionAlignment);
        // A block is split only if it is larger than alignment + 16 + size. For 100 bytes at
        // alignment 4 that limit is 120, so the hole is taken whole; at alignment 1 it would be
        // 117 and a 4-byte remainder would be split off.
        uint8_t* hole = region.Alloc(120, c.regionAlignment);
        // Keeps the freed hole from merging with the free tail, which would change its size.
        region.Alloc(8, c.regionAlignment);
        region->Free(hole);
        // 100 bytes in a 120-byte hole: a raised alignment (>= 4) takes it whole, a
        // raw 0 or 1 would split it.
        uint8_t* taken = region.Alloc(100, c.alignment);
        EXPECT_EQ(0u, Addr(taken) % c.expectedModulus) << "alignment " << c.alignment;
        if (c.regionAlignment == 4)
        {
            EXPECT_EQ(hole, taken) << "alignment " << c.alignment;
            EXPECT_EQ(120u, region->GetAllocationSize(taken)) << "alignment " << c.alignment;
        }
    }
}

TEST(StandardRegion, CarvesFromTheTopOfTheHighestFreeBlock)
{
    TestRegion region(0x4000, 4);
    uint8_t* top = region.Alloc(100, 4, kTop);
    EXPECT_EQ(region.End(), Addr(top) + 100);
    // The payload address is rounded down and the bytes gained stay with the block. The header
    // above starts 116 bytes below the end; 50 bytes lower is 166, rounded to 176, so this block
    // reports 60 bytes and ends exactly at that header.
    uint8_t* below = region.Alloc(50, 16, kTop);
    EXPECT_EQ(0u, Addr(below) % 16);
    EXPECT_LE(Addr(below) + region->GetAllocationSize(below) + 16, Addr(top));
    EXPECT_EQ(Addr(top) - 16, Addr(below) + region->GetAllocationSize(below)) << "the top piece runs to the old end";
    uint8_t* bottom = region.Alloc(100);
    EXPECT_LT(bottom, below);
}

// Top allocations stack downwards, so t1 is the highest, the hole lies under it and t3 is the
// lowest.
TEST(StandardRegion, FromTopTakesTheHighestFreeBlockThatFits)
{
    TestRegion region(0x4000, 4);
    uint8_t* t1 = region.Alloc(64, 4, kTop);
    uint8_t* hole = region.Alloc(200, 4, kTop);
    uint8_t* t3 = region.Alloc(64, 4, kTop);
    region->Free(hole);

    // The piece comes off the upper end of the hole: 200 - 150 leaves 50, rounded down to 48, so
    // the payload starts 48 bytes into it. The 32 bytes left over are too small for the next
    // request.
    uint8_t* inHole = region.Alloc(150, 4, kTop);
    EXPECT_GE(inHole, hole) << "the hole above is tried first";
    EXPECT_LT(inHole, t1);
    uint8_t* below = region.Alloc(300, 4, kTop);
    ASSERT_NE(nullptr, below) << "too large for the hole: carved from the top of the block below";
    EXPECT_EQ(Addr(t3) - 16, Addr(below) + region->GetAllocationSize(below)) << "right under the lowest temporary";
    // The region object and the block headers take part of the buffer, so a request for its full
    // size cannot fit.
    EXPECT_EQ(nullptr, region.Alloc(0x4000, 4, kTop));
}

TEST(StandardRegion, MergesNeighboursInEveryFreeOrderAlignmentGapsIncluded)
{
    // All six orders, so that a block is freed with no free neighbour, with one below, with one
    // above and with both.
    const int orders[][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}, {0, 2, 1}, {1, 2, 0}, {2, 0, 1}};
    for (const auto& order : orders)
    {
        TestRegion region(0x4000, 4);
        const uint32_t initialFree = region->GetFreeBytes();
        uint8_t* blocks[3] = {region.Alloc(10), region.Alloc(100, 64), region.Alloc(30)};
        // Separates the three blocks from the free tail. Without it they would merge into the
        // tail, and the count of two free blocks below would not hold.
        uint8_t* fence = region.Alloc(4);
        // Read while the block is still allocated, as its size is asked from the region.
        const uintptr_t spanEnd = Addr(blocks[2]) + region->GetAllocationSize(blocks[2]);
        for (int i : order)
            region->Free(blocks[i]);
        const std::string trace = testing::PrintToString(std::vector<int>(order, order + 3));
        EXPECT_EQ(2u, region->GetNumFreeBlocks()) << trace;
        // The padding in front of the 64-byte aligned block must come back with it.
        EXPECT_EQ(0u, region->GetAlignmentLoss()) << trace;
        // The merged block covers all three spans, so exactly that much comes back at the first address.
        uint8_t* merged = region.Alloc(spanEnd - Addr(blocks[0]));
        EXPECT_EQ(blocks[0], merged) << trace;
        region->Free(merged);
        region->Free(fence);
        EXPECT_EQ(1u, region->GetNumFreeBlocks()) << trace;
        EXPECT_EQ(initialFree, region->GetFreeBytes()) << trace;
    }
}

// Free leaves both blocks counted as used, so the next pool request gets another block and the
// next heap request lands directly after the first one: 100 bytes of payload plus a 16-byte
// header.
TEST(StandardRegion, WithTheNoFreeFlagNeverReclaims)
{
    TestRegion region(0x4000, 4, {Pool(16, 4)}, Qorv::Memory::kRegionFlagNoFree);
    uint8_t* pooled = region.Alloc(8);
    uint8_t* heap = region.Alloc(100);
    region->Free(pooled);
    region->Free(heap);
    EXPECT_EQ(2u, region->GetNumUsedBlocks());
    EXPECT_NE(pooled, region.Alloc(8));
    EXPECT_EQ(heap + 100 + 16, region.Alloc(100));
}

TEST(StandardRegion, HasAnyAllocationsUntilEverythingIsFreedOrFreeAll)
{
    TestRegion region(0x4000, 4, {Pool(16, 4)}, Qorv::Memory::kRegionFlagReportFailure);
    EXPECT_FALSE(region->HasAnyAllocations());
    uint8_t* pooled = region.Alloc(1);
    EXPECT_TRUE(region->HasAnyAllocations());
    region->Free(pooled);
    EXPECT_FALSE(region->HasAnyAllocations());

    // One heap block from the bottom, one pool block and one from the top are live when FreeAll
    // runs, so it has to reset all three kinds of use.
    uint8_t* first = region.Alloc(100);
    region.Alloc(1);
    region.Alloc(200, 4, kTop);
    region->FreeAll();
    EXPECT_FALSE(region->HasAnyAllocations());
    EXPECT_EQ(first, region.Alloc(100)) << "FreeAll lays the memory out afresh";
}

TEST(StandardRegion, ReturnsNullWhenExhausted)
{
    TestRegion region(0x1000, 4, {}, Qorv::Memory::kRegionFlagReportFailure);
    EXPECT_EQ(nullptr, region.Alloc(0x1000));
    // With a 64-bit unsigned long this is 2^32 + 9. Cut to 32 bits it would be a request for 9
    // bytes and succeed, so the size has to be checked at full width.
    EXPECT_EQ(nullptr, region.Alloc(0xFFFFFFFFul + 10));
    // With a single free block, the free byte count is exactly the largest request that fits.
    // Afterwards even a zero-byte request fails, since it too needs a free block.
    uint8_t* all = region.Alloc(region->GetFreeBytes());
    ASSERT_NE(nullptr, all);
    EXPECT_EQ(nullptr, region.Alloc(0));
    EXPECT_EQ(nullptr, region.Alloc(4, 4, kTop));
    region->Free(all);
    EXPECT_NE(nullptr, region.Alloc(4, 4, kTop));
}

// Realloc with a null block acts as a plain allocation. Otherwise the old block is released only
// once the new one exists, which is why a failed call leaves its contents usable.
TEST(StandardRegion, ReallocCopiesTheSmallerLengthAndKeepsTheOldBlockOnFailure)
{
    TestRegion region(0x1000, 4, {Pool(16, 2)});
    void* fresh = region->Realloc(nullptr, 8, nullptr, 4);
    EXPECT_NE(nullptr, fresh);
    region->Free(fresh);

    uint8_t* pooled = region.Alloc(16);
    std::memset(pooled, 0xAB, 16);
    uint8_t* grown = static_cast<uint8_t*>(region->Realloc(pooled, 100, nullptr, 4));
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(std::vector<uint8_t>(16, 0xAB), std::vector<uint8_t>(grown, grown + 16))
        << "a pool block copies its block size";
    // The old pool block was given back after the copy.
    EXPECT_EQ(0u, region->GetPoolUsedCount(0));

    std::memset(grown, 0x5C, 100);
    EXPECT_EQ(nullptr, region->Realloc(grown, 0x2000, nullptr, 4));
    EXPECT_EQ(0x5C, grown[99]) << "the old block is untouched";

    uint8_t* shrunk = static_cast<uint8_t*>(region->Realloc(grown, 20, nullptr, 4));
    ASSERT_NE(nullptr, shrunk);
    EXPECT_EQ(std::vector<uint8_t>(20, 0x5C), std::vector<uint8_t>(shrunk, shrunk + 20));
    // Growing and shrinking each released the block they replaced, so one is left.
    EXPECT_EQ(1u, region->GetNumUsedBlocks());
}

TEST(StandardRegion, KeepsItsFreeListAndIndexConsistentThroughARandomWorkload)
{
    // Spans several index chunks; a mix of sizes, alignments, both ends and frees in random order.
    TestRegion region(0x60000, 4, {Pool(16, 64), Pool(48, 16)});
    std::mt19937 random(1234);
    std::vector<std::pair<uint8_t*, size_t>> live;
    const unsigned int alignments[] = {4, 8, 16, 64, 256};
    for (int step = 0; step < 4000; ++step)
    {
        // Three draws in five allocate while fewer than 200 blocks are live; at 200 each step
        // frees. The heap therefore keeps filling and draining instead of settling at one end.
        if (live.size() < 200 && random() % 5 < 3)
        {
            const size_t size = random() % 4 == 0 ? random() % 64 : random() % 3000;
            const bool top = random() % 4 == 0;
            const unsigned int alignment = alignments[random() % 5];
            // Must run before Alloc, which changes the list it walks. The walk models bottom
            // placement only, so top requests get no prediction.
            const uintptr_t expected = top ? 0 : ExpectedFirstFit(*region.operator->(), size, alignment);
            uint8_t* block = region.Alloc(size, alignment, top);
            // Requests of up to 48 bytes may be served by a pool, which the walk over the heap's
            // free list does not see. Above 64 the heap is the only source.
            if (size > 64 && !top)
            {
                ASSERT_EQ(expected, Addr(block)) << "step " << step << ": first fit from the bottom";
            }
            if (block)
            {
                // Writes the whole requested length, so a block overlapping a neighbour's header
                // would damage it before the integrity check below.
                std::memset(block, 0xEE, size);
                live.emplace_back(block, size);
            }
        }
        else if (!live.empty())
        {
            const size_t index = random() % live.size();
            region->Free(live[index].first);
            // Order in the list does not matter, so the last entry fills the gap and removal needs
            // no shifting.
            live[index] = live.back();
            live.pop_back();
        }
        ASSERT_TRUE(region->CheckIntegrity()) << "step " << step;
    }
    for (auto& entry : live)
        region->Free(entry.first);
    EXPECT_TRUE(region->CheckIntegrity());
    EXPECT_FALSE(region->HasAnyAllocations());
    // One free block at the end means that each free merged with its free neighbours.
    EXPECT_EQ(1u, region->GetNumFreeBlocks());
}

TEST(StandardRegion, MarksFreedMemoryAndSlackForTheAddressSanitizer)
{
    if (!Qorv::Platform::kAddressSanitizer)
        GTEST_SKIP() << "built without the address sanitizer";
    using Qorv::Platform::IsMemoryPoisoned;
    TestRegion region(0x4000, 8, {Pool(16, 4)});
    uint8_t* pooled = region.Alloc(10);
    uint8_t* heap = region.Alloc(100);
    uint8_t* after = region.Alloc(100);
    EXPECT_FALSE(IsMemoryPoisoned(pooled + 9));
    // The sanitizer tracks memory in 8-byte units and can mark a unit as usable only up to some
    // byte. The second unit of this block is usable for its first two bytes, which puts the border
    // exactly at 10.
    EXPECT_TRUE(IsMemoryPoisoned(pooled + 10)) << "past the request inside the pool block";
    EXPECT_FALSE(IsMemoryPoisoned(heap + 99));
    region->Free(pooled);
    region->Free(heap);
    EXPECT_TRUE(IsMemoryPoisoned(pooled + 8));
    EXPECT_TRUE(IsMemoryPoisoned(heap + 50));
    EXPECT_FALSE(IsMemoryPoisoned(after)) << "the neighbour stays usable";
    // Handing the same memory out again has to lift the mark left by Free.
    EXPECT_EQ(heap, region.Alloc(100));
    EXPECT_FALSE(IsMemoryPoisoned(heap + 50));
    region->FreeAll();
    EXPECT_TRUE(IsMemoryPoisoned(after + 8));
}

TEST(StandardRegion, MarksTheHeadersThatAFreeMergesAway)
{
    if (!Qorv::Platform::kAddressSanitizer)
        GTEST_SKIP() << "built without the address sanitizer";
    using Qorv::Platform::IsMemoryPoisoned;
    constexpr unsigned int kHeader = StandardRegion::kAllocBlockHeaderSize;
    TestRegion region(0x4000, 8);
    uint8_t* blocks[5];
    // Five blocks in a row: 1 to 3 get freed and merged, while 0 and 4 border them and must stay
    // usable.
    for (uint8_t*& block : blocks)
        block = region.Alloc(100);
    region->Free(blocks[1]);
    region->Free(blocks[3]);
    // Merges with free blocks on both sides: its own header and the upper
    // block's become free payload.
    region->Free(blocks[2]);
    for (int i : {1, 2, 3})
    {
        EXPECT_TRUE(IsMemoryPoisoned(blocks[i] + 50)) << i;
        // The header of block 1 becomes the header of the merged free block, so it is still in use
        // and is not marked.
        if (i != 1)
        {
            EXPECT_TRUE(IsMemoryPoisoned(blocks[i] - kHeader)) << "header of " << i;
        }
    }
    EXPECT_FALSE(IsMemoryPoisoned(blocks[0] + 99));
    EXPECT_FALSE(IsMemoryPoisoned(blocks[4]));
    // Merges with the free block above only.
    region->Free(blocks[0]);
    // Block 0 now heads the merged block, which turns the header of block 1 into free payload as
    // well.
    EXPECT_TRUE(IsMemoryPoisoned(blocks[1] - kHeader));
    EXPECT_TRUE(IsMemoryPoisoned(blocks[0] + 50));
    EXPECT_FALSE(IsMemoryPoisoned(blocks[4] + 99));
    EXPECT_TRUE(region->CheckIntegrity());
}

// Both neighbours are live during the second Free, so the block has not merged and its header is
// still in place. Freeing the neighbours afterwards shows that the ignored call left nothing
// behind that would upset merging.
TEST(StandardRegion, IgnoresASecondFreeOfAHeapBlock)
{
    TestRegion region(0x4000, 8);
    uint8_t* low = region.Alloc(100);
    uint8_t* twice = region.Alloc(100);
    uint8_t* high = region.Alloc(100);
    region->Free(twice);
    const uint32_t freeBytes = region->GetFreeBytes();
    region->Free(twice);
    EXPECT_EQ(freeBytes, region->GetFreeBytes());
    EXPECT_EQ(2u, region->GetNumUsedBlocks());
    EXPECT_TRUE(region->CheckIntegrity());
    region->Free(low);
    region->Free(high);
    EXPECT_EQ(1u, region->GetNumFreeBlocks());
}

TEST(StandardRegion, FindsTheFirstFitAcrossAWideSparseHeap)
{
    // Several megabytes: free blocks far apart, so searches climb and descend a
    // deep index; large alignments pass over blocks that are big enough but
    // misplaced.
    TestRegion region(0x900000, 8);
    std::mt19937 random(99);
    std::vector<uint8_t*> live;
    const unsigned int alignments[] = {4, 8, 64, 4096};
    for (int step = 0; step < 6000; ++step)
    {
        if (live.size() < 1500 && random() % 3 != 0)
        {
            const size_t size = random() % 8 == 0 ? 8000 + random() % 30000 : 16 + random() % 600;
            const unsigned int alignment = alignments[random() % 4];
            // This region has no pools, so each allocation can be compared, and a predicted 0 must
            // match a null result.
            const uintptr_t expected = ExpectedFirstFit(*region.operator->(), size, alignment);
            uint8_t* block = region.Alloc(size, alignment);
            ASSERT_EQ(expected, Addr(block)) << "step " << step;
            if (block)
                live.push_back(block);
        }
        else if (!live.empty())
        {
            const size_t index = random() % live.size();
            region->Free(live[index]);
            live[index] = live.back();
            live.pop_back();
        }
        // The address is checked on every allocation; the check of the whole structure runs only
        // every hundredth step.
        if (step % 100 == 0)
        {
            ASSERT_TRUE(region->CheckIntegrity()) << "step " << step;
        }
    }
    for (uint8_t* block : live)
        region->Free(block);
    EXPECT_TRUE(region->CheckIntegrity());
    EXPECT_EQ(1u, region->GetNumFreeBlocks());
}

TEST(StandardRegion, FindsALoneFreeBlockAnywhereInAFullHeap)
{
    // With the heap full, a freed block is also the highest free one; the
    // search must reach it wherever it lies, on either side of every power of
    // 16 times 2 KiB from the region's start.
    const struct
    {
        uint32_t regionSize;
        // Each pair lies 1 KiB below and above a boundary: 0x8000 is 16 times 2 KiB, and 0x80000
        // and 0x800000 are the next two powers.
        std::vector<uintptr_t> offsets;
    } cases[] = {{0x100000, {0x7C00, 0x8400, 0x7FC00, 0x80400}}, {0x900000, {0x7FFC00, 0x800400}}};
    for (const auto& test : cases)
    {
        TestRegion region(test.regionSize, 4);
        const uintptr_t start = Addr(region.operator->());
        std::vector<uint8_t*> blocks;
        // Each size is requested until it fails, then a smaller one fills what is left. The
        // zero-byte requests use up the last scraps, which is what brings the free block count to
        // 0.
        for (const unsigned long size : {1000ul, 60ul, 4ul, 0ul})
        {
            while (uint8_t* block = region.Alloc(size))
                blocks.push_back(block);
        }
        ASSERT_EQ(0u, region->GetNumFreeBlocks());
        for (const uintptr_t offset : test.offsets)
        {
            // Blocks of 1000 bytes follow each other every 1016 bytes, so the window covers the
            // payload and the next header. An offset that falls on a header still finds a block.
            const auto holding = std::find_if(blocks.begin(), blocks.end(), [&](uint8_t* b) {
                return Addr(b) <= start + offset && start + offset < Addr(b) + 1016;
            });
            ASSERT_NE(blocks.end(), holding) << offset;
            region->Free(*holding);
            // One byte more than the hole must fail, as nothing else is free. The exact size then
            // takes the hole back and leaves the heap full for the next offset.
            EXPECT_EQ(nullptr, region.Alloc(1001)) << offset;
            EXPECT_EQ(*holding, region.Alloc(1000)) << offset;
            EXPECT_TRUE(region->CheckIntegrity()) << offset;
        }
    }
}

namespace {

// The heap's placement rules written out plainly over a sorted list of free
// blocks: what the region must hand out, whatever its index does.
class ReferenceHeap
{
public:
    // The span is where the block's memory begins, including any padding in front of its 16-byte
    // header; size counts payload only. Two blocks touch when the End of one equals the span of
    // the next.
    struct Block
    {
        uint64_t header;
        uint64_t span;
        uint64_t size;
        uint64_t End() const { return header + 16 + size; }
    };

    // Starts with one free block that has no padding, so its span and header are the same address.
    ReferenceHeap(uint64_t payload, uint64_t size, uint64_t alignment)
        : muAlignment(alignment), mFree{{payload - 16, payload - 16, size}}
    {}

    // Returns the payload address, or 0 with the model unchanged if nothing fits. The free list
    // stays sorted by address, so scanning it from either end finds the lowest or highest fitting
    // block.
    uint64_t Alloc(uint64_t size, uint64_t alignment, bool fromTop)
    {
        const uint64_t a = alignment == 0xFFFFFFFFu ? muAlignment : (alignment < 4 ? 4 : alignment);
        size_t index = mFree.size();
        if (fromTop)
        {
            for (size_t i = mFree.size(); i-- > 0 && index == mFree.size();)
                if (AlignUp(mFree[i].header + 16, a) + size <= mFree[i].End())
                    index = i;
        }
        else
        {
            for (size_t i = 0; i < mFree.size() && index == mFree.size(); ++i)
            {
                const Block& b = mFree[i];
                if (b.size >= size && (b.size >= size + a - 4 || AlignUp(b.header + 16, a) + size <= b.End()))
                    index = i;
            }
        }
        if (index == mFree.size())
            return 0;
        const Block b = mFree[index];
        // Smaller blocks are handed out whole. Passing this test is not enough for a split: both
        // branches also need room for the remainder once alignment is applied, and otherwise fall
        // through to the whole-block case.
        if (b.size > a + 16 + size)
        {
            Block used, rest;
            if (fromTop)
            {
                // Rounds down so the request still ends inside the block; the used piece then
                // keeps everything up to the old end.
                const uint64_t payload = (b.End() - size) / a * a;
                used = {payload - 16, (payload - 16) / 4 * 4, b.End() - payload};
                rest = {b.header, b.span, 0};
                if (used.span > rest.header + 16)
                {
                    rest.size = used.span - (rest.header + 16);
                    mFree[index] = rest;
                    mUsed[payload] = used;
                    return payload;
                }
            }
            else
            {
                // Padding before the payload stays with the used block through its span. With a
                // free payload at 0x1004 of 200 bytes, a request for 100 at alignment 64 lands at
                // 0x1040 and ends at 0x10A4. The remainder's payload starts at 0x10B4 and runs to
                // 0x10CC, 24 bytes.
                const uint64_t payload = AlignUp(b.header + 16, a);
                used = {payload - 16, b.span, AlignUp(size, 4)};
                rest.span = payload + used.size;
                rest.header = AlignUp(rest.span + 16, 4) - 16;
                if (b.End() > rest.header + 16)
                {
                    rest.size = b.End() - (rest.header + 16);
                    mFree[index] = rest;
                    mUsed[payload] = used;
                    return payload;
                }
            }
        }
        // The whole block goes out, from its lower end even for a top request, and the slack up to
        // its end counts as used.
        const uint64_t payload = AlignUp(b.header + 16, a);
        mUsed[payload] = {payload - 16, b.span, b.End() - payload};
        mFree.erase(mFree.begin() + index);
        return payload;
    }

    // Returns void because fatal assertions need that; a failure ends this function, not the
    // calling test.
    void Free(uint64_t payload)
    {
        const auto found = mUsed.find(payload);
        ASSERT_NE(mUsed.end(), found);
        const Block used = found->second;
        mUsed.erase(found);
        // The header moves back to the start of the span, which recovers the padding. A block with
        // span 0x1000, payload 0x1040 and size 100 becomes a free block with payload 0x1010 and
        // 148 bytes.
        Block freed{AlignUp(used.span + 16, 4) - 16, used.span, 0};
        freed.size = used.End() - (freed.header + 16);
        size_t index = 0;
        while (index < mFree.size() && mFree[index].header < freed.header)
            ++index;
        // The upper neighbour is absorbed first, so that freed.End() already covers it when the
        // lower neighbour is extended below. If neither side touches, inserting at index keeps the
        // list sorted.
        if (index < mFree.size() && mFree[index].span == freed.End())
        {
            freed.size = mFree[index].End() - (freed.header + 16);
            mFree.erase(mFree.begin() + index);
        }
        if (index > 0 && mFree[index - 1].End() == freed.span)
            mFree[index - 1].size = freed.End() - (mFree[index - 1].header + 16);
        else
            mFree.insert(mFree.begin() + index, freed);
    }

    uint64_t UsedSize(uint64_t payload) const { return mUsed.at(payload).size; }
    const std::vector<Block>& FreeBlocks() const { return mFree; }
    // Counts payload with its slack, but neither headers nor padding, to match what GetUsedBytes
    // is expected to report.
    uint64_t UsedBytes() const
    {
        uint64_t bytes = 0;
        for (const auto& used : mUsed)
            bytes += used.second.size;
        return bytes;
    }

private:
    // Uses division instead of a bit mask, so the alignment need not be a power of two.
    static uint64_t AlignUp(uint64_t value, uint64_t alignment)
    {
        return (value + alignment - 1) / alignment * alignment;
    }

    uint64_t muAlignment;
    std::vector<Block> mFree;
    std::map<uint64_t, Block> mUsed;
};

} // namespace

TEST(StandardRegion, PlacesEveryBlockAsTheReferenceHeapDoes)
{
    // Seeded mixes of small and large sizes, both ends, alignments from below
    // four to a page, reallocations and frees; every address, the free list
    // and the counters are checked after every step.
    for (const uint32_t seed : {5u, 77u, 2024u})
    {
        TestRegion region(0x80000, 8);
        StandardRegion::FreeBlockInfo first;
        // The model starts from the region's actual first free block, so it needs no knowledge of
        // how much space the region object takes. With no pools, each request is a heap request
        // that the model can follow.
        ASSERT_EQ(1u, region->GetFreeBlocks(&first, 1));
        ReferenceHeap model(Addr(first.pPayload), first.uSize, 8);
        std::mt19937 random(seed);
        const unsigned int alignments[] = {0xFFFFFFFFu, 1, 4, 8, 16, 64, 4096};
        struct Live
        {
            uint8_t* block;
            size_t size;
            uint8_t fill;
        };
        std::vector<Live> live;
        for (int step = 0; step < 4000; ++step)
        {
            const std::string trace = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            // Rolls 0 to 4 allocate, 5 and 6 reallocate, and 7 to 9 free. With nothing live the
            // step always allocates.
            const uint32_t roll = random() % 10;
            const size_t size = random() % 6 == 0 ? 2000 + random() % 40000 : random() % 700;
            const unsigned int alignment = alignments[random() % 7];
            if (roll < 5 || live.empty())
            {
                const bool top = random() % 4 == 0;
                const uint64_t expected = model.Alloc(size, alignment, top);
                uint8_t* block = static_cast<uint8_t*>(region->Alloc(size, nullptr, alignment, top));
                ASSERT_EQ(expected, Addr(block)) << trace << (top ? " from the top" : " from the bottom");
                if (block)
                {
                    std::memset(block, uint8_t(step), size);
                    live.push_back({block, size, uint8_t(step)});
                }
            }
            else if (roll < 7)
            {
                const size_t index = random() % live.size();
                // The old block is still in place when the new one is chosen, so the model
                // allocates first and frees the old block only after success. If both sides report
                // failure, neither changes.
                const uint64_t expected = model.Alloc(size, alignment, false);
                Live& old = live[index];
                uint8_t* moved = static_cast<uint8_t*>(region->Realloc(old.block, size, nullptr, alignment));
                ASSERT_EQ(expected, Addr(moved)) << trace << " realloc";
                if (moved)
                {
                    const size_t kept = std::min(size, old.size);
                    ASSERT_EQ(std::vector<uint8_t>(kept, old.fill), std::vector<uint8_t>(moved, moved + kept)) << trace;
                    model.Free(Addr(old.block));
                    // Refilled over the new length with this step's value, so that a later
                    // reallocation can check the contents again.
                    std::memset(moved, uint8_t(step), size);
                    old = {moved, size, uint8_t(step)};
                }
            }
            else
            {
                const size_t index = random() % live.size();
                model.Free(Addr(live[index].block));
                region->Free(live[index].block);
                live[index] = live.back();
                live.pop_back();
            }
            std::vector<StandardRegion::FreeBlockInfo> blocks(region->GetFreeBlocks(nullptr, 0));
            region->GetFreeBlocks(blocks.data(), uint32_t(blocks.size()));
            ASSERT_EQ(model.FreeBlocks().size(), blocks.size()) << trace;
            for (size_t i = 0; i < blocks.size(); ++i)
            {
                // Compares entry by entry, which also requires the region to list its free blocks
                // in rising address order.
                ASSERT_EQ(model.FreeBlocks()[i].header + 16, Addr(blocks[i].pPayload)) << trace << " free block " << i;
                ASSERT_EQ(model.FreeBlocks()[i].size, blocks[i].uSize) << trace << " free block " << i;
            }
            ASSERT_EQ(model.UsedBytes(), region->GetUsedBytes()) << trace;
        }
        EXPECT_TRUE(region->CheckIntegrity()) << "seed " << seed;
    }
}
