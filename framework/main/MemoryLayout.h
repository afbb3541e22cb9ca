#pragma once
// The game's memory layout: the table of the nine regions (filled in by
// GameSpecific::SetupMemoryLayout before InitMemoryManager), the rule that maps
// a token to a region, and the scope region that level changes move between
// start-up (Core), loading-screen (Scratch) and level (Level) memory.
#include <cstdint>

namespace Qorv {
namespace Memory {
class Region;
class Token;
struct MapEntry;
struct RegionSelection;
} // namespace Memory
} // namespace Qorv

enum EMemRegion : int
{
    kMemRegionNone = -1,
    kMemRegionCore = 0,
    kMemRegionGlobal = 1,
    kMemRegionLevel = 2,
    kMemRegionScratch = 3,
    kMemRegionPhysics = 4,
    kMemRegionScripts = 5,
    kMemRegionMem1Graphics = 6,
    kMemRegionMem1Level = 7,
    kMemRegionMem1Core = 8,
    kNumMemRegions = 9,
};

// False for a region outside 0-8; otherwise stores the values in the table.
bool SetupMemoryRegion(EMemRegion region, unsigned int size, unsigned int alignment, unsigned int flags);
// False for a region outside 0-8 or a pool outside 0-3.
bool SetupMemoryRegionMemPool(EMemRegion region, unsigned int pool, unsigned int blockSize, unsigned int count,
                              bool enabled);
// Builds the regions from the table and makes Core the scope region. Does
// nothing after its first call.
void InitMemoryManager();
void SetCurrentMemoryRegion(EMemRegion region);
EMemRegion GetCurrentMemoryRegion();
// The game's rule; runs inside the allocation lock.
void SelectMemRegionCallback(Qorv::Memory::Token& token, Qorv::Memory::RegionSelection& selection);

// The table entry of a region (null outside 0-8), and its region once built.
const Qorv::Memory::MapEntry* GetMemRegionEntry(EMemRegion region);
Qorv::Memory::Region* GetMemRegion(EMemRegion region);

extern Qorv::Memory::Token gDefaultToken;       // "App Default": scope
extern Qorv::Memory::Token gDefaultToken_CPU;   // "App DefaultCPU": scope, CPU
extern Qorv::Memory::Token gGameTransientToken; // "App Default (Transient)": transient
extern Qorv::Memory::Token* const g_pDefaultToken;
extern Qorv::Memory::Token* const g_pDefaultToken_CPU;
extern Qorv::Memory::Token* const g_pGameTransientToken;
