/*
 * Keeps the table of mission totals and answers how many of an item exist. InitPropertyList ties
 * each label to one cell of mauTotals, and GetMaxNumberForItem reads a cell back by the set and
 * kind in an inventory key. The constructor and destructor maintain the static pointer through
 * which callers reach the block.
 */
#include "game/state/CMissionTotalsParamBlock.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/IntProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "platform/Log.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CMissionTotalsParamBlock, CNamedObject)
QORV_SHARED_DEFINITION(CMissionTotalsParamBlock)
QORV_REGISTER_PROPERTY_LIST(CMissionTotalsParamBlock)

CMissionTotalsParamBlock* CMissionTotalsParamBlock::spInstance = nullptr;

CMissionTotalsParamBlock::CMissionTotalsParamBlock()
{
    // The newest block wins. The one it displaces is not remembered, so destroying the newest
    // leaves no instance even while an older block is alive.
    spInstance = this;
}

// A newer block may have taken the place already: leave it.
CMissionTotalsParamBlock::~CMissionTotalsParamBlock()
{
    if (spInstance == this)
        spInstance = nullptr;
}

unsigned int CMissionTotalsParamBlock::GetMaxNumberForItem(const CInventoryManager::InventoryItemSpec& spec) const
{
    // Both parts are signed, so they are tested against 0 before they index the table. Set 0 holds
    // its own stored totals, not a sum over the maps.
    const int set = spec.GetIndex();
    const int kind = spec.GetSubIndex();
    if (spec.GetGroup() != CInventoryManager::kGroupMissionData || set < 0 || set >= static_cast<int>(kMissionSets) ||
        kind < 0 || kind >= static_cast<int>(CInventoryManager::kMissionDataPercentComplete))
        return 0;
    return mauTotals[set][kind];
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CMissionTotalsParamBlock::InitPropertyList()
{
    static const char* const kLabels[kMissionSets][4] = {
        {"Total Story Missions to Complete", "Total Odd Jobs to Complete", "Total Datacores", "Total Energy Cells"},
        {"Dozerora Story Missions to Complete", "Dozerora Odd Jobs to Complete", "Dozerora Datacores",
         "Dozerora Energy Cells"},
        {"Riduzizor Story Missions to Complete", "Riduzizor Odd Jobs to Complete", "Riduzizor Datacores",
         "Riduzizor Energy Cells"},
        {"Dornvale Story Missions to Complete", "Dornvale Odd Jobs to Complete", "Dornvale Datacores",
         "Dornvale Energy Cells"},
        {"Vodav Story Missions to Complete", "Vodav Odd Jobs to Complete", "Vodav Datacores", "Vodav Energy Cells"}};
    // Columns in label order: story missions, side missions, datacores, energy cells.
    static const unsigned int kKinds[4] = {0, 1, 3, 2};
    // The offset is a flat cell index times four bytes. "Riduzizor Datacores" is set 2, column 2,
    // kind 3: cell 2 * 5 + 3 = 13, 52 bytes into mauTotals.
    for (unsigned int set = 0; set < kMissionSets; ++set)
        for (unsigned int column = 0; column < 4; ++column)
            sPropertyList.AddNewProperty(
                Qorv::IntProperty::kTypeId, kLabels[set][column],
                static_cast<unsigned int>(offsetof(CMissionTotalsParamBlock, mauTotals) +
                                          (set * kMissionData + kKinds[column]) * sizeof(uint32_t)));
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CMissionTotalsParamBlock", "a property type is not registered or a name repeats");
}
#pragma GCC diagnostic pop
