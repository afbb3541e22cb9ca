/*
 * Hands out numbered dictionary slots and files rasters in them. Slots and reference counts are
 * indexed by handle - 1. mauUsed lists the live handles in order of allocation, while mauFree is a
 * stack whose free entries start at index muUsedCount, so that one counter steers both arrays. A
 * dictionary holds one reference on each raster in it, released by FreeDictionary, which RemoveRef
 * calls when a handle's own count reaches zero.
 */
#include "engine/gfx/texture/RasterManager.h"

#include "engine/core/containers/ListNode.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/texture/ColorMap.h"
#include "engine/gfx/texture/Raster.h"

#include <new>
#include <strings.h>

namespace Qorv {

RasterManager* RasterManager::spInstance = nullptr;

namespace {

// The manager and its slot tables outlive every level, whichever scope first asks for them.
Memory::Token gManagerToken(Memory::kPermanent, "RasterManager", Memory::kCategoryGraphics, 0);

} // namespace

RasterManager* RasterManager::CreateInstance()
{
    return GetInstance();
}

RasterManager* RasterManager::GetInstance()
{
    if (!spInstance)
    {
        // If memory runs out the pointer stays null and the next call tries again.
        void* raw = Memory::Malloc(sizeof(RasterManager), &gManagerToken, alignof(RasterManager));
        spInstance = raw ? new (raw) RasterManager() : nullptr;
        // Graphics start-up sizes it the same; code that runs without it still finds slots.
        if (spInstance)
            spInstance->Init(kDefaultCapacity);
    }
    return spInstance;
}

void RasterManager::DestroyInstance()
{
    if (!spInstance)
        return;
    spInstance->~RasterManager();
    Memory::Free(spInstance);
    spInstance = nullptr;
}

RasterManager::~RasterManager()
{
    // The lists are emptied before the slots that hold them are destroyed. Dictionaries go
    // whatever their reference counts, and each pass lowers muUsedCount.
    while (muUsedCount > 0)
        FreeDictionary(mauUsed[muUsedCount - 1], nullptr);
    for (uint32_t i = 0; maSlots && i < muCapacity; ++i)
        maSlots[i].~SSlot();
    Memory::Free(maSlots);
    Memory::Free(mauUsed);
    Memory::Free(mauFree);
    Memory::Free(mauRefCounts);
}

void RasterManager::Init(uint32_t capacity)
{
    if (mbInitialised)
        return;
    void* slots = Memory::Malloc(sizeof(SSlot) * capacity, &gManagerToken, alignof(SSlot));
    mauUsed = static_cast<uint32_t*>(Memory::Malloc(sizeof(uint32_t) * capacity, &gManagerToken, 4));
    mauFree = static_cast<uint32_t*>(Memory::Malloc(sizeof(uint32_t) * capacity, &gManagerToken, 4));
    mauRefCounts = static_cast<uint16_t*>(Memory::Malloc(sizeof(uint16_t) * capacity, &gManagerToken, 2));
    // All four tables or none: after a failure the capacity stays 0, so AllocateDictionary reports
    // no slot, and a later Init may try again.
    if (!slots || !mauUsed || !mauFree || !mauRefCounts)
    {
        Memory::Free(slots);
        Memory::Free(mauUsed);
        Memory::Free(mauFree);
        Memory::Free(mauRefCounts);
        mauUsed = mauFree = nullptr;
        mauRefCounts = nullptr;
        return;
    }
    maSlots = static_cast<SSlot*>(slots);
    for (uint32_t i = 0; i < capacity; ++i)
    {
        new (&maSlots[i]) SSlot();
        maSlots[i].muInUse = 0;
        mauFree[i] = i + 1;
        mauUsed[i] = 0;
        mauRefCounts[i] = 0;
    }
    muCapacity = capacity;
    muUsedCount = 0;
    mbInitialised = 1;
}

uint32_t RasterManager::AllocateDictionary(Status* status)
{
    if (muUsedCount >= muCapacity)
    {
        Status(Status::kFailure, kDetailNoSlot).CopyTo(status);
        return 0;
    }
    // With handles 1, 2 and 3 live, freeing 2 leaves mauUsed as 1, 3 and writes 2 to mauFree[2];
    // the next allocation reads that entry and returns 2 again.
    const uint32_t handle = mauFree[muUsedCount];
    maSlots[handle - 1].muInUse = 1;
    mauUsed[muUsedCount++] = handle;
    // The count starts at 1 for the caller, so a single RemoveRef with no AddRef frees the
    // dictionary.
    mauRefCounts[handle - 1] = 1;
    Status(Status::kSuccess, 0).CopyTo(status);
    return handle;
}

void RasterManager::FreeDictionary(uint32_t handle, Status* status)
{
    if (!_valid(handle))
    {
        Status(Status::kFailure, kDetailBadHandle).CopyTo(status);
        return;
    }
    for (uint32_t i = 0; i < muUsedCount; ++i)
    {
        if (mauUsed[i] != handle)
            continue;
        for (uint32_t j = i + 1; j < muUsedCount; ++j)
            mauUsed[j - 1] = mauUsed[j];
        break;
    }
    SSlot& slot = maSlots[handle - 1];
    // PopBack takes the node off the list before the reference goes, as the link lives inside the
    // raster and would be freed with it.
    while (ListNode* node = slot.mRasters.PopBack())
        static_cast<Raster*>(node->GetData())->RemoveRef();
    // Lowered first, so that the index is that of the entry the next allocation will read.
    --muUsedCount;
    mauFree[muUsedCount] = handle;
    slot.muInUse = 0;
    mauRefCounts[handle - 1] = 0;
    Status(Status::kSuccess, 0).CopyTo(status);
}

void RasterManager::AddRaster(uint32_t handle, Raster* raster, Status* status)
{
    if (!_valid(handle) || !raster)
    {
        Status(Status::kFailure, kDetailBadHandle).CopyTo(status);
        return;
    }
    ListNode& link = raster->GetDictionaryLink();
    if (link.GetNext() || link.GetPrev())
    {
        Status(Status::kFailure, kDetailLinked).CopyTo(status);
        return;
    }
    // The sole raster of a dictionary has null links too: refuse it by membership.
    for (uint32_t i = 0; i < muCapacity; ++i)
    {
        if (maSlots[i].muInUse && maSlots[i].mRasters.GetHead() == &link)
        {
            Status(Status::kFailure, kDetailLinked).CopyTo(status);
            return;
        }
    }
    maSlots[handle - 1].mRasters.PushBack(&link);
    raster->AddRef();
    const ColorMap* palette = raster->GetColorMap();
    // The companion is looked up by a name made from this raster's, and only now: an I8 raster
    // filed later is not picked up, so it has to be added first.
    if (raster->GetFormat() == ColorFormat::kR5G6B5SeparateAlpha ||
        (palette && palette->GetFormat() == ColorFormat::kR5G6B5SeparateAlpha))
    {
        char name[Raster::kNameSize];
        Raster::GenerateI8HashName(name, raster->GetName());
        raster->SetI8Companion(FindRaster(name, nullptr));
    }
    Status(Status::kSuccess, 0).CopyTo(status);
}

Raster* RasterManager::FindRaster(const char* name, Status* status)
{
    Raster* found = nullptr;
    for (uint32_t i = 0; name && i < muCapacity; ++i)
    {
        if (!maSlots[i].muInUse)
            continue;
        for (ListNode* node = maSlots[i].mRasters.GetHead(); node; node = node->GetNext())
        {
            auto* raster = static_cast<Raster*>(node->GetData());
            if (strncasecmp(raster->GetName(), name, kNameCompareLength) == 0)
            {
                // The break leaves this slot's list only, so a match in a later slot replaces this
                // one; within a slot the first match stands.
                found = raster;
                break;
            }
        }
    }
    Status(found ? Status::kSuccess : Status::kFailure, found ? 0u : uint32_t(kDetailNotFound)).CopyTo(status);
    return found;
}

void RasterManager::AddRef(uint32_t handle)
{
    if (handle != 0 && handle <= muCapacity)
        ++mauRefCounts[handle - 1];
}

void RasterManager::RemoveRef(uint32_t handle, Status* status)
{
    if (handle == 0 || handle > muCapacity || mauRefCounts[handle - 1] == 0)
    {
        Status(Status::kFailure, kDetailNotFound).CopyTo(status);
        return;
    }
    // FreeDictionary checks the in-use mark and not the count, so it still accepts the handle at
    // 0.
    if (--mauRefCounts[handle - 1] == 0)
    {
        FreeDictionary(handle, status);
        return;
    }
    Status(Status::kSuccess, 0).CopyTo(status);
}

uint32_t RasterManager::GetRefCount(uint32_t handle) const
{
    return handle != 0 && handle <= muCapacity ? mauRefCounts[handle - 1] : 0;
}

uint32_t RasterManager::GetRasterCount(uint32_t handle) const
{
    // A result of 0 stands for an empty dictionary and a bad handle alike.
    return _valid(handle) ? maSlots[handle - 1].mRasters.GetCount() : 0;
}

} // namespace Qorv
