/*
 * Hands the game's table of memory regions, and the block pools of some of them, to the framework.
 * SetupMemoryLayout passes two thin adapters to GameMemoryLayout::Build, which sets up every
 * region before the first pool. Build takes its setters as arguments, so the same tables can be
 * walked with other setters too.
 */
#include "framework/hooks/GameSpecific.h"
#include "framework/main/MemoryLayout.h"
#include "game/main/GameMemoryLayout.h"

#include "engine/core/memory/Memory.h"

namespace {

// uSize is in bytes before Build scales it; bMem1 adds kRegionFlagMem1 to the region's flags.
struct RegionSpec
{
    EMemRegion eRegion;
    unsigned int uSize;
    bool bMem1;
};

struct PoolSpec
{
    unsigned int uBlockSize;
    unsigned int uCount;
};

// Each row names its own region, so rows may stand in any order, but the position inside aPools is
// the pool number given to the setter.
struct RegionPools
{
    EMemRegion eRegion;
    PoolSpec aPools[Qorv::Memory::kMaxPoolsPerRegion];
};

// Host decisions: the region sizes are twice the game's, because objects with
// 64-bit pointers are larger, and the regions' default alignment is the
// pointer size rather than 4, so that such objects are never misaligned. The
// pools keep the game's block sizes and counts.
constexpr unsigned int kHostScale = 2;
constexpr unsigned int kRegionAlignment = alignof(void*);

// Build doubles each size: the level region's 0x2880000 bytes, 40.5 MB, become 81 MB. A row left
// out would still compile, filled with zeros.
const RegionSpec kRegions[kNumMemRegions] = {
    {kMemRegionCore, 0x800000, false},        {kMemRegionGlobal, 0x20000, true},
    {kMemRegionLevel, 0x2880000, false},      {kMemRegionScratch, 0x340000, false},
    {kMemRegionPhysics, 0x3A0000, true},      {kMemRegionScripts, 0x180000, true},
    {kMemRegionMem1Graphics, 0x2F8000, true}, {kMemRegionMem1Level, 0x500000, true},
    {kMemRegionMem1Core, 0x160000, true},
};

// Regions 1, 4, 6 and 8 have no pools.
const RegionPools kPools[] = {
    {kMemRegionCore, {{16, 500}, {32, 3500}, {48, 100}, {64, 200}}},
    {kMemRegionLevel, {{16, 75000}, {32, 33000}, {48, 19000}, {64, 15000}}},
    {kMemRegionMem1Level, {{16, 5000}, {32, 1000}, {64, 500}, {128, 2000}}},
    {kMemRegionScratch, {{16, 25000}, {32, 20000}, {48, 200}, {64, 3000}}},
    {kMemRegionScripts, {{16, 4000}, {32, 7000}, {48, 1300}, {64, 2500}}},
};

bool setRegion(int region, unsigned int size, unsigned int alignment, unsigned int flags)
{
    return SetupMemoryRegion(static_cast<EMemRegion>(region), size, alignment, flags);
}

bool setPool(int region, unsigned int pool, unsigned int blockSize, unsigned int count, bool enabled)
{
    return SetupMemoryRegionMemPool(static_cast<EMemRegion>(region), pool, blockSize, count, enabled);
}

} // namespace

void GameMemoryLayout::Build(RegionSetter setRegionFn, PoolSetter setPoolFn)
{
    for (const RegionSpec& spec : kRegions)
    {
        unsigned int flags = Qorv::Memory::kRegionFlagReportFailure;
        if (spec.bMem1)
            flags |= Qorv::Memory::kRegionFlagMem1;
        setRegionFn(spec.eRegion, spec.uSize * kHostScale, kRegionAlignment, flags);
    }
    for (const RegionPools& region : kPools)
        for (unsigned int pool = 0; pool < Qorv::Memory::kMaxPoolsPerRegion; ++pool)
            setPoolFn(region.eRegion, pool, region.aPools[pool].uBlockSize, region.aPools[pool].uCount, true);
}

void GameSpecific::SetupMemoryLayout()
{
    GameMemoryLayout::Build(setRegion, setPool);
}
