#pragma once
// The level's initial unlock block: what a new game starts with unlocked
// (upgradeables, the mech, the saucer, maps). It applies once after program
// start and once after each EnableInitialUnlocks(true): a new game on a save
// slot enables it, loading a save and travelling by the starmap disable it,
// so that a loaded game keeps the unlocks it saved. Flags that are false
// leave their unlock as it is, unless "ResetLocks" is set.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

#include <cstdint>

namespace InventoryParams {

class CParamBlockInitUnlockState : public CNamedObject
{
public:
    static constexpr unsigned int kUpgradeables = 23;
    static constexpr unsigned int kMaps = 4;

    CParamBlockInitUnlockState();

    QORV_PLACEABLE_CLASS(CParamBlockInitUnlockState)
    QORV_CLASS_PROPERTY_LIST(CParamBlockInitUnlockState)

    static void EnableInitialUnlocks(bool enable) { sbUseUnlocks = enable; }
    static bool AreInitialUnlocksEnabled() { return sbUseUnlocks; }

    // The unlocks as the post step applies them.
    void Apply() const;

    bool mabUpgradeableUnlocked[kUpgradeables];
    bool mbGorboUnlocked = false;
    bool mbSaucerUnlocked = false;
    bool mabMapUnlocked[kMaps];
    bool mbResetLocks = false;

protected:
    uint32_t _onPostStuff() override;

private:
    static bool sbUseUnlocks;
};

} // namespace InventoryParams
