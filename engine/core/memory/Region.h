#pragma once
// A region: one contiguous block of memory with its own allocator, registered
// in the list of all regions so that a free can find it by address. Regions are
// built once by Memory::Init and never destroyed. The concrete allocator is
// StandardRegion.
#include <cstdint>

namespace Qorv {
namespace Memory {

class Token;
struct MemPoolEntry;

class Region
{
public:
    static constexpr uint32_t kNameLength = 32;         // 31 characters
    static constexpr uint32_t kDescriptionLength = 128; // 127 characters

    // Null when there is no room. The caller holds the allocation lock.
    virtual void* Alloc(unsigned long size, Token* token, unsigned int alignment, bool fromTop) = 0;
    // The block must belong to this region. Null on failure (block untouched).
    virtual void* Realloc(void* block, unsigned long size, Token* token, unsigned int alignment) = 0;
    virtual void Free(void* block) = 0;
    // Forgets every allocation. Takes the allocation lock itself.
    virtual void FreeAll() = 0;
    virtual bool HasAnyAllocations() const = 0;
    // Stores the settings; a null name or description gives an empty one.
    virtual void Init(unsigned int size, unsigned int alignment, MemPoolEntry* pools, unsigned int flags,
                      const char* name, const char* description);
    // Reports; silent in this system.
    virtual void PrintUsedBlocks() {}
    virtual void PrintFreeBlocks() {}
    virtual void PrintFragmentationReport() {}
    virtual void PrintUsedBlocksSummary() {}
    virtual void PrintPoolsSummary() {}
    // Usable bytes of a block of this region (a pool's block size for a pool
    // block).
    virtual unsigned long GetAllocationSize(const void* block) const = 0;

    // Appends the region to the list of all regions and gives it the next index.
    static void AddRegion(Region* region);
    // The first region whose range, from its own start to start + size, holds
    // the address; null when none does. Constant time: a table maps each
    // 64 KiB of the address space that regions cover to the region there.
    static Region* FindRegionFromMem(const void* address);
    static void PrintAllRegionSummary();
    static uint32_t GetNumRegions() { return suNumRegions; }

    uint32_t GetFlags() const { return muFlags; }
    uint32_t GetIndex() const { return muIndex; }
    uint32_t GetSize() const { return muSize; }
    uint32_t GetAlignment() const { return muAlignment; }
    const char* GetName() const { return macName; }
    const char* GetDescription() const { return macDescription; }
    Region* GetNext() const { return mpNext; } // in the list of all regions

    // Set by Memory::Init on the StandardRegions it builds, so that the
    // allocation paths call them directly.
    bool IsBuiltByInit() const { return mbBuiltByInit; }
    void SetBuiltByInit() { mbBuiltByInit = true; }

protected:
    Region() = default;
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    uint32_t muFlags = 0;
    uint32_t muIndex = 0;
    uint32_t muSize = 0;
    char macName[kNameLength] = {};
    char macDescription[kDescriptionLength] = {};
    uint32_t muAlignment = 0;
    Region* mpNext = nullptr;
    bool mbBuiltByInit = false;

private:
    static Region* spFirstRegion;
    static uint32_t suNumRegions;
};

} // namespace Memory
} // namespace Qorv
