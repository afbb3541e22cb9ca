#pragma once
// The raster manager: up to a fixed number of texture dictionaries (32 at
// graphics start-up), each a list of rasters, named by handles 1..capacity
// (0 is none). Rasters are found by name across every dictionary.
#include "engine/core/containers/InlineList.h"
#include "engine/core/containers/ListNode.h"

#include <cstdint>

namespace Qorv {

class Raster;
class Status;

class RasterManager
{
public:
    // Failure details.
    enum EDetail : uint32_t
    {
        kDetailNoSlot = 0,
        kDetailBadHandle = 1,
        kDetailNotFound = 3,
        kDetailLinked = 4,
    };
    static constexpr uint32_t kNameCompareLength = 31;
    static constexpr uint32_t kDefaultCapacity = 32;

    static RasterManager* CreateInstance();
    static RasterManager* GetInstance(); // created on first use, with kDefaultCapacity slots
    // Frees every dictionary and the manager (tests and shutdown).
    static void DestroyInstance();

    // Allocates the slot tables; a second call keeps the first capacity.
    void Init(uint32_t capacity);
    uint32_t GetSlotCount() const { return muCapacity; }
    uint32_t GetDictionaryCount() const { return muUsedCount; }

    uint32_t AllocateDictionary(Status* status);
    void FreeDictionary(uint32_t handle, Status* status);
    void AddRaster(uint32_t handle, Raster* raster, Status* status);
    // The match in the highest-numbered slot; no reference for the caller.
    Raster* FindRaster(const char* name, Status* status);
    void AddRef(uint32_t handle);
    void RemoveRef(uint32_t handle, Status* status);
    uint32_t GetRefCount(uint32_t handle) const;
    uint32_t GetRasterCount(uint32_t handle) const;
    // Visits a dictionary's rasters from the front.
    template <class TVisit>
    void ForEachRaster(uint32_t handle, TVisit visit) const
    {
        if (!_valid(handle))
            return;
        for (ListNode* node = maSlots[handle - 1].mRasters.GetHead(); node; node = node->GetNext())
            visit(static_cast<Raster*>(node->GetData()));
    }

private:
    struct SSlot
    {
        InlineList mRasters;
        uint8_t muInUse;
    };

    RasterManager() = default;
    ~RasterManager();
    bool _valid(uint32_t handle) const { return handle != 0 && handle <= muCapacity && maSlots[handle - 1].muInUse; }

    static RasterManager* spInstance;
    uint8_t mbInitialised = 0;
    uint32_t muCapacity = 0;
    uint32_t muUsedCount = 0;
    SSlot* maSlots = nullptr;
    uint32_t* mauUsed = nullptr;
    uint32_t* mauFree = nullptr;
    uint16_t* mauRefCounts = nullptr;
};

} // namespace Qorv
