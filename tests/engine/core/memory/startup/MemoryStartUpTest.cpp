#include "engine/core/memory/Memory.h"
#include "engine/core/memory/Region.h"
#include "engine/core/memory/StandardRegion.h"
#include "tests/support/TestMemory.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Qorv::Memory;

// This executable starts without regions: the memory system is taken through
// its start-up by the test itself.
void InitTestMemory()
{}

namespace {

MapEntry gMap[2];

void SelectFirst(Token&, RegionSelection& selection)
{
    selection.mpRegion = gMap[0].mpRegion;
    selection.mbFromTop = false;
}

} // namespace

// One test: the steps depend on each other, as start-up does.
TEST(MemoryStartUp, ServesFromTheOsHeapUntilInitThenCarvesTheRegionsFromTheArenas)
{
    // Start-up happens once per process; a repeated run finds it done.
    static bool sbRan = false;
    if (sbRan)
        GTEST_SKIP() << "the memory system started in an earlier run of this process";
    sbRan = true;
    ASSERT_FALSE(IsInitialised());
    const uint32_t mem1Free = GetMaxHeapSize(kArenaMem1);
    char* early = static_cast<char*>(Malloc(100, nullptr, 64));
    ASSERT_NE(nullptr, early);
    EXPECT_EQ(mem1Free - 0x40000u, GetMaxHeapSize(kArenaMem1)) << "the OS heap comes from the bottom of MEM1";
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(early) % 32);
    std::strcpy(early, "early");
    Free(early); // belongs to no region: ignored
    char* grown = static_cast<char*>(Realloc(early, 300, nullptr));
    ASSERT_NE(nullptr, grown);
    EXPECT_STREQ("early", grown);
    EXPECT_STREQ("early", early) << "early memory is never given back";
    EXPECT_EQ(nullptr, Malloc(0x40000, nullptr)) << "the OS heap is small";

    std::strncpy(gMap[0].macName, "First", sizeof(gMap[0].macName) - 1);
    gMap[0].muSize = 0x100000;
    gMap[0].muAlignment = 8;
    gMap[0].muFlags = kRegionFlagMem1;
    gMap[0].maPools[0] = {true, 16, 2};
    gMap[1].muSize = 0x80000;
    gMap[1].muAlignment = 0; // counted as 4
    const uint32_t mem1Before = GetMaxHeapSize(kArenaMem1);
    const uint32_t mem2Before = GetMaxHeapSize(kArenaMem2);
    InitStruct init;
    init.mpMapEntries = gMap;
    init.muNumEntries = 2;
    init.mpfSelectRegion = SelectFirst;
    Init(init);
    ASSERT_TRUE(IsInitialised());
    const uint32_t header = sizeof(StandardRegion);
    EXPECT_EQ(mem1Before - (0x100000 + 8 + header - 1), GetMaxHeapSize(kArenaMem1));
    EXPECT_EQ(mem2Before - (0x80000 + 4 + header - 1), GetMaxHeapSize(kArenaMem2));
    ASSERT_NE(nullptr, gMap[0].mpRegion);
    ASSERT_NE(nullptr, gMap[1].mpRegion);
    EXPECT_STREQ("First", gMap[0].mpRegion->GetName());
    EXPECT_STREQ("", gMap[1].mpRegion->GetName());

    char* moved = static_cast<char*>(Realloc(grown, 50, nullptr));
    EXPECT_EQ(gMap[0].mpRegion, Region::FindRegionFromMem(moved));
    EXPECT_STREQ("early", moved) << "an early block is copied into the region";
    Free(moved);
    EXPECT_FALSE(gMap[0].mpRegion->HasAnyAllocations());

    // Pool sizes take the pool's blocks, the last freed first, and go to the
    // heap while it is empty, with one miss counted each time.
    StandardRegion& first = *static_cast<StandardRegion*>(gMap[0].mpRegion);
    void* a = Malloc(10, nullptr);
    void* b = Malloc(16, nullptr);
    EXPECT_EQ(0, first.GetPoolHolding(a));
    EXPECT_EQ(0, first.GetPoolHolding(b));
    void* heap = Malloc(12, nullptr);
    EXPECT_EQ(-1, first.GetPoolHolding(heap));
    EXPECT_EQ(1u, first.GetPoolMissCount(0));
    EXPECT_EQ(1u, first.GetNumUsedHeapBlocks());
    Free(a);
    EXPECT_EQ(a, Malloc(4, nullptr));
    EXPECT_EQ(2u, first.GetPoolPeakCount(0));
    Free(heap);
    Free(b);
    EXPECT_EQ(1u, first.GetPoolUsedCount(0));
    Free(a);
    EXPECT_FALSE(first.HasAnyAllocations());
}
