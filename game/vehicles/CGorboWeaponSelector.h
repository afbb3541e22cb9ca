#pragma once
// The mech's attack menu: holding the mech's select button opens it on the
// attack mode in use, the shell's ring writes the mode the player steps to,
// and the mech takes it when the button is let go. One is placed in the HUD
// stream; the last one made is the one the mech opens. Main thread only.
#include "game/hud/CFlashMenu.h"

class CGorboWeaponSelector : public CFlashMenu
{
public:
    CGorboWeaponSelector();
    // Leaves spInstance when it is the one there.
    ~CGorboWeaponSelector() override;

    QORV_PLACEABLE_CLASS(CGorboWeaponSelector)

    // The highlighted attack mode.
    int GetCurrentIndex() const { return miCurrentIndex; }
    void SetCurrentIndex(int index) { miCurrentIndex = index; }
    // The ring's highlight moved: the cursor sound.
    void OnCurrentIndexChanged();

    static CGorboWeaponSelector* spInstance;

protected:
    // The menu's step, then the enter sound.
    void _onEnable() override;
    // The menu's step, then the exit sound.
    void _onDisable() override;
    // The selection starts on the mech's attack mode.
    void _onActivate() override;
    void _onDeactivate() override;

private:
    int miCurrentIndex = 0;
};
