/*
 * Passes a level's unlock flags to the inventory manager while the block itself is loading. The
 * property list binds each named flag to a byte offset in the block, and the post step then runs
 * the base step, checks the class-wide switch, calls Apply() and turns the switch off. When
 * several blocks load in a row, only the first to get that far has an effect. Upgradeables go by
 * index throughout, so the label table, the flag array and the inventory's numbering must keep the
 * same order.
 */
#include "game/missions/CParamBlockInitUnlockState.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "game/state/CInventoryManager.h"
#include "platform/Log.h"

#include <cstddef>

namespace InventoryParams {

QORV_REGISTER_PLACEABLE(CParamBlockInitUnlockState, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockInitUnlockState)
QORV_REGISTER_PROPERTY_LIST(CParamBlockInitUnlockState)

bool CParamBlockInitUnlockState::sbUseUnlocks = true;

namespace {

// Null for the six that every new game unlocks and no block changes.
const char* const kInitUnlockLabels[CParamBlockInitUnlockState::kUpgradeables] = {"Deep Probe Unlocked",
                                                                                  "Ball Lightning Unlocked",
                                                                                  "Disintegrator Unlocked",
                                                                                  "Ion Mine Unlocked",
                                                                                  nullptr,
                                                                                  "Zombie Gun Unlocked",
                                                                                  nullptr,
                                                                                  "PK Carry Unlocked",
                                                                                  "PK Hypnotize Unlocked",
                                                                                  "PK Bodysnatch Unlocked",
                                                                                  "PK Transmogrify Unlocked",
                                                                                  nullptr,
                                                                                  "Abduction Ray Unlocked",
                                                                                  "Fire Beam Unlocked",
                                                                                  "Electro Cone Unlocked",
                                                                                  "Phase Splitter Unlocked",
                                                                                  "Sonic Boom Unlocked",
                                                                                  nullptr,
                                                                                  nullptr,
                                                                                  "Heat Beam Eyes Unlocked",
                                                                                  "Spew Unlocked",
                                                                                  "Windbreaker Unlocked",
                                                                                  nullptr};
// Starts at map 2, so the entry for a map is map - 2: "Dornvale Unlocked" at index 1 is map 3. Map
// 1 has no label, so no property writes its flag. A higher kMaps needs a further label here, as
// the property loop runs up to kMaps.
const char* const kInitUnlockMapLabels[] = {"Riduzizor Unlocked", "Dornvale Unlocked", "Quillmere Unlocked"};

} // namespace

// The two arrays have no initialisers in the class, so they get their values here. True matters
// most for entries without a property, which are upgradeables 4, 6, 11, 17, 18 and 22 and map 1:
// no record can turn them off, so Apply() unlocks them whatever the level says.
CParamBlockInitUnlockState::CParamBlockInitUnlockState()
{
    for (bool& unlocked : mabUpgradeableUnlocked)
        unlocked = true;
    for (bool& unlocked : mabMapUnlocked)
        unlocked = true;
}

// A true flag unlocks, a false flag locks if mbResetLocks is set, and otherwise no call is made.
// With flag 3 false and no reset, an Ion Mine unlocked earlier stays unlocked; with the reset, the
// call passes false. The switch is not tested here, so a direct call applies the flags even when
// initial unlocks are disabled.
void CParamBlockInitUnlockState::Apply() const
{
    CInventoryManager& inventory = *CInventoryManager::Instance();
    for (unsigned int u = 0; u < kUpgradeables; ++u)
        if (mabUpgradeableUnlocked[u] || mbResetLocks)
            inventory.SetUpgradeableUnlockState(u, mabUpgradeableUnlocked[u], false);
    if (mbGorboUnlocked || mbResetLocks)
        inventory.SetGorboUnlocked(mbGorboUnlocked);
    if (mbSaucerUnlocked || mbResetLocks)
        inventory.SetSaucerUnlocked(mbSaucerUnlocked);
    // The inventory numbers maps from 1 and the array from 0, so map 4 reads mabMapUnlocked[3].
    for (unsigned int map = 1; map <= kMaps; ++map)
        if (mabMapUnlocked[map - 1] || mbResetLocks)
            inventory.SetMapUnlocked(map, mabMapUnlocked[map - 1]);
}

uint32_t CParamBlockInitUnlockState::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    // A base step that fails returns its code with the switch still on, so a later block can apply
    // its flags instead. With the switch off, the block still loads normally and returns 0.
    if (result != 0 || !sbUseUnlocks)
        return result;
    Apply();
    // The switch belongs to the class, not to this block: the next block finds it off and leaves
    // the inventory alone until EnableInitialUnlocks(true).
    sbUseUnlocks = false;
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockInitUnlockState::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "ResetLocks", offsetof(CParamBlockInitUnlockState, mbResetLocks));
    // Adding u to the array's offset counts in bytes and so relies on a bool of one byte: "Ion
    // Mine Unlocked" at u = 3 writes mabUpgradeableUnlocked[3]. A null label is skipped but must
    // keep its place in the table, or the labels after it would bind to the wrong flags.
    for (unsigned int u = 0; u < kUpgradeables; ++u)
        if (kInitUnlockLabels[u])
            l.AddNewProperty(
                Qorv::BoolProperty::kTypeId, kInitUnlockLabels[u],
                static_cast<unsigned int>(offsetof(CParamBlockInitUnlockState, mabUpgradeableUnlocked) + u));
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "Big Gorbo Unlocked",
                     offsetof(CParamBlockInitUnlockState, mbGorboUnlocked));
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "Saucer Unlocked",
                     offsetof(CParamBlockInitUnlockState, mbSaucerUnlocked));
    // Label and flag use different bases: map 2 takes label 0 and flag 1, map 4 takes label 2 and
    // flag 3.
    for (unsigned int map = 2; map <= kMaps; ++map)
        l.AddNewProperty(Qorv::BoolProperty::kTypeId, kInitUnlockMapLabels[map - 2],
                         static_cast<unsigned int>(offsetof(CParamBlockInitUnlockState, mabMapUnlocked) + map - 1));
    // One check after the last addition covers the whole list. A failure is only logged, and
    // loading goes on.
    if (!l.AllAdded())
        Qorv::Log::Warning("CParamBlockInitUnlockState", "a property type is not registered or a name repeats");
}
#pragma GCC diagnostic pop

} // namespace InventoryParams
