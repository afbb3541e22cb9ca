/*
 * Turns placed requirement blocks into entries of the inventory's upgrade tables. The properties
 * write straight into one static record, which the constructor resets and the post step validates,
 * adjusts and hands to the inventory. Because that record is shared, a block must finish its post
 * step before the next one is constructed; otherwise the reset wipes the values that were read.
 */
#include "game/state/CParamBlockUpgradeRequirement.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "game/state/CInventoryManager.h"
#include "platform/Log.h"

#include <cstdint>
#include <cstdio>

namespace InventoryParams {

QORV_REGISTER_PLACEABLE(CParamBlockUpgradeRequirement, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockUpgradeRequirement)
QORV_REGISTER_PROPERTY_LIST(CParamBlockUpgradeRequirement)

SRequirementDataBlock CParamBlockUpgradeRequirement::sDataBlock;

void SRequirementDataBlock::Reset()
{
    meUpgradeable = 0;
    miSetIndex = 0;
    // Levels count from 1, so an untouched record names the first level and passes the level
    // check, where 0 would fail.
    miLevel = 1;
    muUpgradeType = 0;
    for (unsigned int slot = 0; slot < kSlots; ++slot)
    {
        mabUse[slot] = false;
        // Three slots to a group: slots 0-2 give 0, slots 3-5 give 1 and slots 6-8 give 2. No
        // property sets this, so the slot alone decides the kind of requirement.
        mauGroup[slot] = slot / 3;
        maiIndex[slot] = -1;
        maiSubIndex[slot] = -1;
        mauCount[slot] = 0;
        mabHard[slot] = false;
    }
}

bool SRequirementDataBlock::Validate(const SRequirementDataBlock& block, const char* name)
{
    // Counts only the slots switched on: nine can be filled in, but an upgrade level holds at most
    // six.
    unsigned int used = 0;
    for (bool use : block.mabUse)
        used += use ? 1 : 0;
    const char* broken = nullptr;
    int value = 0;
    // The first value out of range is the one reported. The upgradeable is unsigned, so a negative
    // number written there becomes huge and fails this test too.
    if (block.meUpgradeable >= CInventoryManager::kUpgradeables)
        broken = "upgradeable", value = static_cast<int>(block.meUpgradeable);
    else if (block.miSetIndex < 0 || block.miSetIndex >= static_cast<int>(CInventoryManager::kUpgradeSets))
        broken = "set index", value = block.miSetIndex;
    else if (block.miLevel < 1 || block.miLevel > static_cast<int>(CInventoryManager::kUpgradeLevels))
        broken = "level", value = block.miLevel;
    else if (used > CInventoryManager::kRequirements)
        broken = "number of used requirements", value = static_cast<int>(used);
    if (!broken)
        return true;
    // The limits in this text are written out by hand and must be changed along with the
    // inventory's constants.
    Qorv::Log::Error("Inventory",
                     "%s: %s %d is outside the upgrade tables (23 upgradeables, 3 sets, levels 1-3, "
                     "6 requirements); not entered",
                     name ? name : "requirement", broken, value);
    return false;
}

namespace {

// The editor lists the 30th general item where item 33 (DNA) is meant, and
// designer types without the four that never count (0, 4, 8, 9).
void requirementRemapEditorValues(SRequirementDataBlock& block)
{
    // The loop ends before the mission data slots 6-8, whose values are already the ones the
    // tables use.
    for (unsigned int slot = 0; slot < 6; ++slot)
    {
        if (!block.mabUse[slot])
            continue;
        int& index = block.maiIndex[slot];
        if (slot < 3)
        {
            if (index == 29)
                index = 33;
            continue;
        }
        // Each step opens a gap for skipped types, and the order matters because later tests see
        // the shifted value. Editor 0 becomes 1, 2 becomes 3, 3 becomes 4 and then 5, 6 becomes 7,
        // 8 and then 10, and 8 ends at 12.
        index += 1;
        if (index > 3)
            index += 1;
        if (index > 7)
            index += 2;
    }
}

} // namespace

uint32_t CParamBlockUpgradeRequirement::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    SRequirementDataBlock& block = sDataBlock;
    // Checked before anything is changed or entered, so a rejected block leaves the inventory's
    // tables alone.
    if (!SRequirementDataBlock::Validate(block, GetName()))
        return 1;
    for (unsigned int slot = 0; slot < SRequirementDataBlock::kSlots; ++slot)
        if (block.mabUse[slot] && block.mauCount[slot] > CInventoryManager::kMaxRequirementCount)
        {
            Qorv::Log::Warning("Inventory", "%s: requirement %u asks for %u, kept at %u", GetName(), slot + 1,
                               block.mauCount[slot], CInventoryManager::kMaxRequirementCount);
            // Lowered before the record is entered, since the tables keep the count in a narrow
            // field that a larger number would not fit.
            block.mauCount[slot] = CInventoryManager::kMaxRequirementCount;
        }
    // Must run exactly once per block: the remap works in place, and a second pass would shift the
    // designer types again.
    requirementRemapEditorValues(block);
    CInventoryManager::Instance()->InitRequirement(block);
    return 0;
}

void CParamBlockUpgradeRequirement::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    // Bound by address to the static record rather than by offset into an object, so every block's
    // values land in the same place.
    SRequirementDataBlock& b = sDataBlock;
    // The research screen draws icon 4 x type + 1 to 4 x type + 4.
    l.AddNewEnumPropertyAt("Upgrade Item Type", &b.muUpgradeType, Qorv::PropertyValues::Range(0, (INT32_MAX - 4) / 4));
    l.AddNewEnumPropertyAt("Upgradeable", &b.meUpgradeable,
                           Qorv::PropertyValues::Count(CInventoryManager::kUpgradeables), Qorv::Property::kFailObject);
    l.AddNewPropertyAt(Qorv::IntProperty::kTypeId, "Upgrade Set Index", &b.miSetIndex);
    l.AddNewPropertyAt(Qorv::IntProperty::kTypeId, "Upgrade Level", &b.miLevel);
    // Names must outlive the list: one fixed table of every slot's labels.
    static char sNames[SRequirementDataBlock::kSlots][5][40];
    static const char* const kIndexLabels[3] = {"Inventory Item %u", "AI Designer Type %u", "Mission Set %u"};
    static const char* const kSubLabels[3] = {nullptr, "Event Type Item %u", "Mission Data %u"};
    // -1 (the default) stands for no item; designer types are the editor's nine that count.
    using Values = Qorv::PropertyValues;
    // One entry per group, in the order items, AI events, mission data. The items group has no
    // second index, so its sub-values entry below is empty and its sub-index stays at -1 from
    // Reset.
    const Values kIndexValues[3] = {Values::Range(-1, CInventoryManager::kGeneralItems - 1), Values::Range(-1, 8),
                                    Values::Range(-1, CInventoryManager::kMissionSets - 1)};
    const Values kSubValues[3] = {Values{}, Values::Range(-1, CInventoryManager::kAIEventTypes - 1),
                                  Values::Range(-1, CInventoryManager::kMissionData - 1)};
    for (unsigned int slot = 0; slot < SRequirementDataBlock::kSlots; ++slot)
    {
        // Labels count from 1 across all nine slots and do not restart per group. Slot 3 is in
        // group 1 and gets "AI Designer Type 4" and "Event Type Item 4".
        const unsigned int n = slot + 1;
        const unsigned int group = slot / 3;
        std::snprintf(sNames[slot][0], sizeof sNames[slot][0], "Use Requirement %u (max 6)", n);
        std::snprintf(sNames[slot][1], sizeof sNames[slot][1], kIndexLabels[group], n);
        std::snprintf(sNames[slot][3], sizeof sNames[slot][3], "Number Items Required %u", n);
        std::snprintf(sNames[slot][4], sizeof sNames[slot][4], "Is Hard Requirement %u", n);
        l.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, sNames[slot][0], &b.mabUse[slot]);
        l.AddNewEnumPropertyAt(sNames[slot][1], &b.maiIndex[slot], kIndexValues[group]);
        if (kSubLabels[group])
        {
            std::snprintf(sNames[slot][2], sizeof sNames[slot][2], kSubLabels[group], n);
            l.AddNewEnumPropertyAt(sNames[slot][2], &b.maiSubIndex[slot], kSubValues[group]);
        }
        l.AddNewPropertyAt(Qorv::IntProperty::kTypeId, sNames[slot][3], &b.mauCount[slot]);
        l.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, sNames[slot][4], &b.mabHard[slot]);
    }
    if (!l.AllAdded())
        Qorv::Log::Warning("CParamBlockUpgradeRequirement", "a property type is not registered or a name repeats");
}

} // namespace InventoryParams
