#include "game/missions/CInventoryManager.h"

#include "engine/core/system/CallTrace.h"

CInventoryManager CInventoryManager::sInstance;

void CInventoryManager::Init()
{
    Qorv::CallTrace::Record("CInventoryManager::Init");
}

void CInventoryManager::PreLoadStream()
{
    Qorv::CallTrace::Record("CInventoryManager::PreLoadStream");
}

void CInventoryManager::PostLevelLoad()
{
    Qorv::CallTrace::Record("CInventoryManager::PostLevelLoad");
}

void CInventoryManager::FlushLevel()
{
    Qorv::CallTrace::Record("CInventoryManager::FlushLevel");
}

void CInventoryManager::Reset()
{
    *this = CInventoryManager();
}

unsigned int* CInventoryManager::_slot(const InventoryItemSpec& spec)
{
    if (spec.muSet == InventoryItemSpec::kGeneral)
        return spec.muIndex < kGeneralItems ? &mauGeneral[spec.muIndex] : nullptr;
    return spec.muSet < kMissionSets && spec.muIndex < kMissionData ? &mauMission[spec.muSet][spec.muIndex] : nullptr;
}

unsigned int CInventoryManager::GetItemCount(const InventoryItemSpec& spec) const
{
    const unsigned int* slot = const_cast<CInventoryManager*>(this)->_slot(spec);
    return slot ? *slot : 0;
}

void CInventoryManager::SetItemCount(const InventoryItemSpec& spec, unsigned int count)
{
    if (unsigned int* slot = _slot(spec))
        *slot = count;
}

void CInventoryManager::SetItemCountIfGreater(const InventoryItemSpec& spec, unsigned int count)
{
    if (unsigned int* slot = _slot(spec))
        if (count > *slot)
            *slot = count;
}

void CInventoryManager::IncrementItemCount(const InventoryItemSpec& spec)
{
    AddToItemCount(spec, 1);
}

void CInventoryManager::AddToItemCount(const InventoryItemSpec& spec, unsigned int amount)
{
    if (unsigned int* slot = _slot(spec))
        *slot += amount;
}

namespace {

void setBit(unsigned int& mask, unsigned int bit, bool on)
{
    if (bit >= CInventoryManager::kUnlockableCount)
        return;
    mask = on ? (mask | (1u << bit)) : (mask & ~(1u << bit));
}

bool bitOf(unsigned int mask, unsigned int bit)
{
    return bit < CInventoryManager::kUnlockableCount && (mask & (1u << bit)) != 0;
}

} // namespace

void CInventoryManager::SetUnlockableUnlocked(EUnlockable unlockable, bool unlocked)
{
    Qorv::CallTrace::Record("CInventoryManager::SetUnlockableUnlocked", static_cast<int>(unlockable), unlocked);
    setBit(muUnlockedMask, unlockable, unlocked);
}

void CInventoryManager::SetUnlockableSelected(EUnlockable unlockable, bool selected)
{
    Qorv::CallTrace::Record("CInventoryManager::SetUnlockableSelected", static_cast<int>(unlockable), selected);
    setBit(muSelectedMask, unlockable, selected);
}

bool CInventoryManager::IsUnlockableUnlocked(EUnlockable unlockable) const
{
    return bitOf(muUnlockedMask, unlockable);
}

bool CInventoryManager::IsUnlockableSelected(EUnlockable unlockable) const
{
    return bitOf(muSelectedMask, unlockable);
}
