#pragma once
// One level of an upgrade set: which upgradeable, set and level, the level's
// icon kind, and up to six requirements chosen among nine slots (items 1-3,
// AI events 4-6, mission data 7-9). Every block fills the one scratch record
// that its constructor resets; the post step enters it into the inventory's
// tables. The object keeps nothing of its own.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

#include <cstdint>

namespace InventoryParams {

struct SRequirementDataBlock
{
    static constexpr unsigned int kSlots = 9;

    uint32_t meUpgradeable;
    int32_t miSetIndex; // 0-based
    int32_t miLevel;    // 1-based
    uint32_t muUpgradeType;
    bool mabUse[kSlots];
    uint32_t mauGroup[kSlots]; // fixed by slot
    int32_t maiIndex[kSlots];
    int32_t maiSubIndex[kSlots];
    uint32_t mauCount[kSlots];
    bool mabHard[kSlots];

    void Reset();
    // Whether the record fits the tables: upgradeable below 23, set 0-2,
    // level 1-3, at most 6 slots used. Logs what breaks, naming the block.
    static bool Validate(const SRequirementDataBlock& block, const char* name);
};

class CParamBlockUpgradeRequirement : public CNamedObject
{
public:
    CParamBlockUpgradeRequirement() { sDataBlock.Reset(); }

    QORV_PLACEABLE_CLASS(CParamBlockUpgradeRequirement)
    QORV_CLASS_PROPERTY_LIST(CParamBlockUpgradeRequirement)

    static SRequirementDataBlock sDataBlock;

protected:
    // Remaps the editor's values, saturates counts past the 15-bit field and
    // enters the record; a record that does not fit the tables fails the block.
    uint32_t _onPostStuff() override;
};

} // namespace InventoryParams
