/*
 * Supplies a fixed set of upgrade unlocks and levels, filled in through labelled properties and
 * handed to the inventory. A placed block installs itself once its post step succeeds and
 * withdraws when it is destroyed. The debug override block is separate: it is built on demand,
 * held by a static pointer, and is not installed by the code that makes it. One label table drives
 * the property list, so the labels and the two arrays share the same indexing.
 */
#include "game/state/CParamBlockMPUpgradeState.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "game/state/CInventoryManager.h"
#include "platform/Log.h"

#include <cstddef>

namespace InventoryParams {

QORV_REGISTER_PLACEABLE(CParamBlockMPUpgradeState, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockMPUpgradeState)
QORV_REGISTER_PROPERTY_LIST(CParamBlockMPUpgradeState)

CParamBlockMPUpgradeState* CParamBlockMPUpgradeState::spDebugOverride = nullptr;

namespace {

// Each upgradeable's unlock label, then its sets' level labels (null where a set has none).
struct SMPUpgradeLabels
{
    const char* mUnlocked;
    const char* maLevels[CParamBlockMPUpgradeState::kSets];
};
// The row number is the upgradeable's index and the column its set, so moving a row would tie its
// labels to another upgradeable's flag and levels.
const SMPUpgradeLabels kMPUpgradeLabels[CParamBlockMPUpgradeState::kUpgradeables] = {
    {"Deep Probe Unlocked", {"Probe Drain Speed Level", "Probe Ammo Level", "Probe Autoreturn Level"}},
    {"Ball Lightning Unlocked", {"Ball Lt. Arcs Level", "Ball Lt. Damage Level", nullptr}},
    {"Disintegrator Unlocked", {"Dis. Ammo Level", "Dis. Damage Level", nullptr}},
    {"Ion Mine Unlocked", {"Ion Det. Ammo Level", "Ion Det. Damage Level", nullptr}},
    {"Zapper Unlocked", {"Zap Chains Level", "Zap Damage Level", "Zap Splits Level"}},
    {"Zombie Gun Unlocked", {"Zombie Infection Level", "Zombie Targets Level", "Zombie Health Level"}},
    {"Zeth Shields Unlocked", {"Zeth Shields Level", nullptr, nullptr}},
    {"PK Carry Unlocked", {"PK Carry Level", nullptr, nullptr}},
    {"PK Hypnotize Unlocked", {"PK Hypnotize Level", nullptr, nullptr}},
    {"PK Bodysnatch Unlocked", {"PK Bodysnatch Level", nullptr, nullptr}},
    {"PK Transmogrify Unlocked", {"PK Transmog Level", nullptr, nullptr}},
    {"PK Brain Battle Unlocked", {"PK Battle Level", nullptr, nullptr}},
    {"Abduction Ray Unlocked", {"Abduct Drain Level", nullptr, nullptr}},
    {"Fire Beam Unlocked", {"Fire B. Battery Level", "Fire B. Damage Level", nullptr}},
    {"Electro Cone Unlocked", {"E. Cone Power Level", "E. Cone Duration Level", "E. Cone Recharge Level"}},
    {"Phase Splitter Unlocked", {"Phase Damage Level", "Phase Ammo Regen Level", nullptr}},
    {"Sonic Boom Unlocked", {"Sonic Damage Level", "Sonic Ammo Regen Level", nullptr}},
    {"UFO Shields Unlocked", {"UFO Shields Level", nullptr, nullptr}},
    {"UFO Cloak Unlocked", {"UFO Cloak Level", nullptr, nullptr}},
    {"Heat Beam Eyes Unlocked", {"Eyes Damage Level", nullptr, nullptr}},
    {"Spew Unlocked", {"Spew Cost Level", nullptr, nullptr}},
    {"Windbreaker Unlocked", {"Wind Cost Level", nullptr, nullptr}},
    {"Gorbo Batteries Unlocked", {"Gorbo Batt. Level", nullptr, nullptr}},
};

} // namespace

CParamBlockMPUpgradeState::CParamBlockMPUpgradeState()
{
    // Everything starts unlocked while the levels start at 0, so a level that leaves a flag unset
    // gets the upgradeable unlocked.
    for (bool& unlocked : mabUnlocked)
        unlocked = true;
}

CParamBlockMPUpgradeState::~CParamBlockMPUpgradeState()
{
    CInventoryManager* inventory = CInventoryManager::Instance();
    // Withdraw only when this block is the installed one. Another block may have been installed
    // since, and the debug override also passes through here when it is deleted; neither case may
    // clear a block that is still in use.
    if (inventory->GetUpgradeStatusBlock() == this)
        inventory->SetUpgradeStatusBlock(nullptr);
}

uint32_t CParamBlockMPUpgradeState::_onPostStuff()
{
    // The base step runs first and a nonzero result is a failure, so a block that failed is never
    // installed.
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result == 0)
        CInventoryManager::Instance()->SetUpgradeStatusBlock(this);
    return result;
}

CParamBlockMPUpgradeState* CParamBlockMPUpgradeState::GetDebugOverrideBlock()
{
    // The pointer stays null after a failed creation, so the next call tries again.
    if (!spDebugOverride)
    {
        spDebugOverride = new CParamBlockMPUpgradeState();
        if (spDebugOverride)
            spDebugOverride->SetName("UpgradeOverride");
        else
            Qorv::Log::Warning("Inventory", "no memory for the upgrade override block");
    }
    return spDebugOverride;
}

void CParamBlockMPUpgradeState::DestroyDebugOverrideBlock()
{
    // Deleting null does nothing, so this may be called without a block. Clearing the pointer
    // matters: the next GetDebugOverrideBlock then builds a new block, with the levels back at 0.
    delete spDebugOverride;
    spDebugOverride = nullptr;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockMPUpgradeState::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    for (unsigned int u = 0; u < kUpgradeables; ++u)
    {
        l.AddNewProperty(Qorv::BoolProperty::kTypeId, kMPUpgradeLabels[u].mUnlocked,
                         static_cast<unsigned int>(offsetof(CParamBlockMPUpgradeState, mabUnlocked) + u));
        // Sets without a label get no property, and their level stays 0 unless SetUpgradeLevel
        // writes it. "Zap Splits Level" is upgradeable 4, set 2: element 4 * 3 + 2 = 14, 56 bytes
        // into mauLevels.
        for (unsigned int set = 0; set < kSets; ++set)
            if (kMPUpgradeLabels[u].maLevels[set])
                l.AddNewProperty(Qorv::IntProperty::kTypeId, kMPUpgradeLabels[u].maLevels[set],
                                 static_cast<unsigned int>(offsetof(CParamBlockMPUpgradeState, mauLevels) +
                                                           (u * kSets + set) * sizeof(uint32_t)));
    }
    if (!l.AllAdded())
        Qorv::Log::Warning("CParamBlockMPUpgradeState", "a property type is not registered or a name repeats");
}
#pragma GCC diagnostic pop

} // namespace InventoryParams
