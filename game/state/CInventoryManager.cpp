/*
 * Keeps the player's progress as counters and unlock bits in a single shared instance, and turns
 * item keys into display text. Init resets the instance once, after which level loads work on the
 * state already there. Counter writes pass through SetItemCount, which finds the stored slot,
 * writes it and may start an upgrade check, while some items have no stored value and are worked
 * out from other counters on reading. Unlock queries combine stored bits with temporary overrides
 * and the unlock-all cheat, and their strict argument leaves those extras out. Energy cells are
 * registered per slot, and the slot number is also the bit that records a collected cell.
 */
#include "game/state/CInventoryManager.h"

#include "engine/core/system/CallTrace.h"
#include "engine/core/text/StringTableManager.h"
#include "game/state/QexIni.h"
#include "game/state/CMapID.h"
#include "game/state/CMissionReport.h"
#include "game/state/CMissionTotalsParamBlock.h"
#include "game/state/CPlayerManager.h"
#include "platform/Log.h"

#include <cstdio>

CInventoryManager CInventoryManager::sInstance;
bool CInventoryManager::sbInited = false;
CInventoryManager::UpgradeNoticeHook CInventoryManager::spUpgradeNoticeHook = nullptr;

namespace {

// These six bits share muMapsAndAvatars with the map bits, where map n sits at bit n. The avatar
// bits begin at 8, so map bits must stay below that. An avatar has one permanent bit and a
// temporary pair: whether an override is active, and the answer it gives.
constexpr unsigned int kSaucerUnlocked = 1u << 8;
constexpr unsigned int kSaucerTempActive = 1u << 9;
constexpr unsigned int kSaucerTempValue = 1u << 10;
constexpr unsigned int kGorboUnlocked = 1u << 12;
constexpr unsigned int kGorboTempActive = 1u << 13;
constexpr unsigned int kGorboTempValue = 1u << 14;

bool inventoryCheatUnlockAll()
{
    return g_QexIniData.muCheatUnlockAll != 0;
}

// Maps are numbered from 1, so arrays that hold one entry per map are indexed with map - 1. Map 0
// is rejected here, before that subtraction could wrap to a huge unsigned index.
bool inventoryValidMap(unsigned int map)
{
    return map >= 1 && map <= CInventoryManager::kMaps;
}

// The shift is valid only for bit numbers below 32, and nothing is tested here: callers check
// their range first.
void inventorySetBit(unsigned int& mask, unsigned int bit, bool on)
{
    mask = on ? (mask | (1u << bit)) : (mask & ~(1u << bit));
}

// Bit (map - 1) x 6 + zone, or -1 outside the maps and zones.
int inventoryLandingZoneBit(unsigned int map, unsigned int zone)
{
    // Map 2, zone 3 gives (2 - 1) * 6 + 3 = 9, and map 4, zone 5 gives 23. Callers must test for
    // -1 before shifting, because a negative shift count is undefined.
    if (!inventoryValidMap(map) || zone >= CInventoryManager::kLandingZonesPerMap)
        return -1;
    return static_cast<int>((map - 1) * CInventoryManager::kLandingZonesPerMap + zone);
}

// Range check for the side mission setters. A mission number past the limit is logged, while an
// invalid map is refused silently; the getters make the same tests without logging.
bool inventorySideMissionInRange(unsigned int map, unsigned int n)
{
    if (!inventoryValidMap(map))
        return false;
    if (n >= CInventoryManager::kSideMissionsPerMap)
    {
        Qorv::Log::Warning("Inventory", "side mission %u of map %u is past the %u a map keeps", n, map,
                           CInventoryManager::kSideMissionsPerMap);
        return false;
    }
    return true;
}

// The result is never null: an uninitialised string table or a failed lookup gives a static empty
// string, so callers can use the pointer without a test.
const char16_t* inventoryText(const char* key)
{
    static const char16_t sEmpty[1] = {0};
    if (!Qorv::StringTableManager::IsInitialised())
        return sEmpty;
    const unsigned short* text = Qorv::StringTableManager::Instance()->Lookup(key);
    return text ? reinterpret_cast<const char16_t*>(text) : sEmpty;
}

const char16_t* inventoryEmptyText()
{
    static const char16_t sEmpty[1] = {0};
    return sEmpty;
}

} // namespace

// ---- Life cycle ----

void CInventoryManager::Init()
{
    Qorv::CallTrace::Record("CInventoryManager::Init");
    if (sbInited)
        return;
    // A second Init returns above, so it cannot wipe progress that has already been made. Starting
    // over takes an explicit Reset.
    sbInited = true;
    sInstance.Reset();
}

void CInventoryManager::PreLoadStream()
{}

void CInventoryManager::PostLevelLoad()
{
    CInventoryManager& inventory = sInstance;
    if (inventory.mbRecalculatePending)
    {
        // The flag is dropped before the work, so one request leads to one recalculation. The
        // debug override comes afterwards and so acts on the recalculated levels, not the other
        // way round.
        inventory.mbRecalculatePending = false;
        inventory._recalculateUpgrades();
    }
    if (g_QexIniData.mbUpgradeOverrideUpgrades)
        inventory._debugOverrideUpgradeLevels();
}

void CInventoryManager::FlushLevel()
{
    Qorv::CallTrace::Record("CInventoryManager::FlushLevel");
    // Counters, unlock bits and collected-cell masks are left alone, since they have to outlast
    // the level.
    sInstance.mpMPUpgradeState = nullptr;
}

// Returns the progress to that of a new game. The masks are cleared first and the starting unlocks
// are granted afterwards, because the clearing would otherwise erase them.
void CInventoryManager::Reset()
{
    mbRecalculatePending = false;
    mbUpgradeEffectsAllowed = true;
    for (unsigned int& count : mauGeneral)
        count = 0;
    for (auto& row : mauAIEvents)
        for (unsigned int& count : row)
            count = 0;
    for (auto& row : mauMission)
        for (unsigned int& count : row)
            count = 0;
    _initUpgradeRequirements();
    for (uint64_t& cells : maullEnergyCells)
        cells = 0;
    for (CPickupObject*& cell : mapRegisteredCells)
        cell = nullptr;
    muUnlockablesUnlocked = 0;
    muUnlockablesSelected = 0;
    mullGuideHints = 0;
    // Clears the map bits together with the permanent and temporary avatar bits, so map 1 has to
    // be unlocked after this line.
    muMapsAndAvatars = 0;
    SetMapUnlocked(1, true);
    for (unsigned int map = 0; map < kMaps; ++map)
        mauSideUnlocked[map] = mauSideCompleted[map] = 0;
    // Temporary overrides go as well; one left active would hide the permanent bit from non-strict
    // queries.
    muLandingZones = muLandingZonesTemp = muLandingZonesTempValue = 0;
    const unsigned int alwaysUnlocked[] = {kUpgradeableZapper,    kUpgradeableZethShield, kUpgradeablePKBrainBattle,
                                           kUpgradeableUfoShield, kUpgradeableUfoCloak,   kUpgradeableGorboBattery};
    // These six upgradeables start out unlocked, so their names and descriptions are available
    // from the beginning.
    for (unsigned int u : alwaysUnlocked)
        SetUpgradeableUnlockState(u, true, false);
}

// ---- Keys ----

CInventoryManager::InventoryItemSpec CInventoryManager::InventoryItemSpec::Create_InventoryItemSpec(int group, int a,
                                                                                                    int b)
{
    // Both numbers are cut to their low byte before they become enum values, so 257 names the same
    // item as 1 and -1 becomes 255. The range is not checked here; _storedSlot does that when the
    // key is used.
    const unsigned int index = static_cast<unsigned int>(a) & 0xFF;
    const unsigned int sub = static_cast<unsigned int>(b) & 0xFF;
    switch (group)
    {
        case kGroupGeneral:
            return InventoryItemSpec(static_cast<EInventoryItemGeneral>(index));
        case kGroupAIEvent:
            return InventoryItemSpec(static_cast<EDesignerType>(index), static_cast<EAIEventType>(sub));
        case kGroupMissionData:
            return InventoryItemSpec(static_cast<EMissionSet>(index), static_cast<EMissionData>(sub));
        default:
            return InventoryItemSpec();
    }
}

// ---- Counters ----

bool CInventoryManager::_multiplayer()
{
    // With more than one player, SetItemCount drops its writes and IsUnlockableSelected answers
    // false, although the stored values stay as they were.
    return CPlayerManager::smiNumPlayers > 1;
}

// The one place where a key becomes an array element. Null means an unknown group or an index
// outside its table, so callers must test the result before using it.
unsigned int* CInventoryManager::_storedSlot(const InventoryItemSpec& spec)
{
    const int index = spec.GetIndex();
    const int sub = spec.GetSubIndex();
    switch (spec.GetGroup())
    {
        case kGroupGeneral:
            return index >= 0 && static_cast<unsigned int>(index) < kGeneralItems ? &mauGeneral[index] : nullptr;
        case kGroupAIEvent:
            if (index < 0 || sub < 0 || static_cast<unsigned int>(index) >= kDesignerTypes ||
                static_cast<unsigned int>(sub) >= kAIEventTypes)
                return nullptr;
            return &mauAIEvents[index][sub];
        case kGroupMissionData:
            if (index < 0 || sub < 0 || static_cast<unsigned int>(index) >= kMissionSets ||
                static_cast<unsigned int>(sub) >= kMissionData)
                return nullptr;
            return &mauMission[index][sub];
        default:
            return nullptr;
    }
}

unsigned int CInventoryManager::GetItemCount(const InventoryItemSpec& spec) const
{
    // Computed values are answered before the stored tables are consulted. The mission set is
    // checked here because _calcPercentageOfGameComplete indexes mauMission without a check of its
    // own.
    const int index = spec.GetIndex();
    if (spec.GetGroup() == kGroupMissionData && spec.GetSubIndex() == kMissionDataPercentComplete)
        return index >= 0 && static_cast<unsigned int>(index) < kMissionSets
                   ? _calcPercentageOfGameComplete(static_cast<unsigned int>(index))
                   : 0;
    if (spec.GetGroup() == kGroupGeneral && index >= static_cast<int>(kItemFirstComputed) &&
        index <= static_cast<int>(kLastComputedItem))
        return _computedItem(static_cast<unsigned int>(index));
    // The cast lets this const method share _storedSlot with the writer; the slot is only read
    // here. A key without a slot counts as 0.
    const unsigned int* slot = const_cast<CInventoryManager*>(this)->_storedSlot(spec);
    return slot ? *slot : 0;
}

void CInventoryManager::SetItemCount(const InventoryItemSpec& spec, unsigned int n)
{
    if (_multiplayer())
        return;
    unsigned int* slot = _storedSlot(spec);
    if (!slot)
        return;
    *slot = n;
    // Decides whether the new count can matter to an upgrade requirement. General items up to 28
    // and collected DNA do, as do kills and abductions among the AI events. The default case is
    // reached by mission data alone, since _storedSlot gave null for any other group.
    const int index = spec.GetIndex();
    bool requirement = false;
    switch (spec.GetGroup())
    {
        case kGroupGeneral:
            requirement = index <= 28 || index == static_cast<int>(kItemDNACollected);
            break;
        case kGroupAIEvent:
            requirement = spec.GetSubIndex() == kAIEventKill || spec.GetSubIndex() == kAIEventAbducted;
            break;
        default:
            requirement = true;
            break;
    }
    // Has to follow the store: the check is passed just the key, not the new count.
    if (requirement)
        _checkForUpgradeFromItem(spec);
}

void CInventoryManager::IncrementItemCount(const InventoryItemSpec& spec)
{
    // Goes through SetItemCount rather than touching the slot, so the multiplayer rule and the
    // upgrade check apply here too. AddToItemCount does the same.
    SetItemCount(spec, GetItemCount(spec) + 1);
}

void CInventoryManager::AddToItemCount(const InventoryItemSpec& spec, unsigned int n)
{
    SetItemCount(spec, GetItemCount(spec) + n);
}

void CInventoryManager::SetItemCountIfGreater(const InventoryItemSpec& spec, unsigned int n)
{
    // An equal value is not written, so it does not start another upgrade check.
    if (n > GetItemCount(spec))
        SetItemCount(spec, n);
}

void CInventoryManager::SetItemCountIfLessor(const InventoryItemSpec& spec, unsigned int n)
{
    // Keeps a lowest value, with 0 standing for no record yet. From 0, a 90 is stored; a later 75
    // replaces it, and an 80 after that changes nothing.
    const unsigned int count = GetItemCount(spec);
    if (n < count || count == 0)
        SetItemCount(spec, n);
}

unsigned int CInventoryManager::_computedItem(unsigned int item) const
{
    // Maps an item to the AI event it ranks. The order is not regular at the end: item 54 uses
    // event 6, but 55 uses 11, 56 uses 10, 57 uses 7 and 58 uses 8. A new entry would need the
    // upper bound 58 below to move with it.
    static const unsigned int kMostByEvent[] = {0, 1, 2, 3, 4, 5, 6, 11, 10, 7, 8}; // items 48..58
    if (item >= kItemFirstComputed && item <= 58)
        return _calcMostByAIEventType(kMostByEvent[item - kItemFirstComputed]);
    switch (item)
    {
        case 59:
            return mauGeneral[kItemDamageDealt] * 13;
        case 60:
            return mauGeneral[kItemSaucerDistance] * 21;
        case 61:
            return mauGeneral[kItemMechBatteryRecharges] * 107;
        case 62:
        {
            // Deaths as a percentage of snatches, with the fraction dropped: 1 death in 3 snatches
            // gives 33. No snatches gives 0 and avoids a division by zero.
            const unsigned int snatches = mauGeneral[kItemBodySnatches];
            if (snatches == 0)
                return 0;
            const float percent =
                100.0f * static_cast<float>(mauGeneral[kItemBodySnatchDeaths]) / static_cast<float>(snatches);
            // 4294967040 is the largest float below 2^32. Converting a float of 2^32 or more to a
            // 32-bit unsigned value is undefined, so results from this point up become the maximum
            // instead.
            return percent >= 4294967040.0f ? 0xFFFFFFFFu : static_cast<unsigned int>(percent);
        }
        default:
            return 0;
    }
}

unsigned int CInventoryManager::_calcMostByAIEventType(unsigned int event) const
{
    // Finds the designer type with the highest count for one event and returns the type, not the
    // count. Types 0, 4, 8 and 9 are not scanned, so a result of 0 means that no scanned type has
    // a count. The comparison is strict, so a tie goes to the type listed first: 7 for type 2 and
    // 7 for type 5 gives 2.
    static const unsigned int kScanned[] = {1, 2, 3, 5, 6, 7, 10, 11, 12};
    unsigned int best = 0;
    unsigned int bestCount = 0;
    for (unsigned int type : kScanned)
        if (mauAIEvents[type][event] > bestCount)
        {
            best = type;
            bestCount = mauAIEvents[type][event];
        }
    return best;
}

// A maximum of 0 (a totals block that leaves it out) adds nothing rather than dividing by it.
unsigned int CInventoryManager::_calcPercentageOfGameComplete(unsigned int set) const
{
    // Story missions are worth 34 points and energy cells 66, together 100. Multiplying before
    // dividing keeps the integer result useful, and each share is rounded down on its own: 3 of 10
    // missions gives 102 / 10 = 10, 45 of 60 cells gives 2970 / 60 = 49, so 59 in total. Without a
    // totals block the answer is 0.
    const CMissionTotalsParamBlock* totals = CMissionTotalsParamBlock::GetInstance();
    if (!totals)
        return 0;
    const auto mission = static_cast<EMissionSet>(set);
    const InventoryItemSpec storyKey(mission, kMissionDataStory);
    const InventoryItemSpec cellsKey(mission, kMissionDataEnergyCells);
    const unsigned int maxStory = totals->GetMaxNumberForItem(storyKey);
    const unsigned int maxCells = totals->GetMaxNumberForItem(cellsKey);
    unsigned int percent = 0;
    if (maxStory != 0)
        percent += mauMission[set][kMissionDataStory] * 34 / maxStory;
    if (maxCells != 0)
        percent += mauMission[set][kMissionDataEnergyCells] * 66 / maxCells;
    return percent;
}

// ---- Unlock state ----

bool CInventoryManager::IsUnlockableUnlocked(unsigned int n, bool strict) const
{
    // The range test comes before the cheat, so a number that does not exist is never reported as
    // unlocked.
    if (n >= kUnlockables)
        return false;
    if (!strict && inventoryCheatUnlockAll())
        return true;
    return (muUnlockablesUnlocked & (1u << n)) != 0;
}

void CInventoryManager::SetUnlockState(unsigned int n, bool on)
{
    Qorv::CallTrace::Record("CInventoryManager::SetUnlockState", static_cast<int>(n), on);
    if (n < kUnlockables)
        inventorySetBit(muUnlockablesUnlocked, n, on);
}

bool CInventoryManager::IsUnlockableSelected(unsigned int n) const
{
    // Selection is a mask separate from unlocking: this does not look at the unlocked bit, and
    // SetUnlockSelection does not require it.
    return n < kUnlockables && !_multiplayer() && (muUnlockablesSelected & (1u << n)) != 0;
}

void CInventoryManager::SetUnlockSelection(unsigned int n, bool on)
{
    Qorv::CallTrace::Record("CInventoryManager::SetUnlockSelection", static_cast<int>(n), on);
    if (n < kUnlockables)
        inventorySetBit(muUnlockablesSelected, n, on);
}

bool CInventoryManager::IsGuideHintUnlocked(unsigned int n, bool strict) const
{
    if (n >= kGuideHints)
        return false;
    if (!strict && inventoryCheatUnlockAll())
        return true;
    // The probe's auto-return hint opens with the auto-return set's first level.
    if (n == 2)
        return GetUpgradeLevel(kUpgradeableDeepProbe, 2) > 0;
    return (mullGuideHints & (uint64_t{1} << n)) != 0;
}

void CInventoryManager::SetGuideHintUnlocked(unsigned int n, bool on)
{
    if (n >= kGuideHints)
        return;
    // The one is 64 bits wide because the mask is; a plain 32-bit one could not be shifted to the
    // hints from 32 up.
    const uint64_t bit = uint64_t{1} << n;
    mullGuideHints = on ? (mullGuideHints | bit) : (mullGuideHints & ~bit);
}

bool CInventoryManager::IsMapUnlocked(unsigned int map, bool strict) const
{
    if (!inventoryValidMap(map))
        return false;
    // Selecting the all-maps unlockable opens every valid map without changing the stored bits, so
    // deselecting it brings back the earned state. With several players the selection reads as off
    // and the stored bits decide, unless the cheat is on.
    if (!strict && (inventoryCheatUnlockAll() || IsUnlockableSelected(kUnlockableAllMaps)))
        return true;
    return (muMapsAndAvatars & (1u << map)) != 0;
}

void CInventoryManager::SetMapUnlocked(unsigned int map, bool on)
{
    if (!inventoryValidMap(map))
        return;
    inventorySetBit(muMapsAndAvatars, map, on);
    // Reset also passes through here, so the code must cope with there being no mission report.
    if (CMissionReport* report = CMissionReport::GetInstance())
        report->MapUnlocked(static_cast<int>(map));
}

bool CInventoryManager::IsStarmapUnlocked() const
{
    if (inventoryCheatUnlockAll() || IsUnlockableSelected(kUnlockableAllMaps))
        return true;
    // Map 1 does not count, since Reset unlocks it from the start; the starmap needs a second map.
    // The strict form reads the stored bits, because the cheat and the selection were tested
    // above.
    return IsMapUnlocked(2, true) || IsMapUnlocked(3, true) || IsMapUnlocked(4, true);
}

bool CInventoryManager::IsLandingZoneUnlocked(unsigned int map, unsigned int zone, bool strict) const
{
    const int bit = inventoryLandingZoneBit(map, zone);
    if (bit < 0)
        return false;
    const unsigned int mask = 1u << bit;
    // An active override replaces the permanent bit in both directions: it can open a locked zone
    // or close an unlocked one. Strict queries skip it and read the permanent bit.
    if (!strict && (muLandingZonesTemp & mask))
        return (muLandingZonesTempValue & mask) != 0;
    return (muLandingZones & mask) != 0;
}

void CInventoryManager::SetLandingZoneUnlocked(unsigned int map, unsigned int zone, bool on)
{
    const int bit = inventoryLandingZoneBit(map, zone);
    if (bit >= 0)
        inventorySetBit(muLandingZones, static_cast<unsigned int>(bit), on);
}

void CInventoryManager::SetLandingZoneTempUnlocked(unsigned int map, unsigned int zone, bool on)
{
    const int bit = inventoryLandingZoneBit(map, zone);
    if (bit < 0)
        return;
    // The first mask marks the override as active, the second holds its answer, so a temporary
    // lock can be told apart from no override.
    inventorySetBit(muLandingZonesTemp, static_cast<unsigned int>(bit), true);
    inventorySetBit(muLandingZonesTempValue, static_cast<unsigned int>(bit), on);
}

void CInventoryManager::ClearLandingZoneTempUnlocked(unsigned int map, unsigned int zone)
{
    const int bit = inventoryLandingZoneBit(map, zone);
    // Dropping the active bit is enough. The old answer stays in the value mask but is not read
    // until the next temporary set, which writes it anew.
    if (bit >= 0)
        inventorySetBit(muLandingZonesTemp, static_cast<unsigned int>(bit), false);
}

namespace {

// Order of precedence for an avatar: the cheat, then an active override, then the permanent bit.
// With mask 0x300 the saucer is permanently unlocked but has an active override whose value bit is
// clear, so the normal answer is false and the strict one true.
bool inventoryAvatarUnlocked(unsigned int mask, unsigned int unlocked, unsigned int active, unsigned int value,
                             bool strict)
{
    if (!strict && inventoryCheatUnlockAll())
        return true;
    if (!strict && (mask & active))
        return (mask & value) != 0;
    return (mask & unlocked) != 0;
}

} // namespace

bool CInventoryManager::IsSaucerUnlocked(bool strict) const
{
    return inventoryAvatarUnlocked(muMapsAndAvatars, kSaucerUnlocked, kSaucerTempActive, kSaucerTempValue, strict);
}

void CInventoryManager::SetSaucerUnlocked(bool on)
{
    muMapsAndAvatars = on ? (muMapsAndAvatars | kSaucerUnlocked) : (muMapsAndAvatars & ~kSaucerUnlocked);
}

void CInventoryManager::SetSaucerTempUnlocked(bool on)
{
    // Both bits must be written: the active bit makes the override count, and the value bit has to
    // be cleared for a lock, as an earlier override may have left it set.
    muMapsAndAvatars |= kSaucerTempActive;
    muMapsAndAvatars = on ? (muMapsAndAvatars | kSaucerTempValue) : (muMapsAndAvatars & ~kSaucerTempValue);
}

void CInventoryManager::ClearSaucerTempUnlocked()
{
    // The saucer falls back to its permanent bit, which the override never changed.
    muMapsAndAvatars &= ~kSaucerTempActive;
}

bool CInventoryManager::IsGorboUnlocked(bool strict) const
{
    // The Gorbo follows the same rules as the saucer, on bits 12 to 14.
    return inventoryAvatarUnlocked(muMapsAndAvatars, kGorboUnlocked, kGorboTempActive, kGorboTempValue, strict);
}

void CInventoryManager::SetGorboUnlocked(bool on)
{
    muMapsAndAvatars = on ? (muMapsAndAvatars | kGorboUnlocked) : (muMapsAndAvatars & ~kGorboUnlocked);
}

void CInventoryManager::SetGorboTempUnlocked(bool on)
{
    muMapsAndAvatars |= kGorboTempActive;
    muMapsAndAvatars = on ? (muMapsAndAvatars | kGorboTempValue) : (muMapsAndAvatars & ~kGorboTempValue);
}

void CInventoryManager::ClearGorboTempUnlocked()
{
    muMapsAndAvatars &= ~kGorboTempActive;
}

bool CInventoryManager::IsSideMissionUnlocked(unsigned int map, unsigned int n, bool strict) const
{
    // Out-of-range queries give false without the warning that the setters log.
    if (!inventoryValidMap(map) || n >= kSideMissionsPerMap)
        return false;
    if (!strict && inventoryCheatUnlockAll())
        return true;
    return (mauSideUnlocked[map - 1] & (1u << n)) != 0;
}

void CInventoryManager::SetSideMissionUnlocked(unsigned int map, unsigned int n, bool on)
{
    if (inventorySideMissionInRange(map, n))
        inventorySetBit(mauSideUnlocked[map - 1], n, on);
}

bool CInventoryManager::IsSideMissionCompleted(unsigned int map, unsigned int n) const
{
    // Completion is a plain record: the cheat does not count here, so unlocking everything does
    // not make missions look finished.
    return inventoryValidMap(map) && n < kSideMissionsPerMap && (mauSideCompleted[map - 1] & (1u << n)) != 0;
}

void CInventoryManager::SetSideMissionCompleted(unsigned int map, unsigned int n, bool on)
{
    // Completing a mission leaves its unlocked bit as it is; the two masks are set independently.
    if (inventorySideMissionInRange(map, n))
        inventorySetBit(mauSideCompleted[map - 1], n, on);
}

bool CInventoryManager::IsStoryMissionCompleted(unsigned int map, unsigned int n) const
{
    // Story progress is a count, not a mask, so missions complete in order and n starts at 0: a
    // count of 3 means that missions 0, 1 and 2 are done. The row is map itself, not map - 1 as in
    // the side mission masks.
    return map < kMissionSets && mauMission[map][kMissionDataStory] > n;
}

// ---- Energy cells ----

int CInventoryManager::_loadedMapIndex() const
{
    // Converts the current map number to an index into maullEnergyCells. It is -1 when the current
    // map is not one of the numbered maps, and the collected-cell methods then read false or write
    // nothing.
    const int map = CMapID::GetCurrentMapID();
    return map >= 1 && map <= static_cast<int>(kMaps) ? map - 1 : -1;
}

void CInventoryManager::RegisterEnergyCell(CPickupObject* pickup, unsigned int index)
{
    if (index >= kEnergyCellSlots)
    {
        Qorv::Log::Warning("Inventory", "energy cell slot %u is past the %u a map keeps", index, kEnergyCellSlots);
        return;
    }
    // The slot chosen here decides which collected bit the cell sets later, so a cell must keep
    // the same slot whenever its map is loaded. Registering again replaces the earlier pointer.
    mapRegisteredCells[index] = pickup;
}

CPickupObject* CInventoryManager::GetRegisteredEnergyCell(unsigned int index) const
{
    return index < kEnergyCellSlots ? mapRegisteredCells[index] : nullptr;
}

void CInventoryManager::OnEnergyCellPickup(CPickupObject* pickup)
{
    Qorv::CallTrace::Record("CInventoryManager::OnEnergyCellPickup");
    // Empty slots hold null, so a null pickup would otherwise match the first empty one and mark a
    // cell as collected that nobody took.
    if (!pickup)
        return;
    // The slot found becomes the bit: slot 5 sets mask 0x20 for the current map. A pickup that was
    // not registered beforehand matches no slot and changes nothing.
    for (unsigned int slot = 0; slot < kEnergyCellSlots; ++slot)
        if (mapRegisteredCells[slot] == pickup)
        {
            SetEnergyCellHasBeenCollected(uint64_t{1} << slot, true);
            return;
        }
}

// Takes a mask, not a slot number. With several bits set, the answer is true as soon as one of
// those cells has been collected.
bool CInventoryManager::GetEnergyCellHasBeenCollected(uint64_t mask) const
{
    const int map = _loadedMapIndex();
    return map >= 0 && (maullEnergyCells[map] & mask) != 0;
}

void CInventoryManager::SetEnergyCellHasBeenCollected(uint64_t mask, bool on)
{
    const int map = _loadedMapIndex();
    if (map < 0)
        return;
    maullEnergyCells[map] = on ? (maullEnergyCells[map] | mask) : (maullEnergyCells[map] & ~mask);
}

void CInventoryManager::GetWhichEnergyCellsHaveBeenCollected(uint64_t* m1, uint64_t* m2, uint64_t* m3,
                                                             uint64_t* m4) const
{
    // The four masks come out in map order, whatever map is loaded. A caller may pass null for a
    // map it does not need.
    uint64_t* out[kMaps] = {m1, m2, m3, m4};
    for (unsigned int map = 0; map < kMaps; ++map)
        if (out[map])
            *out[map] = maullEnergyCells[map];
}

void CInventoryManager::SetWhichEnergyCellsHaveBeenCollected(uint64_t m1, uint64_t m2, uint64_t m3, uint64_t m4)
{
    // Replaces the masks whole instead of merging them, and does not touch the energy cell
    // counters in mauMission; a caller restoring progress has to set those separately.
    maullEnergyCells[0] = m1;
    maullEnergyCells[1] = m2;
    maullEnergyCells[2] = m3;
    maullEnergyCells[3] = m4;
}

// ---- Display text ----

bool CInventoryManager::FormatDisplayKeyForItem(const InventoryItemSpec& spec, char* out, unsigned int size)
{
    // Builds the string table key for an item: general item 5 becomes ITEM_G_05. An unknown group
    // returns false and leaves the buffer unwritten, so the caller may use it only after true.
    int written = -1;
    switch (spec.GetGroup())
    {
        case kGroupGeneral:
            written = std::snprintf(out, size, "ITEM_G_%02i", spec.GetIndex());
            break;
        case kGroupAIEvent:
            written = std::snprintf(out, size, "ITEM_AI_%i_%i", spec.GetIndex(), spec.GetSubIndex());
            break;
        case kGroupMissionData:
            written = std::snprintf(out, size, "ITEM_M_%i_%i", spec.GetIndex(), spec.GetSubIndex());
            break;
        default:
            return false;
    }
    // A key cut short names another item: no key at all.
    return written >= 0 && static_cast<unsigned int>(written) < size;
}

const char16_t* CInventoryManager::GetDisplayStringForItem(const InventoryItemSpec& spec) const
{
    // Sixteen bytes hold the longest key that byte-sized indexes can produce: ITEM_AI_255_255 is
    // 15 characters plus the terminator.
    char key[16];
    return FormatDisplayKeyForItem(spec, key, sizeof key) ? inventoryText(key) : inventoryEmptyText();
}

const char16_t* CInventoryManager::GetDisplayStringForDesignerType(unsigned int type) const
{
    char key[16];
    std::snprintf(key, sizeof key, "DTYPE_%i", static_cast<int>(type));
    return inventoryText(key);
}

const char16_t* CInventoryManager::GetDisplayStringForUpgradeableName(unsigned int u) const
{
    // The range is tested first because u indexes saUpgradeableBaseStrings below. A locked
    // upgradeable gets the shared locked text here, while the set names and descriptions give an
    // empty string for it.
    if (u >= kUpgradeables)
        return inventoryEmptyText();
    if (!IsUpgradeableUnlocked(u))
        return inventoryText("WEAPON_LOCKED");
    char key[32];
    std::snprintf(key, sizeof key, "%s_NAME", saUpgradeableBaseStrings[u]);
    return inventoryText(key);
}

const char16_t* CInventoryManager::GetDisplayStringForUpgradeSetName(unsigned int u, unsigned int set) const
{
    // The set number is not checked; it goes into the key as it is, and a failed lookup yields the
    // empty string.
    if (u >= kUpgradeables || !IsUpgradeableUnlocked(u))
        return inventoryEmptyText();
    char key[32];
    std::snprintf(key, sizeof key, "%s_SET_%i", saUpgradeableBaseStrings[u], static_cast<int>(set));
    return inventoryText(key);
}

const char16_t* CInventoryManager::GetDisplayStringForUpgradeSetDescriptionTitle(unsigned int u, unsigned int set,
                                                                                 unsigned int level) const
{
    if (u >= kUpgradeables || !IsUpgradeableUnlocked(u))
        return inventoryEmptyText();
    char key[32];
    // The title and the description differ only in their key, DESC against PLAYER_DESC, and both
    // take the set followed by the level. That order has to match the string table.
    std::snprintf(key, sizeof key, "%s_DESC_%i_%i", saUpgradeableBaseStrings[u], static_cast<int>(set),
                  static_cast<int>(level));
    return inventoryText(key);
}

const char16_t* CInventoryManager::GetDisplayStringForUpgradeSetDescription(unsigned int u, unsigned int set,
                                                                            unsigned int level) const
{
    if (u >= kUpgradeables || !IsUpgradeableUnlocked(u))
        return inventoryEmptyText();
    char key[32];
    std::snprintf(key, sizeof key, "%s_PLAYER_DESC_%i_%i", saUpgradeableBaseStrings[u], static_cast<int>(set),
                  static_cast<int>(level));
    return inventoryText(key);
}

const char16_t* CInventoryManager::GetNotificationStringForUpgrade(unsigned int u) const
{
    // The notification texts do not ask whether the upgradeable is unlocked, so they can be
    // fetched regardless of the order in which the state changes and the notice is shown.
    if (u >= kUpgradeables)
        return inventoryEmptyText();
    char key[32];
    std::snprintf(key, sizeof key, "%s_UPGRADED", saUpgradeableBaseStrings[u]);
    return inventoryText(key);
}

const char16_t* CInventoryManager::GetNotificationStringForUnlock(unsigned int u) const
{
    if (u >= kUpgradeables)
        return inventoryEmptyText();
    char key[32];
    std::snprintf(key, sizeof key, "%s_UNLOCKED", saUpgradeableBaseStrings[u]);
    return inventoryText(key);
}
