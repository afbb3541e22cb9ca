/*
 * Checks which memory region an allocation is sent to, and that the region table refuses bad
 * indexes and keeps its state through a repeated initialisation. The current region is global, so
 * tests that change it hold a guard that puts the old value back. One test hands tokens straight
 * to the selection callback, while another allocates real blocks and asks which region holds them.
 * The regions must already be set up when the tests run, since they read and compare existing
 * entries.
 */
#include "framework/main/MemoryLayout.h"

#include "engine/core/memory/Memory.h"
#include "engine/core/memory/StandardRegion.h"

#include <gtest/gtest.h>

#include <cstring>

using Qorv::Memory::RegionSelection;
using Qorv::Memory::Token;

namespace {

// Restores the saved region on destruction, so the old value returns even when a test leaves its
// scope early. Nested guards unwind in reverse order.
class ScopeRegion
{
public:
    explicit ScopeRegion(EMemRegion region) : meSaved(GetCurrentMemoryRegion()) { SetCurrentMemoryRegion(region); }
    ~ScopeRegion() { SetCurrentMemoryRegion(meSaved); }

private:
    EMemRegion meSaved;
};

constexpr uint32_t kCpu = Qorv::Memory::kTokenFlagCPU;
constexpr uint32_t kNoCategory = Qorv::Memory::kCategoryNone;
constexpr uint32_t kScopeDefault = Qorv::Memory::kCategoryScopeDefault;

} // namespace

TEST(MemoryLayout, SelectsTheRegionByCategoryThenDurationAndScope)
{
    struct Case
    {
        uint32_t duration;
        uint32_t category;
        uint32_t flags;
        EMemRegion scope;
        EMemRegion expected;
        bool fromTop;
    };
    // Without a category, duration 1 follows the scope: Level becomes Mem1Level with the CPU flag,
    // but Scratch stays Scratch. Durations 2 and 3 both take Scratch, from the top and from the
    // bottom. Category 101 overrides a Core scope with Physics, while category 7 still ends in the
    // scope's Core.
    const Case cases[] = {
        {0, kNoCategory, 0, kMemRegionLevel, kMemRegionCore, false},
        {0, kNoCategory, kCpu, kMemRegionLevel, kMemRegionMem1Core, false},
        {1, kNoCategory, 0, kMemRegionLevel, kMemRegionLevel, false},
        {1, kNoCategory, kCpu, kMemRegionLevel, kMemRegionMem1Level, false},
        {1, kNoCategory, kCpu, kMemRegionCore, kMemRegionMem1Core, false},
        {1, kNoCategory, kCpu, kMemRegionScratch, kMemRegionScratch, false},
        {1, kNoCategory, 0, kMemRegionScratch, kMemRegionScratch, false},
        {2, kNoCategory, 0, kMemRegionLevel, kMemRegionScratch, true},
        {3, kNoCategory, 0, kMemRegionLevel, kMemRegionScratch, false},
        {3, kScopeDefault, 0, kMemRegionLevel, kMemRegionLevel, false},
        {3, kScopeDefault, 0, kMemRegionCore, kMemRegionCore, false},
        {0, 2, kCpu, kMemRegionLevel, kMemRegionMem1Graphics, false},
        {2, 2, 0, kMemRegionLevel, kMemRegionMem1Graphics, false},
        {1, 101, 0, kMemRegionCore, kMemRegionPhysics, false},
        {2, 100, kCpu, kMemRegionCore, kMemRegionScripts, false},
        {1, 7, 0, kMemRegionCore, kMemRegionCore, false},
        {4, kNoCategory, 0, kMemRegionCore, kMemRegionNone, false},
    };
    for (const Case& c : cases)
    {
        ScopeRegion scope(c.scope);
        Token token(static_cast<Qorv::Memory::EDuration>(c.duration), "Case", c.category, c.flags);
        RegionSelection selection;
        // Starts as the opposite of the expected value, so a callback that leaves the field
        // unwritten fails the row.
        selection.mbFromTop = !c.fromTop;
        SelectMemRegionCallback(token, selection);
        const std::string where = "duration " + std::to_string(c.duration) + " category " +
                                  std::to_string(int(c.category)) + " flags " + std::to_string(c.flags) + " scope " +
                                  std::to_string(c.scope);
        EXPECT_EQ(GetMemRegion(c.expected), selection.mpRegion) << where;
        EXPECT_EQ(c.fromTop, selection.mbFromTop) << where;
    }
}

TEST(MemoryLayout, TheEngineDefaultTokenFollowsTheScopeRegion)
{
    ScopeRegion scope(kMemRegionLevel);
    void* block = Qorv::Memory::Malloc(1000, nullptr);
    EXPECT_EQ(GetMemRegion(kMemRegionLevel), Qorv::Memory::Region::FindRegionFromMem(block));
    Qorv::Memory::Free(block);
    // The guard above still restores the region it saved first, so this direct change does not
    // reach later tests.
    SetCurrentMemoryRegion(kMemRegionScratch);
    block = Qorv::Memory::Malloc(1000, g_pDefaultToken_CPU);
    EXPECT_EQ(GetMemRegion(kMemRegionScratch), Qorv::Memory::Region::FindRegionFromMem(block));
    Qorv::Memory::Free(block);
}

TEST(MemoryLayout, RefusesRegionsAndPoolsOutsideTheTable)
{
    // A copy is needed because the pointer refers to the live entry, which would change along with
    // a wrongly accepted call.
    const Qorv::Memory::MapEntry before = *GetMemRegionEntry(kMemRegionCore);
    EXPECT_FALSE(SetupMemoryRegion(static_cast<EMemRegion>(9), 16, 4, 0));
    EXPECT_FALSE(SetupMemoryRegion(kMemRegionNone, 16, 4, 0));
    // Pool index 4 is just past the end: index 3 is accepted below.
    EXPECT_FALSE(SetupMemoryRegionMemPool(kMemRegionCore, 4, 16, 10, true));
    EXPECT_FALSE(SetupMemoryRegionMemPool(static_cast<EMemRegion>(9), 0, 16, 10, true));
    EXPECT_EQ(nullptr, GetMemRegionEntry(static_cast<EMemRegion>(9)));
    EXPECT_EQ(0, std::memcmp(&before, GetMemRegionEntry(kMemRegionCore), sizeof(before)));

    // The accepted calls write back the saved values, so the setup stays as it was for later
    // tests.
    EXPECT_TRUE(SetupMemoryRegion(kMemRegionCore, before.muSize, before.muAlignment, before.muFlags));
    EXPECT_TRUE(SetupMemoryRegionMemPool(kMemRegionCore, 3, before.maPools[3].muBlockSize,
                                         before.maPools[3].muBlockCount, before.maPools[3].mbEnabled));
}

TEST(MemoryLayout, ASecondInitMemoryManagerChangesNothing)
{
    ScopeRegion scope(kMemRegionLevel);
    Qorv::Memory::Region* core = GetMemRegion(kMemRegionCore);
    const uint32_t regions = Qorv::Memory::Region::GetNumRegions();
    InitMemoryManager();
    EXPECT_EQ(kMemRegionLevel, GetCurrentMemoryRegion());
    EXPECT_EQ(core, GetMemRegion(kMemRegionCore));
    EXPECT_EQ(regions, Qorv::Memory::Region::GetNumRegions());
}
