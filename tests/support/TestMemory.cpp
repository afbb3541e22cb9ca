/*
 * Lays out three memory regions for the test programs and routes tokens to them. InitTestMemory
 * fills the static map and passes it to the allocator with a selector that reads region pointers
 * back from that same map. Those pointers are not set here, so the selector and GetTestRegion
 * depend on Init having run.
 */
#include "tests/support/TestMemory.h"

#include "engine/core/memory/Memory.h"

#include <cstring>

namespace {

using namespace Qorv::Memory;

MapEntry sTestMap[3];

void SelectTestRegion(Token& token, RegionSelection& selection)
{
    selection.mbFromTop = false;
    selection.mpRegion = nullptr;
    uint32_t duration = token.Duration();
    // The default category replaces the duration before the range check, so such a token gets a
    // region whatever duration it carries.
    if (token.Category() == kCategoryScopeDefault)
        duration = kScope;
    if (duration > kTransient)
        return;
    // The CPU flag is tested first: a temporary CPU token goes to Mem1, and mbFromTop stays false.
    if (token.Flags() & kTokenFlagCPU)
        selection.mpRegion = sTestMap[kTestRegionMem1].mpRegion;
    else if (duration == kTemporary || duration == kTransient)
    {
        selection.mpRegion = sTestMap[kTestRegionScratch].mpRegion;
        selection.mbFromTop = duration == kTemporary;
    }
    else
        selection.mpRegion = sTestMap[kTestRegionMem2].mpRegion;
}

void SetEntry(ETestRegion region, const char* name, uint32_t size, uint32_t flags)
{
    MapEntry& entry = sTestMap[region];
    // Copies at most one byte less than the field; the terminator is the zero already in the
    // static map.
    std::strncpy(entry.macName, name, sizeof(entry.macName) - 1);
    entry.muSize = size;
    entry.muAlignment = alignof(void*);
    entry.muFlags = flags;
}

void SetPool(ETestRegion region, int pool, uint32_t blockSize, uint32_t count)
{
    sTestMap[region].maPools[pool] = MemPoolEntry{true, blockSize, count};
}

} // namespace

// Weak, so a directory's own definition replaces it at link time; sTestMap then stays unfilled.
__attribute__((weak)) void InitTestMemory()
{
    SetEntry(kTestRegionMem2, "TestMem2", 96u << 20, kRegionFlagReportFailure);
    SetPool(kTestRegionMem2, 0, 16, 4000);
    SetPool(kTestRegionMem2, 1, 32, 4000);
    SetPool(kTestRegionMem2, 2, 48, 2000);
    SetPool(kTestRegionMem2, 3, 64, 2000);
    SetEntry(kTestRegionMem1, "TestMem1", 16u << 20, kRegionFlagReportFailure | kRegionFlagMem1);
    SetEntry(kTestRegionScratch, "TestScratch", 32u << 20, kRegionFlagReportFailure);
    SetPool(kTestRegionScratch, 0, 16, 1000);
    InitStruct init;
    init.mpMapEntries = sTestMap;
    init.muNumEntries = 3;
    init.mpfSelectRegion = SelectTestRegion;
    Init(init);
}

Qorv::Memory::Region* GetTestRegion(ETestRegion region)
{
    return sTestMap[region].mpRegion;
}
