#pragma once
// The ring of the mech's attack menu ("gorbo_weapon_selector"): entry i
// stands for attack mode i - 1. It shows and writes the highlighted mode of
// the level's CGorboWeaponSelector and offers only the modes the mech allows.
#include "game/menus/selectors/CShellRadialSelector.h"

class CShellGorboWeaponSelector : public CShellRadialSelector
{
public:
    CShellGorboWeaponSelector() = default;
    ~CShellGorboWeaponSelector() override = default;

protected:
    Object* _newForClone() const override { return new CShellGorboWeaponSelector; }
    // The mech allows attack mode i - 1.
    bool _isAllowedIndex(int i) const override;
    // The menu's highlighted mode + 1; 1 without the menu.
    int _getCurrentIndex() const override;
    // The ring's step, then the menu's highlight = i - 1 (only when the menu exists).
    void _setCurrentIndex(int i) override;
    // The menu's cursor sound.
    void _onCurrentIndexChanged() override;
};
