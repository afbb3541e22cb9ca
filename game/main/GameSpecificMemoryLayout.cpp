#include "framework/hooks/GameSpecific.h"
#include "framework/main/MemoryLayout.h"

#include "engine/core/memory/Memory.h"

namespace {

struct PoolSpec
{
    unsigned int uBlockSize;
    unsigned int uCount;
};

struct RegionSpec
{
    EMemRegion eRegion;
    unsigned int uSize;
    bool bMem1;
    PoolSpec aPools[Qorv::Memory::kMaxPoolsPerRegion]; // a count of 0 is no pool
};

// Host decisions: the region sizes are twice the game's, because objects with
// 64-bit pointers are larger, and the regions' default alignment is the
// pointer size rather than 4, so that such objects are never misaligned. The
// pools keep the game's block sizes and counts.
constexpr unsigned int kHostScale = 2;
constexpr unsigned int kRegionAlignment = alignof(void*);

const RegionSpec kRegions[kNumMemRegions] = {
    {kMemRegionCore, 0x800000, false, {{16, 500}, {32, 3500}, {48, 100}, {64, 200}}},
    {kMemRegionGlobal, 0x20000, true, {}},
    {kMemRegionLevel, 0x2880000, false, {{16, 75000}, {32, 33000}, {48, 19000}, {64, 15000}}},
    {kMemRegionScratch, 0x340000, false, {{16, 25000}, {32, 20000}, {48, 200}, {64, 3000}}},
    {kMemRegionPhysics, 0x3A0000, true, {}},
    {kMemRegionScripts, 0x180000, true, {{16, 4000}, {32, 7000}, {48, 1300}, {64, 2500}}},
    {kMemRegionMem1Graphics, 0x2F8000, true, {}},
    {kMemRegionMem1Level, 0x500000, true, {{16, 5000}, {32, 1000}, {64, 500}, {128, 2000}}},
    {kMemRegionMem1Core, 0x160000, true, {}},
};

} // namespace

void GameSpecific::SetupMemoryLayout()
{
    for (const RegionSpec& spec : kRegions)
    {
        unsigned int flags = Qorv::Memory::kRegionFlagReportFailure;
        if (spec.bMem1)
            flags |= Qorv::Memory::kRegionFlagMem1;
        SetupMemoryRegion(spec.eRegion, spec.uSize * kHostScale, kRegionAlignment, flags);
        for (unsigned int pool = 0; pool < Qorv::Memory::kMaxPoolsPerRegion; ++pool)
        {
            const PoolSpec& p = spec.aPools[pool];
            if (p.uCount)
                SetupMemoryRegionMemPool(spec.eRegion, pool, p.uBlockSize, p.uCount, true);
        }
    }
}
