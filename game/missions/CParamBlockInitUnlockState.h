#pragma once
// The level's initial unlock block. Its switch says whether the next block
// placed applies its unlocks: on at program start and for a new game on a
// save slot, off once a save is loaded, so that a loaded game keeps the
// unlocks it saved.
namespace InventoryParams {

class CParamBlockInitUnlockState
{
public:
    static void EnableInitialUnlocks(bool enable) { sbUseUnlocks = enable; }
    static bool AreInitialUnlocksEnabled() { return sbUseUnlocks; }

private:
    static bool sbUseUnlocks;
};

} // namespace InventoryParams
