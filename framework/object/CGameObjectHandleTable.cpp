/*
 * Gives each game object a numbered slot in one table, allocated on the first Acquire. Acquire
 * uses up the never-used slots in rising order before it takes from the free list, a queue linked
 * by slot number through the slots themselves. Release checks the handle with Resolve first, so
 * releasing it twice cannot queue a slot twice.
 */
#include "framework/object/CGameObjectHandleTable.h"

#include "engine/core/memory/Memory.h"
#include "platform/Log.h"

namespace {

struct SSlot
{
    CGameObject* mpObject;
    uint16_t muGeneration;
    uint16_t muNextFree; // 0: none
};

Qorv::Memory::Token sHandleToken(Qorv::Memory::kPermanent, "Game Object Handles", Qorv::Memory::kCategoryNone, 0);

SSlot* spSlots = nullptr;
uint32_t suNeverUsed = 1; // slots from here up have never held an object
uint16_t suFreeHead = 0;  // oldest freed slot
uint16_t suFreeTail = 0;
bool sbFullReported = false;

uint32_t slotOf(uint32_t handle)
{
    return handle & 0xFFFFu;
}

uint16_t generationOf(uint32_t handle)
{
    return static_cast<uint16_t>(handle >> 16);
}

} // namespace

uint32_t CGameObjectHandleTable::suLive = 0;

bool CGameObjectHandleTable::_ensureTable()
{
    if (spSlots)
        return true;
    spSlots = static_cast<SSlot*>(Qorv::Memory::Malloc(sizeof(SSlot) * kSlots, &sHandleToken, alignof(SSlot)));
    return spSlots != nullptr;
}

uint32_t CGameObjectHandleTable::Acquire(CGameObject* object)
{
    uint32_t slot = 0;
    if (_ensureTable())
    {
        if (suNeverUsed < kSlots)
        {
            slot = suNeverUsed++;
            spSlots[slot].muGeneration = 1;
        }
        else if (suFreeHead != 0)
        {
            slot = suFreeHead;
            suFreeHead = spSlots[slot].muNextFree;
            // The queue is now empty. With the old tail kept, the next Release would link behind a
            // slot in use and leave the head at 0, losing the freed slot.
            if (suFreeHead == 0)
                suFreeTail = 0;
        }
    }
    if (slot == 0)
    {
        if (!sbFullReported)
            Qorv::Log::Warning("CGameObjectHandleTable", "no free handle (%u objects live)", suLive);
        sbFullReported = true;
        return 0;
    }
    spSlots[slot].mpObject = object;
    spSlots[slot].muNextFree = 0;
    ++suLive;
    return (static_cast<uint32_t>(spSlots[slot].muGeneration) << 16) | slot;
}

void CGameObjectHandleTable::Release(uint32_t handle)
{
    if (!Resolve(handle))
        return;
    const uint32_t slot = slotOf(handle);
    SSlot& s = spSlots[slot];
    s.mpObject = nullptr;
    // Slot 5 at generation 1 had handle 0x00010005; its next object gets 0x00020005.
    s.muGeneration = static_cast<uint16_t>(s.muGeneration + 1);
    s.muNextFree = 0;
    if (suFreeTail != 0)
        spSlots[suFreeTail].muNextFree = static_cast<uint16_t>(slot);
    else
        suFreeHead = static_cast<uint16_t>(slot);
    suFreeTail = static_cast<uint16_t>(slot);
    --suLive;
    // A slot is free again, so the next exhaustion is logged anew.
    sbFullReported = false;
}

CGameObject* CGameObjectHandleTable::Resolve(uint32_t handle)
{
    const uint32_t slot = slotOf(handle);
    // Slots from suNeverUsed up have not been written, so this bound must hold before the slot is
    // read.
    if (!spSlots || slot == 0 || slot >= suNeverUsed)
        return nullptr;
    const SSlot& s = spSlots[slot];
    return s.mpObject && s.muGeneration == generationOf(handle) ? s.mpObject : nullptr;
}
