#pragma once
// The saucer's radial weapon menu: one in a level, placed in the HUD stream.
// Holding the selector button opens it on the weapon in hand; the shell's
// ring moves the highlight among the weapons the saucer allows, and letting
// go changes to the highlighted one. Main thread only.
#include "framework/object/PlaceableClass.h"
#include "game/hud/CFlashMenu.h"

class CUfoWeaponSelector : public CFlashMenu
{
public:
    CUfoWeaponSelector();
    ~CUfoWeaponSelector() override;

    QORV_PLACEABLE_CLASS(CUfoWeaponSelector)

    // The selector made last and still alive, or null.
    static CUfoWeaponSelector* GetInstance() { return spInstance; }

    // A saucer weapon type (-1 none, 0 to 4).
    int GetHighlightedIndex() const { return miHighlightedIndex; }
    void SetHighlightedIndex(int index) { miHighlightedIndex = index; }
    // The ring's highlight moved: the cursor sound.
    void OnCurrentIndexChanged();

protected:
    // The menu's step, then the enter sound.
    void _onEnable() override;
    // The menu's step, then the exit sound.
    void _onDisable() override;
    // The highlight starts on the saucer's weapon in hand.
    void _onActivate() override;

private:
    int miHighlightedIndex = -1;

    static CUfoWeaponSelector* spInstance;
};
