/*
 * Holds the table of memory regions and decides which region serves a token. The setup functions
 * fill in the table, and InitMemoryManager passes it to Qorv::Memory::Init together with the
 * selection callback. For each token the callback tries the category first, then falls back to a
 * small table indexed by duration and CPU flag. Changing the scope region recomputes that table,
 * so both setters go through SetScopeRegion.
 */
#include "framework/main/MemoryLayout.h"

#include "engine/core/memory/Memory.h"

#include <cstring>

using Qorv::Memory::Token;

Token gDefaultToken(Qorv::Memory::kScope, "App Default", Qorv::Memory::kCategoryNone, 0);
Token gDefaultToken_CPU(Qorv::Memory::kScope, "App DefaultCPU", Qorv::Memory::kCategoryNone,
                        Qorv::Memory::kTokenFlagCPU);
Token gGameTransientToken(Qorv::Memory::kTransient, "App Default (Transient)", Qorv::Memory::kCategoryNone, 0);
Token* const g_pDefaultToken = &gDefaultToken;
Token* const g_pDefaultToken_CPU = &gDefaultToken_CPU;
Token* const g_pGameTransientToken = &gGameTransientToken;

namespace {

struct RegionText
{
    const char* pName;
    const char* pDescription;
};

// Indexed by EMemRegion, so the order here must follow the enum.
const RegionText kRegionTexts[kNumMemRegions] = {
    {"Core", "For game allocations that persist for all time."},
    {"Global", "For asset allocations that persist for all time."},
    {"Level", "For level scope allocations."},
    {"Scratch", "For transient allocations."},
    {"Physics", "Collision/physics memory"},
    {"Scripts", "LUA script system"},
    {"Mem1Graphics", "Graphics memory in MEM1"},
    {"Mem1Level", "Level memory in MEM1"},
    {"Mem1Core", "Core memory in MEM1"},
};

Qorv::Memory::MapEntry s_aMemRegions[kNumMemRegions];
Qorv::Memory::InitStruct sInitStruct;
EMemRegion s_eCurrentScopeRegion = kMemRegionNone;
Qorv::Memory::SelectRegionCallback s_pSelectMemRegionCallback = SelectMemRegionCallback;
bool sbInitialised = false;
bool sbTextsWritten = false;
// The region of each duration, without and with the CPU flag, for tokens whose
// category picks none (most of them), kept current with the scope region so
// that selecting one is a lookup. These values follow the rule with no scope.
EMemRegion s_aByDuration[4][2] = {
    {kMemRegionCore, kMemRegionMem1Core},
    {kMemRegionNone, kMemRegionNone},
    {kMemRegionScratch, kMemRegionScratch},
    {kMemRegionScratch, kMemRegionScratch},
};

bool IsValidRegion(EMemRegion region)
{
    return region >= 0 && region < kNumMemRegions;
}

void WriteRegionTexts()
{
    if (sbTextsWritten)
        return;
    sbTextsWritten = true;
    for (int i = 0; i < kNumMemRegions; ++i)
    {
        Qorv::Memory::MapEntry& entry = s_aMemRegions[i];
        // Copies at most one byte less than the field; the last byte keeps the zero it has from
        // static storage, so a cut text is still terminated.
        std::strncpy(entry.macName, kRegionTexts[i].pName, sizeof(entry.macName) - 1);
        std::strncpy(entry.macDescription, kRegionTexts[i].pDescription, sizeof(entry.macDescription) - 1);
    }
}

// kMemRegionNone here means that the category decides nothing and the duration is used instead.
EMemRegion SelectByCategory(uint32_t category)
{
    switch (category)
    {
        case Qorv::Memory::kCategoryGraphics:
            return kMemRegionMem1Graphics;
        case Qorv::Memory::kCategoryPhysics:
            return kMemRegionPhysics;
        case Qorv::Memory::kCategoryScripts:
            return kMemRegionScripts;
        default:
            return kMemRegionNone;
    }
}

// Only Core and Level have a MEM1 counterpart for CPU tokens. With Scratch as the scope region,
// both kinds of token get Scratch.
EMemRegion SelectScope(bool cpu)
{
    if (cpu && s_eCurrentScopeRegion == kMemRegionCore)
        return kMemRegionMem1Core;
    if (cpu && s_eCurrentScopeRegion == kMemRegionLevel)
        return kMemRegionMem1Level;
    return s_eCurrentScopeRegion;
}

// Of these cases only kScope depends on the current scope region; the others give fixed answers.
EMemRegion SelectByDuration(uint32_t duration, bool cpu)
{
    switch (duration)
    {
        case Qorv::Memory::kPermanent:
            return cpu ? kMemRegionMem1Core : kMemRegionCore;
        case Qorv::Memory::kScope:
            return SelectScope(cpu);
        case Qorv::Memory::kTemporary:
        case Qorv::Memory::kTransient:
            return kMemRegionScratch;
        default:
            return kMemRegionNone;
    }
}

void SetScopeRegion(EMemRegion region)
{
    // Must be stored before the loop, since SelectByDuration reads it through SelectScope. With
    // Level, the scope row becomes Level without the CPU flag and Mem1Level with it.
    s_eCurrentScopeRegion = region;
    for (uint32_t duration = 0; duration < 4; ++duration)
        for (int cpu = 0; cpu < 2; ++cpu)
            s_aByDuration[duration][cpu] = SelectByDuration(duration, cpu != 0);
}

} // namespace

bool SetupMemoryRegion(EMemRegion region, unsigned int size, unsigned int alignment, unsigned int flags)
{
    if (!IsValidRegion(region))
        return false;
    s_aMemRegions[region].muSize = size;
    s_aMemRegions[region].muAlignment = alignment;
    s_aMemRegions[region].muFlags = flags;
    return true;
}

bool SetupMemoryRegionMemPool(EMemRegion region, unsigned int pool, unsigned int blockSize, unsigned int count,
                              bool enabled)
{
    // A refused call leaves the table untouched; an accepted one replaces the whole pool entry.
    if (!IsValidRegion(region) || pool >= Qorv::Memory::kMaxPoolsPerRegion)
        return false;
    s_aMemRegions[region].maPools[pool] = Qorv::Memory::MemPoolEntry{enabled, blockSize, count};
    return true;
}

void InitMemoryManager()
{
    if (sbInitialised)
        return;
    sbInitialised = true;
    // The names and descriptions go in before Init receives the table.
    WriteRegionTexts();
    sInitStruct.mpMapEntries = s_aMemRegions;
    sInitStruct.muNumEntries = kNumMemRegions;
    sInitStruct.mpfSelectRegion = s_pSelectMemRegionCallback;
    Qorv::Memory::Init(sInitStruct);
    // Replaces any scope region set before this call.
    SetScopeRegion(kMemRegionCore);
}

void SetCurrentMemoryRegion(EMemRegion region)
{
    // The value is not checked here. With kMemRegionNone, scope tokens that no category places get
    // a null region from the callback.
    SetScopeRegion(region);
}

EMemRegion GetCurrentMemoryRegion()
{
    return s_eCurrentScopeRegion;
}

void SelectMemRegionCallback(Token& token, Qorv::Memory::RegionSelection& selection)
{
    const uint32_t category = token.Category();
    // Categories from kCategoryScopeDefault upwards skip the category rule.
    EMemRegion region = category < Qorv::Memory::kCategoryScopeDefault ? SelectByCategory(category) : kMemRegionNone;
    bool fromTop = false;
    if (region == kMemRegionNone)
    {
        // kCategoryScopeDefault makes the token count as scope memory, whatever its own duration
        // says.
        const uint32_t duration =
            category == Qorv::Memory::kCategoryScopeDefault ? uint32_t(Qorv::Memory::kScope) : token.Duration();
        // Keeps the index inside the four rows; a larger duration leaves the region at none.
        if (duration < 4)
        {
            // The masked flag is itself the column index, which works only while kTokenFlagCPU has
            // the value 1.
            region = s_aByDuration[duration][token.Flags() & Qorv::Memory::kTokenFlagCPU];
            // Temporary and transient tokens share Scratch, but only temporary ones are marked as
            // taken from the top. A token placed by its category never is.
            fromTop = duration == Qorv::Memory::kTemporary;
        }
    }
    selection.mbFromTop = fromTop;
    // A null region tells the caller that the rule found no place for the token.
    selection.mpRegion = IsValidRegion(region) ? s_aMemRegions[region].mpRegion : nullptr;
}

const Qorv::Memory::MapEntry* GetMemRegionEntry(EMemRegion region)
{
    // Points into the live table, so later setup calls show through it.
    return IsValidRegion(region) ? &s_aMemRegions[region] : nullptr;
}

Qorv::Memory::Region* GetMemRegion(EMemRegion region)
{
    return IsValidRegion(region) ? s_aMemRegions[region].mpRegion : nullptr;
}
