#pragma once
// The ring of the saucer's weapon menu ("ufo_weapon_selector"): entry i
// stands for saucer weapon type i - 1. It shows and writes the highlighted
// weapon of the level's CUfoWeaponSelector and offers only the weapons the
// saucer allows.
#include "game/menus/selectors/CShellRadialSelector.h"

class CUfoWeaponSelector;

class CShellUfoWeaponSelector : public CShellRadialSelector
{
public:
    CShellUfoWeaponSelector() = default;
    ~CShellUfoWeaponSelector() override = default;

protected:
    Object* _newForClone() const override { return new CShellUfoWeaponSelector; }
    // The saucer allows weapon i - 1; false without a saucer.
    bool _isAllowedIndex(int i) const override;
    // The menu's highlighted weapon + 1; 1 without the menu.
    int _getCurrentIndex() const override;
    // The ring's step, then the menu's highlight = i - 1 (only when the menu exists).
    void _setCurrentIndex(int i) override;
    // The menu's cursor sound.
    void _onCurrentIndexChanged() override;
};
