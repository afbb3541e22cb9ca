#pragma once
// The upgrade state a two-player level fixes for the match: every
// upgradeable's unlock flag and the level of each of its sets. Placed, it
// installs itself in the inventory, which reads unlocks and levels from it
// until the level is flushed. One more block, built outside any level on
// first use, carries the ini's debug override levels.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

#include <cstdint>

namespace InventoryParams {

class CParamBlockMPUpgradeState : public CNamedObject
{
public:
    static constexpr unsigned int kUpgradeables = 23;
    static constexpr unsigned int kSets = 3;

    CParamBlockMPUpgradeState();
    ~CParamBlockMPUpgradeState() override;

    QORV_PLACEABLE_CLASS(CParamBlockMPUpgradeState)
    QORV_CLASS_PROPERTY_LIST(CParamBlockMPUpgradeState)

    // False outside the tables.
    bool IsUpgradeableUnlocked(unsigned int u) const { return u < kUpgradeables && mabUnlocked[u]; }
    // The low 16 bits of the stored level; 0 outside the tables.
    unsigned short GetUpgradeLevel(unsigned int u, unsigned int set) const
    {
        return u < kUpgradeables && set < kSets ? static_cast<unsigned short>(mauLevels[u][set] & 0xFFFF) : 0;
    }
    void SetUpgradeLevel(unsigned int u, unsigned int set, unsigned int level)
    {
        if (u < kUpgradeables && set < kSets)
            mauLevels[u][set] = level;
    }

    // The debug override block, made on first use (null when it cannot be
    // made); destroyed only by DestroyDebugOverrideBlock (shutdown, tests).
    static CParamBlockMPUpgradeState* GetDebugOverrideBlock();
    static void DestroyDebugOverrideBlock();

protected:
    uint32_t _onPostStuff() override;

private:
    bool mabUnlocked[kUpgradeables];
    uint32_t mauLevels[kUpgradeables][kSets] = {};

    static CParamBlockMPUpgradeState* spDebugOverride;
};

} // namespace InventoryParams
