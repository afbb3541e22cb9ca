// The inventory's upgrade tables: up to 3 sets per upgradeable, 3 levels per
// set and 6 requirements per level, filled by the level's requirement blocks.
// Levels are reached again from the counters whenever a counter that can be a
// requirement changes, and silently after a saved game is loaded.
#include "game/state/CInventoryManager.h"

#include "engine/core/system/CallTrace.h"
#include "framework/main/CSaveData.h"
#include "game/state/QexIni.h"
#include "game/state/CParamBlockMPUpgradeState.h"
#include "game/state/CParamBlockUpgradeRequirement.h"
#include "game/state/CPlayerManager.h"
#include "platform/Log.h"

// Keeps the upgrade tables and turns counters into levels. InitRequirement fills each record's
// sets, levels and requirements, and _checkUpgradeableForUpgrade later compares them with
// GetItemCount, raising one level at a time and running the registered callback. It is reached
// from a changed counter, from an unlock, or silently from a recalculation. The unlock and level
// queries put the ini cheats and the all-weapons bonus before the records, and an installed
// upgrade state block answers in place of the records. Requirements must be entered before levels
// are checked, since a set without levels gains nothing.
const char* const CInventoryManager::saUpgradeableBaseStrings[kUpgradeables] = {
    "DEEPPROBE", "BALLLIGHT",    "DISINT",     "IONDET",        "ZAPPER",    "ZOMBIEGUN", "ZETHSHIELD",  "PKCARRY",
    "PKHYPNO",   "PKBODYSNATCH", "PKTRANSMOG", "PKBRAINBATTLE", "ABDUCTRAY", "DEATHRAY",  "ELECTROCONE", "PHASESPLIT",
    "SONICBOOM", "UFOSHIELD",    "UFOCLOAK",   "HBEAMEYES",     "SPEW",      "WINDBREAK", "GORBOBATT"};

namespace {

// The (upgradeable, set) each "upgrade_*" ini key sets, in key order.
struct SInventoryOverrideTarget
{
    // Both numbers are 0-based and index maUpgradeables and maSets directly.
    unsigned char muUpgradeable;
    unsigned char muSet;
};
// The position is the key: entry 3, {1, 0}, takes mauUpgrades[3] and writes set 0 of upgradeable
// 1. Reordering entries would send values to other sets. Upgradeable 20 has no entry, so no key
// reaches it.
constexpr SInventoryOverrideTarget kInventoryOverrideTargets[SQexIniData::kUpgradeCount] = {
    {0, 0},  {0, 1},  {0, 2},  {1, 0},  {1, 1},  {2, 0},  {2, 1},  {3, 0},  {3, 1},  {4, 0},  {4, 1},  {4, 2},  {5, 0},
    {5, 1},  {5, 2},  {6, 0},  {7, 0},  {8, 0},  {9, 0},  {10, 0}, {11, 0}, {12, 0}, {13, 0}, {13, 1}, {14, 0}, {14, 1},
    {14, 2}, {15, 0}, {15, 1}, {16, 0}, {16, 1}, {17, 0}, {18, 0}, {18, 1}, {19, 0}, {21, 0}, {21, 1}, {22, 0}};

// A player count of 0 also passes as single player.
bool inventorySinglePlayer()
{
    return CPlayerManager::smiNumPlayers <= 1;
}

} // namespace

// Tells whether the bonus stands in for the stored state of u. The ranges are spelled out because
// the weapon ids are not contiguous: 0 to 5, 12 to 16 and 19 to 21, so 6 to 11, 17, 18 and 22
// never get it. A new upgradeable has to be placed in or out of these ranges by hand. The bonus
// must be selected, and it is ignored with more than one player.
bool CInventoryManager::_allWeaponsBonus(unsigned int u)
{
    const bool weapon = u <= 5 || (u >= 12 && u <= 16) || (u >= 19 && u <= 21);
    return weapon && inventorySinglePlayer() && sInstance.IsUnlockableSelected(kUnlockableAllWeapons);
}

// Empties the tables for refilling but leaves the callback and its data alone, so registrations
// survive.
void CInventoryManager::_initUpgradeRequirements()
{
    for (unsigned int u = 0; u < kUpgradeables; ++u)
    {
        Upgradeable& record = maUpgradeables[u];
        record.meId = static_cast<EUpgradeable>(u);
        // Clears the set count and the unlocked bit together, as they share the word.
        record.muSetsAndUnlocked = 0;
        record.muTempState = 0;
        for (SUpgradeSet& set : record.maSets)
        {
            set.muNumLevels = 0;
            set.muCurrentLevel = 0;
            for (SUpgradeLevel& level : set.maLevels)
            {
                level.muUpgradeType = 0;
                level.muNumRequirements = 0;
                // Clearing this word also drops the hard flag, which InitRequirement would
                // otherwise carry over into the new tables.
                for (SRequirement& requirement : level.maRequirements)
                    requirement.muCountAndHard = 0;
            }
        }
    }
}

// ---- Unlock state and levels ----

bool CInventoryManager::IsUpgradeableUnlocked(unsigned int u, bool strict) const
{
    // Tested before the cheats, so an index outside the table stays locked even with everything
    // unlocked.
    if (u >= kUpgradeables)
        return false;
    if (!strict && g_QexIniData.muCheatUnlockAll)
        return true;
    if (!strict && _allWeaponsBonus(u))
        return true;
    // An installed block replaces both the stored bit and the temporary state, for strict queries
    // too.
    if (mpMPUpgradeState)
        return mpMPUpgradeState->IsUpgradeableUnlocked(u);
    const Upgradeable& record = maUpgradeables[u];
    if (strict)
        return record.IsUnlocked();
    // A temporary state wins over the stored bit in both directions; the bit itself is untouched
    // and counts again once the state is cleared.
    if (record.muTempState == 2)
        return false;
    if (record.muTempState == 1)
        return true;
    return record.IsUnlocked();
}

void CInventoryManager::SetUpgradeableUnlockState(unsigned int u, bool unlocked, bool check)
{
    if (u >= kUpgradeables)
        return;
    Upgradeable& record = maUpgradeables[u];
    // An unchanged state ends here, so unlocking twice does not repeat the level check.
    if (record.IsUnlocked() == unlocked)
        return;
    // Only bit 0 changes; the set count above it must survive. With 3 sets the word goes from 6
    // when locked to 7 when unlocked.
    record.muSetsAndUnlocked = static_cast<uint16_t>((record.muSetsAndUnlocked & ~1u) | (unlocked ? 1u : 0u));
    if (unlocked && check)
        _checkUpgradeableForUpgrade(record, true);
}

void CInventoryManager::SetTempLockState(unsigned int u, bool locked)
{
    if (u < kUpgradeables)
        maUpgradeables[u].muTempState = locked ? 2 : 1;
}

void CInventoryManager::ClearTempLockState(unsigned int u)
{
    if (u < kUpgradeables)
        maUpgradeables[u].muTempState = 0;
}

unsigned short CInventoryManager::GetUpgradeLevel(unsigned int u, unsigned int set) const
{
    if (u >= kUpgradeables || set >= kUpgradeSets)
        return 0;
    const SUpgradeSet& entry = maUpgradeables[u].maSets[set];
    // The cheat and the bonus report the set's highest entered level, not a fixed 3, and come
    // before the block. The stored level is not changed, so it shows again when they are off.
    if (g_QexIniData.muCheatUpgradeAll || _allWeaponsBonus(u))
        return entry.muNumLevels;
    if (mpMPUpgradeState)
        return mpMPUpgradeState->GetUpgradeLevel(u, set);
    return entry.muCurrentLevel;
}

void CInventoryManager::SetUpgradeLevel(unsigned int u, unsigned int set, unsigned int level, bool notify)
{
    if (u >= kUpgradeables || set >= kUpgradeSets)
        return;
    Upgradeable& record = maUpgradeables[u];
    // Compared before the store below overwrites the old level. A jump from 0 to 2 runs the
    // callback once, whereas _checkUpgradeableForUpgrade runs it for each level.
    const bool gained = level > record.maSets[set].muCurrentLevel;
    record.maSets[set].muCurrentLevel = static_cast<uint16_t>(level);
    if (gained && notify && record.mpCallback)
        record.mpCallback(record.meId, static_cast<unsigned short>(set), record.mpCallbackData);
}

void CInventoryManager::RegisterUpgradeCallback(EUpgradeable u, UpgradeCallback callback, void* data)
{
    if (u >= kUpgradeables)
        return;
    maUpgradeables[u].mpCallback = callback;
    maUpgradeables[u].mpCallbackData = data;
}

void CInventoryManager::UnregisterUpgradeCallback(EUpgradeable u)
{
    if (u >= kUpgradeables)
        return;
    maUpgradeables[u].mpCallback = nullptr;
    maUpgradeables[u].mpCallbackData = nullptr;
}

// ---- Table queries ----

unsigned int CInventoryManager::GetNumberOfUpgradeSets(unsigned int u) const
{
    return u < kUpgradeables ? maUpgradeables[u].GetNumSets() : 0;
}

unsigned int CInventoryManager::GetNumberOfUpgradeLevels(unsigned int u, unsigned int set) const
{
    return u < kUpgradeables && set < kUpgradeSets ? maUpgradeables[u].maSets[set].muNumLevels : 0;
}

namespace {

// Turns the 1-based level into an array slot, so level 1 is maLevels[0]. Level 0 has to be refused
// first, because level - 1 would wrap around. A null record, as GetUpgradeable gives for a bad
// index, also yields null.
const CInventoryManager::SUpgradeLevel* inventoryLevelEntry(const CInventoryManager::Upgradeable* record,
                                                            unsigned int set, unsigned int level)
{
    if (!record || set >= CInventoryManager::kUpgradeSets || level < 1 || level > CInventoryManager::kUpgradeLevels)
        return nullptr;
    return &record->maSets[set].maLevels[level - 1];
}

// r is checked against the table size, not the level's muNumRequirements, so an unused slot still
// yields an entry.
const CInventoryManager::SRequirement* inventoryRequirementEntry(const CInventoryManager::Upgradeable* record,
                                                                 unsigned int set, unsigned int level, unsigned int r)
{
    const CInventoryManager::SUpgradeLevel* entry = inventoryLevelEntry(record, set, level);
    return entry && r < CInventoryManager::kRequirements ? &entry->maRequirements[r] : nullptr;
}

} // namespace

unsigned int CInventoryManager::GetNumberOfRequirements(unsigned int u, unsigned int set, unsigned int level) const
{
    const SUpgradeLevel* entry = inventoryLevelEntry(GetUpgradeable(u), set, level);
    return entry ? entry->muNumRequirements : 0;
}

unsigned int CInventoryManager::GetUpgradeType(unsigned int u, unsigned int set, unsigned int level) const
{
    const SUpgradeLevel* entry = inventoryLevelEntry(GetUpgradeable(u), set, level);
    return entry ? entry->muUpgradeType : 0;
}

CInventoryManager::InventoryItemSpec CInventoryManager::GetItemForRequirement(unsigned int u, unsigned int set,
                                                                              unsigned int level, unsigned int r) const
{
    const SRequirement* entry = inventoryRequirementEntry(GetUpgradeable(u), set, level, r);
    return entry ? entry->mItem : InventoryItemSpec();
}

unsigned int CInventoryManager::GetItemCountForRequirement(unsigned int u, unsigned int set, unsigned int level,
                                                           unsigned int r) const
{
    const SRequirement* entry = inventoryRequirementEntry(GetUpgradeable(u), set, level, r);
    return entry ? entry->GetCount() : 0;
}

unsigned int CInventoryManager::GetRequirementStatus(unsigned int u, unsigned int set, unsigned int level,
                                                     unsigned int r) const
{
    const SRequirement* entry = inventoryRequirementEntry(GetUpgradeable(u), set, level, r);
    if (!entry)
        return 0;
    // Met is decided first, so a hard requirement also reads 1 once reached. With a count of 10
    // and a counter of 4, a hard one reads 2 and any other 0.
    if (GetItemCount(entry->mItem) >= entry->GetCount())
        return 1;
    return entry->IsHard() && entry->GetCount() > 0 ? 2 : 0;
}

// ---- Filling the tables ----

bool CInventoryManager::InitRequirement(const InventoryParams::SRequirementDataBlock& block)
{
    using InventoryParams::SRequirementDataBlock;
    // Must come before any write: the indices below are used unchecked, and a refused block has to
    // leave the tables as they were.
    if (!SRequirementDataBlock::Validate(block, "requirement"))
        return false;
    Upgradeable& record = maUpgradeables[block.meUpgradeable];
    SUpgradeSet& set = record.maSets[block.miSetIndex];
    SUpgradeLevel& level = set.maLevels[block.miLevel - 1];
    level.muUpgradeType = block.muUpgradeType;
    unsigned int n = 0;
    for (unsigned int slot = 0; slot < SRequirementDataBlock::kSlots; ++slot)
    {
        if (!block.mabUse[slot])
            continue;
        // Used slots are packed to the front: if only slots 0 and 2 are in use, they become
        // requirements 0 and 1. _levelMet depends on this, as it reads the first muNumRequirements
        // entries.
        SRequirement& requirement = level.maRequirements[n++];
        requirement.mItem = InventoryItemSpec::Create_InventoryItemSpec(static_cast<int>(block.mauGroup[slot]),
                                                                        block.maiIndex[slot], block.maiSubIndex[slot]);
        // Clamped to fit the 15 bits left beside the flag: 40000 is stored as 32767 instead of
        // losing its top bit in the shift.
        const unsigned int count =
            block.mauCount[slot] > kMaxRequirementCount ? kMaxRequirementCount : block.mauCount[slot];
        // A hard flag already in this entry is kept when the level is entered again. A count of 0
        // or 1 never sets it. For example, a hard count of 5 is stored as 5 << 1 | 1, which is 11.
        const bool hard = (requirement.muCountAndHard & 1) != 0 || (block.mabHard[slot] && count > 1);
        requirement.muCountAndHard = static_cast<uint16_t>(count << 1 | (hard ? 1u : 0u));
    }
    level.muNumRequirements = static_cast<uint16_t>(n);
    // The number of sets only grows and follows the highest index seen: entering set 2 first gives
    // 3 sets at once. Sets 0 and 1 then have no levels, so the check passes over them until they
    // are filled.
    const unsigned int sets = record.GetNumSets() > static_cast<unsigned int>(block.miSetIndex) + 1
                                  ? record.GetNumSets()
                                  : static_cast<unsigned int>(block.miSetIndex) + 1;
    record.muSetsAndUnlocked = static_cast<uint16_t>(sets << 1 | (record.muSetsAndUnlocked & 1u));
    // Likewise the highest level entered, whatever the order of the blocks.
    if (set.muNumLevels < block.miLevel)
        set.muNumLevels = static_cast<uint16_t>(block.miLevel);
    return true;
}

// ---- Reaching levels ----

// Counts compare in full: a counter past 65,535 still meets its requirement.
bool CInventoryManager::_levelMet(const SUpgradeLevel& level) const
{
    // All requirements must be met, hard or not. A level with none counts as met.
    for (unsigned int r = 0; r < level.muNumRequirements && r < kRequirements; ++r)
        if (GetItemCount(level.maRequirements[r].mItem) < level.maRequirements[r].GetCount())
            return false;
    return true;
}

// Climbs each set as far as the counters allow and never lowers a level. The caller decides
// whether the upgradeable has to be unlocked; nothing here tests it.
void CInventoryManager::_checkUpgradeableForUpgrade(Upgradeable& record, bool notify)
{
    const unsigned int sets = record.GetNumSets() < kUpgradeSets ? record.GetNumSets() : kUpgradeSets;
    for (unsigned int s = 0; s < sets; ++s)
    {
        SUpgradeSet& set = record.maSets[s];
        // The current level doubles as the index of the next one: at level 1, maLevels[1] holds
        // the requirements of level 2. Levels are therefore reached in order, and one call can
        // gain several.
        while (set.muCurrentLevel < set.muNumLevels && set.muCurrentLevel < kUpgradeLevels &&
               _levelMet(set.maLevels[set.muCurrentLevel]))
        {
            // Raised before the callback, so the stored level already includes the gain when the
            // callback runs.
            ++set.muCurrentLevel;
            // Levels reached in play are told; a recalculation after loading restores them silently.
            if (notify)
                Qorv::Log::Info("Inventory", "%s set %u level %u", saUpgradeableBaseStrings[record.meId], s,
                                static_cast<unsigned int>(set.muCurrentLevel));
            // Callbacks run for silent gains too; this flag, read through GetNotifyOnUpgrade, is
            // how they tell the two cases apart. It is set back to true after each level.
            mbUpgradeEffectsAllowed = notify;
            if (record.mpCallback)
                record.mpCallback(record.meId, static_cast<unsigned short>(s), record.mpCallbackData);
            if (notify)
            {
                CSaveData::AutoSave();
                Qorv::CallTrace::Record("CInventoryManager::QueueUpgradeNotification", static_cast<int>(record.meId));
                if (spUpgradeNoticeHook)
                    spUpgradeNoticeHook(record.meId);
            }
            mbUpgradeEffectsAllowed = true;
        }
    }
}

// The item is not used to narrow the search: every unlocked upgradeable with sets is checked
// again. The unlock query is not strict, so temporary locks and cheats count here.
void CInventoryManager::_checkForUpgradeFromItem(const InventoryItemSpec&)
{
    for (unsigned int u = 0; u < kUpgradeables; ++u)
        if (maUpgradeables[u].GetNumSets() > 0 && IsUpgradeableUnlocked(u))
            _checkUpgradeableForUpgrade(maUpgradeables[u], true);
}

// Locked upgradeables regain their levels as well, since the unlock state is not consulted.
// Climbing starts from the current level, so levels are rebuilt in full only if they were cleared
// beforehand.
void CInventoryManager::_recalculateUpgrades()
{
    for (Upgradeable& record : maUpgradeables)
        if (record.GetNumSets() > 0)
            _checkUpgradeableForUpgrade(record, false);
}

void CInventoryManager::_debugOverrideUpgradeLevels()
{
    InventoryParams::CParamBlockMPUpgradeState* block =
        InventoryParams::CParamBlockMPUpgradeState::GetDebugOverrideBlock();
    // Without an override block the current upgrade state stays in force.
    if (!block)
        return;
    for (unsigned int key = 0; key < SQexIniData::kUpgradeCount; ++key)
        block->SetUpgradeLevel(kInventoryOverrideTargets[key].muUpgradeable, kInventoryOverrideTargets[key].muSet,
                               g_QexIniData.mauUpgrades[key]);
    // From here on the unlock and level queries answer from this block, while the levels in the
    // records stay unchanged.
    mpMPUpgradeState = block;
}
