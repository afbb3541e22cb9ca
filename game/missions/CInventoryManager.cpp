/*
 * Stores the player's progress in fixed tables and bit masks inside one static object. Item counts
 * go through a spec that _slot turns into a table cell, or into null when it is out of range, so a
 * bad spec reads 0 and its writes are dropped; the other tables are guarded by range checks in
 * their own accessors. Unlock queries also consult an ini switch, which changes the answer but not
 * the stored bits. Raising an upgrade level can call out to a registered callback.
 */
#include "game/missions/CInventoryManager.h"

#include "engine/core/system/CallTrace.h"
#include "game/main/QexIni.h"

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

// The object is overwritten in place, so pointers from Instance() stay good while counts, unlocks,
// levels and the notify flag return to their defaults. The callbacks are copied out first because
// the fresh object's callback table is empty.
void CInventoryManager::Reset()
{
    SUpgradeCallback callbacks[kUpgradeables];
    for (unsigned int i = 0; i < kUpgradeables; ++i)
        callbacks[i] = maUpgradeCallbacks[i];
    *this = CInventoryManager();
    for (unsigned int i = 0; i < kUpgradeables; ++i)
        maUpgradeCallbacks[i] = callbacks[i];
}

// Examples: (0, 33, -1) names general item 33, as b is ignored for group 0; (1, 8, 11) names event
// 11 of designer type 2; (2, 3, 2) names datum 2 of mission set 3; an a of 200 reads as -56 and
// gives kNone. The table sizes are not checked here but later, in _slot.
CInventoryManager::InventoryItemSpec CInventoryManager::InventoryItemSpec::Create_InventoryItemSpec(int group, int a,
                                                                                                    int b)
{
    const int index = static_cast<signed char>(a);
    const int sub = static_cast<signed char>(b);
    InventoryItemSpec spec(kNone, 0);
    if (index < 0 || (group != 0 && sub < 0))
        return spec;
    switch (group)
    {
        case 0:
            spec.muSet = kGeneral;
            spec.muIndex = static_cast<unsigned int>(index);
            break;
        case 1:
            spec.muSet = kAIEvent;
            spec.muIndex = index == 8 ? 2u : static_cast<unsigned int>(index);
            spec.muSub = static_cast<unsigned int>(sub);
            break;
        case 2:
            spec.muSet = static_cast<unsigned int>(index);
            spec.muIndex = static_cast<unsigned int>(sub);
            break;
        default:
            break;
    }
    return spec;
}

// The two special set values are tested first; any other is taken as a mission set number, so
// kNone, far above the 8 sets, fails the bound and gives null. The item count methods rely on this
// check and have no other.
unsigned int* CInventoryManager::_slot(const InventoryItemSpec& spec)
{
    if (spec.muSet == InventoryItemSpec::kGeneral)
        return spec.muIndex < kGeneralItems ? &mauGeneral[spec.muIndex] : nullptr;
    if (spec.muSet == InventoryItemSpec::kAIEvent)
        return spec.muIndex < kDesignerTypes && spec.muSub < kAIEventTypes ? &mauAIEvents[spec.muIndex][spec.muSub]
                                                                           : nullptr;
    return spec.muSet < kMissionSets && spec.muIndex < kMissionData ? &mauMission[spec.muSet][spec.muIndex] : nullptr;
}

unsigned int CInventoryManager::GetItemCount(const InventoryItemSpec& spec) const
{
    // _slot is non-const because it hands out a writable cell; this caller only reads through it.
    const unsigned int* slot = const_cast<CInventoryManager*>(this)->_slot(spec);
    return slot ? *slot : 0;
}

void CInventoryManager::SetItemCount(const InventoryItemSpec& spec, unsigned int count)
{
    if (unsigned int* slot = _slot(spec))
        *slot = count;
}

// Keeps the best value: with 7 stored, 5 changes nothing and 9 replaces it.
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

// Shifting a 32-bit value by 32 or more is undefined, so the bound is tested before the shift;
// bitOf does the same.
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

// The debug ini switch that opens everything to the player, never to a save.
bool inventoryCheatUnlocksAll()
{
    return g_QexIniData.muCheatUnlockAll != 0;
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

bool CInventoryManager::IsUnlockableUnlocked(EUnlockable unlockable, bool strict) const
{
    // The range test keeps the switch from reporting an unlockable outside the table as open.
    if (!strict && inventoryCheatUnlocksAll() && unlockable < kUnlockableCount)
        return true;
    return bitOf(muUnlockedMask, unlockable);
}

bool CInventoryManager::IsUnlockableSelected(EUnlockable unlockable) const
{
    return bitOf(muSelectedMask, unlockable);
}

namespace {

// A valid map number is used in two ways: as a bit position it stays 1 to 4, leaving bit 0 of the
// map mask clear, while the per-map arrays are indexed with map - 1. Map 3 is therefore mask value
// 8 but array slot 2.
bool validMap(unsigned int map)
{
    return map >= 1 && map <= CInventoryManager::kMaps;
}

} // namespace

void CInventoryManager::SetMapUnlocked(unsigned int map, bool unlocked)
{
    if (validMap(map))
        muMapUnlockedMask = unlocked ? (muMapUnlockedMask | (1u << map)) : (muMapUnlockedMask & ~(1u << map));
}

bool CInventoryManager::IsSaucerUnlocked(bool strict) const
{
    return (!strict && inventoryCheatUnlocksAll()) || mbSaucerUnlocked;
}

bool CInventoryManager::IsMechUnlocked(bool strict) const
{
    return (!strict && inventoryCheatUnlocksAll()) || mbMechUnlocked;
}

bool CInventoryManager::IsMapUnlocked(unsigned int map, bool strict) const
{
    // An invalid map is refused before the switch is read, so it stays locked even while
    // everything else is opened.
    if (!validMap(map))
        return false;
    return (!strict && inventoryCheatUnlocksAll()) || (muMapUnlockedMask & (1u << map)) != 0;
}

// Bits are only added, so a repeated call changes nothing. Mission 5 of map 2 sets the value 32 in
// mauSideUnlocked[1].
void CInventoryManager::SetSideMissionUnlocked(unsigned int map, unsigned int mission)
{
    if (validMap(map) && mission < 32)
        mauSideUnlocked[map - 1] |= 1u << mission;
}

void CInventoryManager::SetSideMissionCompleted(unsigned int map, unsigned int mission)
{
    if (validMap(map) && mission < 32)
        mauSideCompleted[map - 1] |= 1u << mission;
}

unsigned int CInventoryManager::GetSideMissionsUnlocked(unsigned int map) const
{
    return validMap(map) ? mauSideUnlocked[map - 1] : 0;
}

unsigned int CInventoryManager::GetSideMissionsCompleted(unsigned int map) const
{
    return validMap(map) ? mauSideCompleted[map - 1] : 0;
}

unsigned int CInventoryManager::GetAIEventCount(unsigned int designerType, unsigned int event) const
{
    return designerType < kDesignerTypes && event < kAIEventTypes ? mauAIEvents[designerType][event] : 0;
}

void CInventoryManager::SetAIEventCount(unsigned int designerType, unsigned int event, unsigned int count)
{
    if (designerType < kDesignerTypes && event < kAIEventTypes)
        mauAIEvents[designerType][event] = count;
}

uint64_t CInventoryManager::GetEnergyCells(unsigned int map) const
{
    return validMap(map) ? maullEnergyCells[map - 1] : 0;
}

// Replaces the map's whole mask instead of adding to it, so the caller must pass the cells already
// collected as well.
void CInventoryManager::SetEnergyCells(unsigned int map, uint64_t mask)
{
    if (validMap(map))
        maullEnergyCells[map - 1] = mask;
}

void CInventoryManager::SetUpgradeableUnlocked(unsigned int upgradeable, bool unlocked)
{
    if (upgradeable < kUpgradeables)
        mabUpgradeables[upgradeable] = unlocked;
}

bool CInventoryManager::IsUpgradeableUnlocked(unsigned int upgradeable, bool strict) const
{
    if (upgradeable >= kUpgradeables)
        return false;
    return (!strict && inventoryCheatUnlocksAll()) || mabUpgradeables[upgradeable];
}

unsigned int CInventoryManager::GetUpgradeLevel(unsigned int upgradeable, unsigned short set) const
{
    return upgradeable < kUpgradeables && set < kUpgradeSets ? mauUpgradeLevels[upgradeable][set] : 0;
}

void CInventoryManager::SetUpgradeLevel(unsigned int upgradeable, unsigned short set, unsigned int level, bool notify)
{
    if (upgradeable >= kUpgradeables || set >= kUpgradeSets)
        return;
    // Compared before the store overwrites the old level. The callback runs after the store, so it
    // can read the new level back. Going from 1 to 3 runs it once, not once per level; setting 3
    // again does not run it.
    const bool gained = level > mauUpgradeLevels[upgradeable][set];
    mauUpgradeLevels[upgradeable][set] = level;
    const SUpgradeCallback& callback = maUpgradeCallbacks[upgradeable];
    if (gained && notify && callback.mpCallback)
        callback.mpCallback(static_cast<EUpgradeable>(upgradeable), set, callback.mpUser);
}

// The user pointer is stored and handed back untouched, so it must stay valid until the callback
// is unregistered or replaced.
void CInventoryManager::RegisterUpgradeCallback(EUpgradeable upgradeable, UpgradeCallback callback, void* user)
{
    if (upgradeable < kUpgradeables)
        maUpgradeCallbacks[upgradeable] = SUpgradeCallback{callback, user};
}

void CInventoryManager::UnregisterUpgradeCallback(EUpgradeable upgradeable)
{
    if (upgradeable < kUpgradeables)
        maUpgradeCallbacks[upgradeable] = SUpgradeCallback{};
}

void CInventoryManager::SetGuideHintUnlocked(unsigned int hint)
{
    // Hints run up to 53, so the shifted 1 must be 64 bits wide; a 32-bit one could not reach hint
    // 32 and above.
    if (hint < kGuideHints)
        mullGuideHints |= uint64_t{1} << hint;
}

void CInventoryManager::PostLoad()
{
    Qorv::CallTrace::Record("CInventoryManager::PostLoad");
}

void CInventoryManager::OnEnergyCellPickup(CPickupObject*)
{
    Qorv::CallTrace::Record("CInventoryManager::OnEnergyCellPickup");
}
