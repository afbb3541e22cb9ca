/*
 * Carves the two host arenas into regions once, then routes each allocation to a region and each
 * free back to the region that holds the block. Malloc and Realloc ask the region-select callback
 * for a region without the lock and then allocate under sLock; Free goes by address, trying the
 * calling thread's last region before it searches. Until Init sets sbInitialised, requests are met
 * from a small heap at the bottom of MEM1 whose blocks are never reclaimed.
 */
#include "engine/core/memory/Memory.h"

#include "engine/core/memory/AllocationLock.h"
#include "engine/core/memory/StandardRegion.h"
#include "platform/HostArena.h"
#include "platform/HostSanitizer.h"
#include "platform/Log.h"

#include <atomic>
#include <cstring>
#include <new>

namespace Qorv {
namespace Memory {

// The constexpr constructor with constant arguments initialises these tokens before any code runs,
// so static constructors elsewhere can already allocate with them.
Token DefaultToken(kTransient, "Default", kCategoryScopeDefault, 0);
Token NewToken(kTransient, "new", kCategoryScopeDefault, 0);
Token ThreadStackToken(kTemporary, "ThreadStack", kCategoryNone, 0);
Token CoreToken(kTransient, "Core", kCategoryNone, 0);

namespace {

constexpr uint32_t kMinAlignment = StandardRegion::kMinAlignment;
constexpr uint32_t kRegionHeaderLength = sizeof(StandardRegion);
constexpr uint32_t kOsHeapSize = 0x40000;
constexpr uint32_t kOsHeapAlignment = 32;
// Every operating-system heap block is preceded by this many bytes holding its
// size, so that a Realloc after Init can still copy it.
constexpr uint32_t kOsHeapPrefix = 32;

// A heap that only grows: pCursor moves up from pStart towards pEnd and never back. pStart stays
// null until EnsureOsHeap has found room.
struct OsHeap
{
    uint8_t* pStart;
    uint8_t* pCursor;
    uint8_t* pEnd;
};

AllocationLock sLock;
// Set last by Init, so that a thread that sees it sees the regions and the callback.
std::atomic<bool> sbInitialised{false};
InitStruct sInit;
SelectRegionCallback spfSelectRegion;
uint8_t* spMem1Block;
uint8_t* spMem2Block;
OsHeap sOsHeap;
// Per thread, so counting adds no traffic between cores.
thread_local uint64_t tuAllocationCount = 0;

uintptr_t AlignUp(uintptr_t value, uintptr_t alignment)
{
    // Division instead of a bit mask, so alignments that are not powers of two work too; zero is
    // not allowed. AlignUp(33, 32) is 64 / 32 * 32 = 64, and AlignUp(64, 32) stays 64.
    return (value + alignment - 1) / alignment * alignment;
}

class ScopedLock : public ScopedAllocationLock
{
public:
    ScopedLock() : ScopedAllocationLock(sLock) {}
};

bool IsReady()
{
    // Pairs with the release store at the end of Init: a thread that reads true also sees
    // everything Init wrote before it.
    return sbInitialised.load(std::memory_order_acquire);
}

// Call with the lock held. Later calls change nothing. When MEM1 has no more than kOsHeapSize
// bytes free the heap stays absent and OsHeapAlloc returns null.
void EnsureOsHeap()
{
    if (sOsHeap.pStart)
        return;
    uint8_t* low = Platform::GetArenaLo(Platform::kHostArenaMem1);
    uint8_t* high = Platform::GetArenaHi(Platform::kHostArenaMem1);
    if (uintptr_t(high - low) <= kOsHeapSize)
        return;
    // The start is rounded up and the end down, so both are multiples of 32 inside the space
    // taken: from low = 0x1010 the heap runs from 0x1020 to 0x41000, while the arena moves on to
    // 0x41010.
    uint8_t* start = reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(low), kOsHeapAlignment));
    uint8_t* end = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(low) + kOsHeapSize) / kOsHeapAlignment *
                                              kOsHeapAlignment);
    Platform::SetArenaLo(Platform::kHostArenaMem1, low + kOsHeapSize);
    sOsHeap = {start, start, end};
}

void* OsHeapAlloc(unsigned long size)
{
    const uintptr_t payload = reinterpret_cast<uintptr_t>(sOsHeap.pCursor) + kOsHeapPrefix;
    const uintptr_t left = sOsHeap.pEnd - sOsHeap.pCursor;
    // The test of left against the prefix comes first, because the unsigned subtraction after it
    // would otherwise wrap and let any size through.
    if (!sOsHeap.pStart || left < kOsHeapPrefix || size > left - kOsHeapPrefix)
        return nullptr;
    const unsigned long stored = size;
    std::memcpy(reinterpret_cast<void*>(payload - kOsHeapPrefix), &stored, sizeof(stored));
    // The cursor stays a multiple of 32, which aligns the next prefix and payload. On a fresh heap
    // a request of 40 bytes gets the payload at offset 32, ends at 72 and leaves the cursor at 96.
    sOsHeap.pCursor = reinterpret_cast<uint8_t*>(AlignUp(payload + size, kOsHeapAlignment));
    if (sOsHeap.pCursor > sOsHeap.pEnd)
        sOsHeap.pCursor = sOsHeap.pEnd;
    return reinterpret_cast<void*>(payload);
}

// Size of an operating-system heap block; 0 for memory that is not one.
unsigned long OsHeapBlockSize(const void* block)
{
    const uint8_t* p = static_cast<const uint8_t*>(block);
    // The lowest possible payload lies one prefix above the start. Inside the range the pointer
    // must be the start of a block, since the size is read from the bytes right before it.
    if (!sOsHeap.pStart || p < sOsHeap.pStart + kOsHeapPrefix || p >= sOsHeap.pCursor)
        return 0;
    unsigned long size;
    std::memcpy(&size, p - kOsHeapPrefix, sizeof(size));
    return size;
}

// Always moves to a new block and copies the smaller of the two sizes. When there is no room it
// returns null and the old block keeps its contents.
void* OsHeapRealloc(void* block, unsigned long size)
{
    void* moved = OsHeapAlloc(size);
    if (moved && block)
    {
        const unsigned long oldSize = OsHeapBlockSize(block);
        std::memcpy(moved, block, oldSize < size ? oldSize : size);
    }
    return moved;
}

// The token is taken by reference so that the caller goes on with DefaultToken when it passed
// null. Without a callback, or when the callback sets nothing, the region stays null and the
// allocation fails.
Region* SelectRegion(Token*& token, bool* fromTop)
{
    if (!token)
        token = &DefaultToken;
    RegionSelection selection;
    if (spfSelectRegion)
        spfSelectRegion(*token, selection);
    *fromTop = selection.mbFromTop;
    return selection.mpRegion;
}

void InitVolatileMemory()
{}

void UpdateVolatileMemory()
{}

// Takes the arena space for every region of the table; returns the start of
// each arena's block (MEM1 first) and the end of what was taken.
void ReserveArenas(const InitStruct& init, uint8_t* starts[2], uint8_t* limits[2])
{
    // 64 bits wide, so that the sum of many 32-bit sizes cannot wrap.
    uint64_t totals[2] = {0, 0};
    for (uint32_t i = 0; i < init.muNumEntries; ++i)
    {
        const MapEntry& entry = init.mpMapEntries[i];
        const uint32_t alignment = entry.muAlignment < kMinAlignment ? kMinAlignment : entry.muAlignment;
        const int arena = (entry.muFlags & kRegionFlagMem1) ? 0 : 1;
        // Reserves the size, a header's length and alignment - 1 bytes of padding. BuildRegions
        // pads by at most kMinAlignment - 1 and advances by size plus header, so it never uses
        // more than was counted here.
        totals[arena] += uint64_t(entry.muSize) + alignment + kRegionHeaderLength - 1;
    }
    const Platform::EHostArena arenas[2] = {Platform::kHostArenaMem1, Platform::kHostArenaMem2};
    for (int i = 0; i < 2; ++i)
    {
        uint8_t* low = Platform::GetArenaLo(arenas[i]);
        const uint64_t available = Platform::GetArenaHi(arenas[i]) - low;
        if (totals[i] > available)
        {
            Log::Warning("Memory", "Init: the %s regions need %llu bytes, the arena has %llu", i == 0 ? "MEM1" : "MEM2",
                         (unsigned long long)totals[i], (unsigned long long)available);
            // A short arena does not stop Init: the total is cut to what is there, and
            // BuildRegions leaves out entries that do not fit.
            totals[i] = available;
        }
        starts[i] = reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(low), kMinAlignment));
        limits[i] = low + totals[i];
        Platform::SetArenaLo(arenas[i], limits[i]);
    }
}

void BuildRegions(InitStruct& init, uint8_t* cursors[2], uint8_t* limits[2])
{
    for (uint32_t i = 0; i < init.muNumEntries; ++i)
    {
        MapEntry& entry = init.mpMapEntries[i];
        const int arena = (entry.muFlags & kRegionFlagMem1) ? 0 : 1;
        const uintptr_t cursor = reinterpret_cast<uintptr_t>(cursors[arena]);
        uint8_t* start = reinterpret_cast<uint8_t*>(AlignUp(cursor, kMinAlignment));
        // Cleared first, so that an entry left out below reads as having no region.
        entry.mpRegion = nullptr;
        if (entry.muSize < kRegionHeaderLength || uint64_t(limits[arena] - start) < entry.muSize)
        {
            Log::Warning("Memory", "Init: region \"%.30s\" of %u bytes does not fit; it is left out", entry.macName,
                         entry.muSize);
            // The cursor has not moved, so a smaller entry later in the table can still use this
            // space.
            continue;
        }
        // The region object sits at the start of the memory it manages. Free relies on this when
        // it tests a block against the region's own address.
        StandardRegion* region = new (start) StandardRegion();
        region->Init(entry.muSize, entry.muAlignment, entry.maPools, entry.muFlags, entry.macName,
                     entry.macDescription);
        Region::AddRegion(region);
        // Marks the region as a StandardRegion; AllocSelected and FreeIn cast on the strength of
        // this mark.
        region->SetBuiltByInit();
        entry.mpRegion = region;
        cursors[arena] = start + entry.muSize + kRegionHeaderLength;
    }
}

} // namespace

AllocationLock& GetSemaphore()
{
    return sLock;
}

void Init(InitStruct& init)
{
    // Held for the whole of Init, so an early Malloc on another thread is either served completely
    // before it or finds the regions ready after it.
    ScopedLock lock;
    if (IsReady())
    {
        Log::Warning("Memory", "Init: called again; the regions stay as they are");
        return;
    }
    sInit = init;
    sLock.EnableBias();
    // Must come before ReserveArenas, which reads the arena's low end: the regions then start
    // above this heap.
    EnsureOsHeap();
    uint8_t* starts[2];
    uint8_t* limits[2];
    ReserveArenas(init, starts, limits);
    spMem1Block = starts[0];
    spMem2Block = starts[1];
    if (init.muNumEntries != 0)
        BuildRegions(init, starts, limits);
    spfSelectRegion = init.mpfSelectRegion;
    InitVolatileMemory();
    sbInitialised.store(true, std::memory_order_release);
}

bool IsInitialised()
{
    return IsReady();
}

namespace {

// Tests the flag again under the lock, because Init may have finished since the caller looked. The
// result served = false sends the caller on to the regions; a null with served = true means that
// the early heap is full.
__attribute__((noinline)) void* MallocBeforeInit(unsigned long size, bool* served)
{
    ScopedLock lock;
    *served = !IsReady();
    if (!*served)
        return nullptr;
    EnsureOsHeap();
    return OsHeapAlloc(size);
}

__attribute__((noinline)) void* AllocInOtherRegion(Region& region, unsigned long size, Token* token, uint32_t alignment,
                                                   bool fromTop)
{
    ScopedLock lock;
    return region.Alloc(size, token, alignment, fromTop);
}

// A pool's next block is taken inline; the pool and, when it is empty, the
// heap are tried under one hold of the lock, as one operation.
__attribute__((always_inline)) inline void* AllocSelected(Region* region, unsigned long size, Token* token,
                                                          uint32_t alignment, bool fromTop)
{
    if (__builtin_expect(!region, 0))
        return nullptr;
    if (__builtin_expect(!region->IsBuiltByInit(), 0))
        return AllocInOtherRegion(*region, size, token, alignment, fromTop);
    // Valid because IsBuiltByInit was tested above.
    StandardRegion* standard = static_cast<StandardRegion*>(region);
    ScopedLock lock;
    void* block;
    // A true result settles the request, whatever block holds; false leaves it to the heap.
    if (standard->AllocFromPool(size, &block))
        return block;
    return standard->AllocFromHeap(size, alignment, fromTop);
}

// The region the calling thread freed into last: most frees go to it.
thread_local Region* tpLastFreed = nullptr;

__attribute__((always_inline)) inline void FreeIn(Region& region, void* block)
{
    // Only the region's flags are read here, so a free that is to be ignored costs no lock.
    if (region.GetFlags() & kRegionFlagNoFree)
        return;
    ScopedLock lock;
    // Other regions go through Region::Free. In a region from Init the pools are asked first, and
    // a block they do not claim goes to the heap.
    if (!region.IsBuiltByInit())
        region.Free(block);
    else if (!static_cast<StandardRegion&>(region).FreeToPool(block))
        static_cast<StandardRegion&>(region).FreeToHeap(block);
}

__attribute__((noinline)) void FreeFindingRegion(void* block)
{
    // Memory from before Init belongs to no region and is never given back.
    Region* region = Region::FindRegionFromMem(block);
    if (!region)
        return;
    // Remembered so that this thread's next free can skip the search.
    tpLastFreed = region;
    FreeIn(*region, block);
}

} // namespace

void* Malloc(unsigned long size, Token* token, uint32_t alignment)
{
    ++tuAllocationCount;
    if (__builtin_expect(!IsReady(), 0))
    {
        bool served = false;
        void* block = MallocBeforeInit(size, &served);
        if (served)
            return block;
    }
    // The callback runs before the lock is taken: it only reads the game's scope.
    bool fromTop = false;
    Region* region = SelectRegion(token, &fromTop);
    // Also reached when Init completed between the first test and the lock in MallocBeforeInit.
    return AllocSelected(region, size, token, alignment, fromTop);
}

void* Realloc(void* block, unsigned long size, Token* token, uint32_t alignment)
{
    ++tuAllocationCount;
    if (!IsReady())
    {
        ScopedLock lock;
        // The second test, under the lock, catches an Init that finished while this thread waited.
        // The lock ends with this block, so the callback below runs without it.
        if (!IsReady())
        {
            EnsureOsHeap();
            return OsHeapRealloc(block, size);
        }
    }
    bool fromTop = false;
    Region* region = SelectRegion(token, &fromTop);
    if (!region)
        return nullptr;
    // Null for a block from the early heap, which then takes the copying path below.
    Region* holder = block ? Region::FindRegionFromMem(block) : nullptr;
    ScopedLock lock;
    // With no block, or one already in the selected region, the region can do the whole job
    // itself.
    if (!block || holder == region)
        return region->Realloc(block, size, token, alignment);
    // A new block from the bottom, the contents copied, the old block freed
    // through the region that holds it (the scope region may have changed, or
    // the block predates Init).
    void* moved = region->Alloc(size, token, alignment, false);
    if (!moved)
        return nullptr;
    // An early block has its size in its prefix; any other block without a region counts as 0
    // bytes, so nothing is copied from it.
    const unsigned long oldSize = holder ? holder->GetAllocationSize(block) : OsHeapBlockSize(block);
    Platform::UnpoisonMemory(block, oldSize); // the slack past the requested size is marked
    // The smaller size bounds the copy: going from 100 to 64 bytes copies 64, from 64 to 100 also
    // 64.
    std::memcpy(moved, block, oldSize < size ? oldSize : size);
    if (holder && !(holder->GetFlags() & kRegionFlagNoFree))
        holder->Free(block);
    return moved;
}

// Skips the callback and the test for Init, and does not add to the thread's allocation count.
void* AllocInRegion(Region& region, unsigned long size, Token* token, uint32_t alignment, bool fromTop)
{
    return AllocSelected(&region, size, token ? token : &DefaultToken, alignment, fromTop);
}

void Free(void* block)
{
    if (!block)
        return;
    Region* region = tpLastFreed;
    // One unsigned comparison checks both ends: a block below the region wraps to a huge
    // difference. For a region at 0x1000 of size 0x100, block 0x1080 gives 0x80 and passes, while
    // 0x0FF0 fails.
    if (!region || uintptr_t(block) - uintptr_t(region) >= region->GetSize())
        return FreeFindingRegion(block);
    FreeIn(*region, block);
}

uint64_t GetAllocationCount()
{
    return tuAllocationCount;
}

void Update()
{
    UpdateVolatileMemory();
}

uint32_t GetMaxHeapSize(EHardwareMemoryArena arena)
{
    Platform::EHostArena hostArena;
    if (arena == kArenaMem1)
        hostArena = Platform::kHostArenaMem1;
    else if (arena == kArenaDefault || arena == kArenaMem2)
        hostArena = Platform::kHostArenaMem2;
    else
        return 0;
    const uint64_t free = Platform::GetArenaHi(hostArena) - Platform::GetArenaLo(hostArena);
    // Held at the 32-bit maximum instead of wrapping: 5 GiB free gives 0xFFFFFFFF, not 1 GiB.
    return free > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(free);
}

void InitDefaultOsHeap()
{
    ScopedLock lock;
    EnsureOsHeap();
}

} // namespace Memory

// The two ranges must not overlap, as for memcpy.
void FastMemCopy(void* destination, const void* source, unsigned long size)
{
    std::memcpy(destination, source, size);
}

} // namespace Qorv
