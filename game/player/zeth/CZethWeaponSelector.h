#pragma once
// The radial menu in which a player picks one of the alien's seven weapons,
// one per local player: holding the select button opens it on the weapon in
// hand, its ring (the shell's "zeth_weapon_selector") writes the weapon the
// player steps to, and the alien changes to it when the button is let go.
// Placed once in the HUD stream; the second player's copy is cloned. Main
// thread only.
#include "game/hud/CSplitFlashMenu.h"

class CZethWeaponSelector : public CSplitFlashMenu
{
public:
    static constexpr int kNumInstances = 2;

    // Entered as player 0's selector.
    CZethWeaponSelector();
    // Entered as the player's selector (players 0 and 1).
    explicit CZethWeaponSelector(int player);
    // Leaves the table when it is the entry there.
    ~CZethWeaponSelector() override;

    QORV_PLACEABLE_CLASS(CZethWeaponSelector)

    // The player's selector, or null.
    static CZethWeaponSelector* GetInstance(int player);

    // A weapon type of the alien (0 to 6), or -1 for none.
    int GetSelectedWeapon() const { return miSelectedWeapon; }
    void SetSelectedWeapon(int weapon) { miSelectedWeapon = weapon; }
    // The ring's highlight moved: the cursor sound.
    void OnCurrentIndexChanged();

protected:
    // The menu's step, then the enter sound.
    void _onEnable() override;
    // The menu's step, then the exit sound.
    void _onDisable() override;
    // The selection starts on the weapon in the player's alien's hand.
    void _onActivate() override;
    CSplitFlashMenu* _newForClone(int player) const override;

private:
    void _enter(int player);

    int miSelectedWeapon = 0;

    static CZethWeaponSelector* spaInstances[kNumInstances];
};
