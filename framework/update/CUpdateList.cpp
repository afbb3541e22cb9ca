/*
 * Calls a chosen plain function on the enabled slots of an object table, with the enabled bits
 * packed into 32-bit words. The slot constructor and Init both build the tables through _allocate,
 * which sets the counts last, and DeInit returns the list to empty. Slot and function numbers are
 * tested against those counts, so an empty list ignores calls instead of touching null tables.
 */
#include "framework/update/CUpdateList.h"

#include "engine/core/memory/Memory.h"
#include "platform/Log.h"

#include <cstring>

namespace {

constexpr unsigned int kBitsPerWord = 32;

// Rounds up: 32 slots need one word, 33 need two.
unsigned int wordsFor(unsigned int slots)
{
    return (slots + kBitsPerWord - 1) / kBitsPerWord;
}

void* allocateZeroed(unsigned long bytes)
{
    // Asks for at least one byte, so a table of zero entries still gets a block and null can be
    // read as failure.
    void* block = Qorv::Memory::Malloc(bytes ? bytes : 1, &Qorv::Memory::DefaultToken, alignof(void*));
    if (block)
        std::memset(block, 0, bytes);
    return block;
}

} // namespace

CUpdateList::CUpdateList(unsigned int slots, UpdateFunction* functions, unsigned int count)
{
    _allocate(slots, functions, count, true);
}

CUpdateList::~CUpdateList()
{
    DeInit();
}

bool CUpdateList::Init(void** objects, unsigned int slots, UpdateFunction* functions, unsigned int count)
{
    DeInit();
    if (!_allocate(slots, functions, count, false))
        return false;
    // The table stays the caller's: it needs at least slots entries and must outlive its use here.
    mpObjects = objects;
    return true;
}

bool CUpdateList::_allocate(unsigned int slots, UpdateFunction* functions, unsigned int count, bool ownObjects)
{
    mpFunctions = static_cast<UpdateFunction*>(allocateZeroed(sizeof(UpdateFunction) * count));
    mpEnabledBits = static_cast<uint32_t*>(allocateZeroed(sizeof(uint32_t) * wordsFor(slots)));
    mpObjects = ownObjects ? static_cast<void**>(allocateZeroed(sizeof(void*) * slots)) : nullptr;
    // Set before the failure check, because DeInit reads it to decide whether to free the object
    // table.
    mbOwnsObjects = ownObjects;
    if (!mpFunctions || !mpEnabledBits || (ownObjects && !mpObjects))
    {
        Qorv::Log::Error("CUpdateList", "no memory for %u slots and %u functions", slots, count);
        DeInit();
        return false;
    }
    for (unsigned int i = 0; i < count; ++i)
        mpFunctions[i] = functions ? functions[i] : nullptr;
    muSlots = slots;
    muFunctions = count;
    return true;
}

void CUpdateList::DeInit()
{
    Qorv::Memory::Free(mpFunctions);
    Qorv::Memory::Free(mpEnabledBits);
    // Only the table is freed; the objects it points to are left alone.
    if (mbOwnsObjects)
        Qorv::Memory::Free(mpObjects);
    mpFunctions = nullptr;
    mpEnabledBits = nullptr;
    mpObjects = nullptr;
    muSlots = 0;
    muFunctions = 0;
    mbOwnsObjects = true;
}

void CUpdateList::SetObject(unsigned int slot, void* object)
{
    if (slot < muSlots && mpObjects)
        mpObjects[slot] = object;
}

void* CUpdateList::GetObject(unsigned int slot) const
{
    return slot < muSlots && mpObjects ? mpObjects[slot] : nullptr;
}

void CUpdateList::EnableObject(unsigned int slot, bool enabled)
{
    if (slot >= muSlots)
        return;
    // Slot 37 is bit 5 of word 1.
    const uint32_t bit = 1u << (slot % kBitsPerWord);
    if (enabled)
        mpEnabledBits[slot / kBitsPerWord] |= bit;
    else
        mpEnabledBits[slot / kBitsPerWord] &= ~bit;
}

bool CUpdateList::IsObjectEnabled(unsigned int slot) const
{
    return slot < muSlots && (mpEnabledBits[slot / kBitsPerWord] & (1u << (slot % kBitsPerWord))) != 0;
}

void CUpdateList::UpdateAllEnabledObs(float dt, unsigned int function)
{
    if (function >= muFunctions || !mpFunctions[function] || !mpObjects)
        return;
    const UpdateFunction update = mpFunctions[function];
    for (unsigned int slot = 0; slot < muSlots; ++slot)
    {
        // The bit is read as the walk reaches each slot, so an update that disables a later slot
        // keeps it out of this same pass.
        if (IsObjectEnabled(slot) && mpObjects[slot])
            update(dt, mpObjects[slot]);
    }
}
