#pragma once
// A class-wide update list for one class T: a fixed number of slots, each
// holding one T that the class's UpdateObjects calls T::Update(dt) on while its
// slot is taken. An object claims a free slot and frees it again; the slot mask
// records which slots are taken. Main thread only.
#include "engine/core/memory/Memory.h"
#include "framework/update/CUpdateList.h"
#include "platform/Log.h"

#include <cstdint>
#include <cstring>
#include <new>

template <class T>
class TUpdateListClient
{
public:
    // Creates the list of slots slots; false when no memory was left. A second call
    // replaces the list (every object loses its slot first).
    static bool UpdateListInit(unsigned int slots);
    static void UpdateListShutdown();
    // Runs the list's one pass over the taken slots, in slot order.
    static void UpdateObjects(float dt)
    {
        if (spList)
            spList->UpdateAllEnabledObs(dt, 0);
    }
    static const CUpdateList* GetUpdateList() { return spList; }
    static unsigned int GetTakenSlotCount();

    int GetUpdateListSlot() const { return miSlot; }

protected:
    TUpdateListClient() = default;
    ~TUpdateListClient() { _freeUpdateSlot(); }
    TUpdateListClient(const TUpdateListClient&) = delete;
    TUpdateListClient& operator=(const TUpdateListClient&) = delete;

    // Takes the first free slot for object (this client); false, and logged, when
    // there is no list or every slot is taken. True when it holds a slot already.
    bool _claimUpdateSlot(T* object);
    void _freeUpdateSlot();

private:
    static void _updateObject(float dt, void* object) { static_cast<T*>(object)->Update(dt); }
    static bool _isTaken(unsigned int slot) { return (spSlotMask[slot / 32] & (1u << (slot % 32))) != 0; }

    int miSlot = -1;

    inline static CUpdateList* spList = nullptr;
    inline static uint32_t* spSlotMask = nullptr;
    inline static T** spOwners = nullptr; // the client of each taken slot
};

template <class T>
bool TUpdateListClient<T>::UpdateListInit(unsigned int slots)
{
    UpdateListShutdown();
    const unsigned int words = (slots + 31) / 32;
    void* list = Qorv::Memory::Malloc(sizeof(CUpdateList), &Qorv::Memory::DefaultToken, alignof(CUpdateList));
    void* mask = Qorv::Memory::Malloc(sizeof(uint32_t) * (words ? words : 1), &Qorv::Memory::DefaultToken);
    void* owners = Qorv::Memory::Malloc(sizeof(T*) * (slots ? slots : 1), &Qorv::Memory::DefaultToken);
    CUpdateList::UpdateFunction functions[1] = {&_updateObject};
    CUpdateList* made = list ? new (list) CUpdateList(slots, functions, 1) : nullptr;
    if (!made || !mask || !owners || made->GetSlotCount() != slots)
    {
        Qorv::Log::Error("Update list", "no memory for %u slots", slots);
        if (made)
            made->~CUpdateList();
        Qorv::Memory::Free(list);
        Qorv::Memory::Free(mask);
        Qorv::Memory::Free(owners);
        return false;
    }
    std::memset(mask, 0, sizeof(uint32_t) * (words ? words : 1));
    std::memset(owners, 0, sizeof(T*) * (slots ? slots : 1));
    spList = made;
    spSlotMask = static_cast<uint32_t*>(mask);
    spOwners = static_cast<T**>(owners);
    return true;
}

template <class T>
void TUpdateListClient<T>::UpdateListShutdown()
{
    if (!spList)
        return;
    for (unsigned int slot = 0; slot < spList->GetSlotCount(); ++slot)
    {
        if (_isTaken(slot))
            static_cast<TUpdateListClient<T>*>(spOwners[slot])->miSlot = -1;
    }
    spList->~CUpdateList();
    Qorv::Memory::Free(spList);
    Qorv::Memory::Free(spSlotMask);
    Qorv::Memory::Free(spOwners);
    spList = nullptr;
    spSlotMask = nullptr;
    spOwners = nullptr;
}

template <class T>
unsigned int TUpdateListClient<T>::GetTakenSlotCount()
{
    unsigned int count = 0;
    for (unsigned int slot = 0; spList && slot < spList->GetSlotCount(); ++slot)
        count += _isTaken(slot) ? 1 : 0;
    return count;
}

template <class T>
bool TUpdateListClient<T>::_claimUpdateSlot(T* object)
{
    if (miSlot >= 0)
        return true;
    if (!spList)
        return false;
    for (unsigned int slot = 0; slot < spList->GetSlotCount(); ++slot)
    {
        if (_isTaken(slot))
            continue;
        spSlotMask[slot / 32] |= 1u << (slot % 32);
        spOwners[slot] = object;
        spList->SetObject(slot, object);
        spList->EnableObject(slot, true);
        miSlot = static_cast<int>(slot);
        return true;
    }
    Qorv::Log::Warning("Update list", "all %u slots are taken", spList->GetSlotCount());
    return false;
}

template <class T>
void TUpdateListClient<T>::_freeUpdateSlot()
{
    if (miSlot < 0 || !spList)
    {
        miSlot = -1;
        return;
    }
    const unsigned int slot = static_cast<unsigned int>(miSlot);
    spSlotMask[slot / 32] &= ~(1u << (slot % 32));
    spOwners[slot] = nullptr;
    spList->EnableObject(slot, false);
    spList->SetObject(slot, nullptr);
    miSlot = -1;
}
