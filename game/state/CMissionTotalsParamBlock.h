#pragma once
// How many story missions, side missions (odd jobs), energy cells and
// datacores exist, in all (set 0) and on each map (sets 1-4); the statistics
// and the completion percentage divide the inventory's counts by it. Placed;
// the last one made is the game's until it is destroyed.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "game/state/CInventoryManager.h"

#include <cstdint>

class CMissionTotalsParamBlock : public CNamedObject
{
public:
    static constexpr unsigned int kMissionSets = 5;
    static constexpr unsigned int kMissionData = 5; // kind 4 is not used

    CMissionTotalsParamBlock();
    ~CMissionTotalsParamBlock() override;

    QORV_PLACEABLE_CLASS(CMissionTotalsParamBlock)
    QORV_CLASS_PROPERTY_LIST(CMissionTotalsParamBlock)

    static CMissionTotalsParamBlock* GetInstance() { return spInstance; }
    static bool HasInstance() { return spInstance != nullptr; }

    // The table's value for a mission-data key of kind 0-3 and set 0-4; 0 for any other key.
    unsigned int GetMaxNumberForItem(const CInventoryManager::InventoryItemSpec& spec) const;
    void SetMaxNumber(unsigned int set, unsigned int kind, unsigned int value)
    {
        if (set < kMissionSets && kind < kMissionData)
            mauTotals[set][kind] = value;
    }

private:
    uint32_t mauTotals[kMissionSets][kMissionData] = {};

    static CMissionTotalsParamBlock* spInstance;
};
