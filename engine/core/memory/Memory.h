#pragma once
// Memory tokens and the allocation entry points.
//
// All dynamic memory of the engine and the game comes from a few fixed regions
// carved out of the two arenas (MEM1, the fast memory, and MEM2, the large one)
// once, by Memory::Init. Code never names a region: it allocates with a token
// that says how long the memory lives and what it is for, and the game's
// region-select callback maps the token to a region on every Malloc and
// Realloc (so a token can land elsewhere once the scope region changes). A
// free finds the region by the block's address.
//
// One lock serialises every Malloc, Realloc and Free across all threads, so
// every region sees one order of operations and places each block as that
// order run on one thread would. A thread that uses the lock alone for a while
// takes it without atomic operations (AllocationLock.h). The region-select
// callback runs before the lock is taken, possibly on several threads at once:
// it must only read, and must not allocate. Before Memory::Init, memory comes
// from a small operating-system heap and is never given back.
//
// The global operator new is not replaced (host libraries must not allocate
// from the game's regions); classes opt in with QORV_TOKEN_NEW (end of file).
#include "engine/core/memory/AllocationLock.h"

#include <cstddef>
#include <cstdint>

namespace Qorv {

namespace Memory {

class Region;

enum EDuration : uint32_t
{
    kPermanent = 0, // lives for the whole run
    kScope = 1,     // lives as long as the current scope (run or level)
    kTemporary = 2, // short-lived, from the top of scratch memory
    kTransient = 3, // short-lived
};

enum : uint32_t
{
    kCategoryNone = 0xFFFFFFFFu,
    kCategoryScopeDefault = 0xFFFFFFFEu, // treated as duration 1
    kCategoryGraphics = 2,
    kCategoryScripts = 100,
    kCategoryPhysics = 101,
};

enum : uint32_t
{
    kTokenFlagCPU = 0x1, // the CPU works on this memory: prefer MEM1
};

enum EHardwareMemoryArena : uint32_t
{
    kArenaDefault = 0, // MEM2
    kArenaMem1 = 1,
    kArenaMem2 = 2,
};

// Flags of a region (MapEntry::muFlags, Region).
enum : uint32_t
{
    kRegionFlagReportFailure = 0x1, // run the reports when an allocation fails
    kRegionFlagNoFree = 0x4,        // frees are ignored
    kRegionFlagMem1 = 0x8,          // the region lives in MEM1, else in MEM2
};

// Names the owner of an allocation. Usually a static object; the name is not
// stored.
class Token
{
public:
    constexpr Token(EDuration duration, const char* name, uint32_t category, uint32_t flags)
        : meDuration(duration), muCategory(category), muFlags(flags)
    {
        (void)name;
    }

    EDuration Duration() const { return meDuration; }
    uint32_t Category() const { return muCategory; }
    uint32_t Flags() const { return muFlags; }

private:
    EDuration meDuration;
    uint32_t muCategory;
    uint32_t muFlags;
};

extern Token DefaultToken;     // every allocation with a null token: {transient, scope default, no flags}
extern Token NewToken;         // class-level operator new (same value as DefaultToken)
extern Token ThreadStackToken; // "ThreadStack" {temporary, no category, no flags}
extern Token CoreToken;        // "Core" {transient, no category, no flags}: the core hooks

// Configuration of one fixed-size block pool of a region.
struct MemPoolEntry
{
    bool mbEnabled = false;
    uint32_t muBlockSize = 0; // bytes
    uint32_t muBlockCount = 0;
};

constexpr uint32_t kMaxPoolsPerRegion = 4;
constexpr uint32_t kMapEntryNameLength = 31;
constexpr uint32_t kMapEntryDescriptionLength = 129;

// Description of one region; a table of them is given to Memory::Init.
struct MapEntry
{
    uint32_t muSize = 0;      // bytes, the region's own bookkeeping included
    uint32_t muAlignment = 0; // default alignment of its allocations
    uint32_t muFlags = 0;     // kRegionFlag...
    char macName[kMapEntryNameLength] = {};
    char macDescription[kMapEntryDescriptionLength] = {};
    Region* mpRegion = nullptr; // filled in by Memory::Init
    MemPoolEntry maPools[kMaxPoolsPerRegion] = {};
};

// Filled by the region-select callback: the region, or null for none.
struct RegionSelection
{
    Region* mpRegion = nullptr;
    bool mbFromTop = false;
};

// Runs inside the allocation lock; must not allocate.
using SelectRegionCallback = void (*)(Token& token, RegionSelection& selection);

struct InitStruct
{
    MapEntry* mpMapEntries = nullptr;
    uint32_t muNumEntries = 0;
    SelectRegionCallback mpfSelectRegion = nullptr;
};

// Alignment that asks for the region's default.
constexpr uint32_t kDefaultAlignment = 0xFFFFFFFFu;

// At least 4, and what the host needs for T: objects that hold 64-bit pointers
// must not sit on a 4-byte boundary.
template <typename T>
constexpr uint32_t ObjectAlignment()
{
    return alignof(T) > 4 ? uint32_t(alignof(T)) : 4u;
}

// Builds a StandardRegion for every entry, in table order, inside its arena,
// and stores the region in the entry. Runs once, before any other thread
// allocates. The table must outlive the memory system.
void Init(InitStruct& init);
bool IsInitialised();

// Returns null when the selected region has no room or no region is selected.
// A null token allocates as DefaultToken.
void* Malloc(unsigned long size, Token* token, uint32_t alignment = kDefaultAlignment);
// Allocates size bytes from the bottom of the region the token selects, copies
// the old contents and frees the old block through the region that holds it.
// Null on failure, and the old block is then untouched.
void* Realloc(void* block, unsigned long size, Token* token, uint32_t alignment = kDefaultAlignment);
// Null, and memory that belongs to no region (from before Init), are ignored.
void Free(void* block);
// Allocates from the given region as Malloc does once the callback chose it.
void* AllocInRegion(Region& region, unsigned long size, Token* token, uint32_t alignment, bool fromTop);

// Per frame; the volatile memory needs nothing on this platform.
void Update();

// Malloc and Realloc calls made by the calling thread since it started, failed
// ones included. Per-frame figures come from the difference of two readings.
uint64_t GetAllocationCount();

// Free bytes of an arena (MEM1 for kArenaMem1, MEM2 for 0 and 2); 0 otherwise.
uint32_t GetMaxHeapSize(EHardwareMemoryArena arena);

// Makes sure the operating-system heap exists (taken from the bottom of MEM1).
void InitDefaultOsHeap();

// The lock of every allocation. Region::FreeAll takes it itself.
AllocationLock& GetSemaphore();

} // namespace Memory

// A plain memory copy.
void FastMemCopy(void* destination, const void* source, unsigned long size);

} // namespace Qorv

// Gives a class a token-based operator new and delete:
//
//     class Foo
//     {
//     public:
//         QORV_TOKEN_NEW(&Qorv::Memory::NewToken)
//     };
//     Foo* a = new Foo;          // from the class token, 16-byte aligned
//     Foo* b = new (token) Foo;  // from the given token
//     delete a;                  // Memory::Free
//
// The operators are noexcept, so a failed allocation gives null and runs no
// constructor.
#define QORV_TOKEN_NEW(classToken)                                                                                     \
    static void* operator new(std::size_t size) noexcept                                                               \
    {                                                                                                                  \
        return ::Qorv::Memory::Malloc(size, classToken, 16);                                                           \
    }                                                                                                                  \
    static void* operator new[](std::size_t size) noexcept                                                             \
    {                                                                                                                  \
        return ::Qorv::Memory::Malloc(size, classToken, 16);                                                           \
    }                                                                                                                  \
    static void* operator new(std::size_t size, ::Qorv::Memory::Token* token) noexcept                                 \
    {                                                                                                                  \
        return ::Qorv::Memory::Malloc(size, token, 16);                                                                \
    }                                                                                                                  \
    static void* operator new[](std::size_t size, ::Qorv::Memory::Token* token) noexcept                               \
    {                                                                                                                  \
        return ::Qorv::Memory::Malloc(size, token, 16);                                                                \
    }                                                                                                                  \
    static void* operator new(std::size_t, void* where) noexcept                                                       \
    {                                                                                                                  \
        return where;                                                                                                  \
    }                                                                                                                  \
    static void operator delete(void* block)                                                                           \
    {                                                                                                                  \
        ::Qorv::Memory::Free(block);                                                                                   \
    }                                                                                                                  \
    static void operator delete[](void* block)                                                                         \
    {                                                                                                                  \
        ::Qorv::Memory::Free(block);                                                                                   \
    }                                                                                                                  \
    static void operator delete(void* block, ::Qorv::Memory::Token*)                                                   \
    {                                                                                                                  \
        ::Qorv::Memory::Free(block);                                                                                   \
    }                                                                                                                  \
    static void operator delete[](void* block, ::Qorv::Memory::Token*)                                                 \
    {                                                                                                                  \
        ::Qorv::Memory::Free(block);                                                                                   \
    }                                                                                                                  \
    static void operator delete(void*, void*)                                                                          \
    {}
