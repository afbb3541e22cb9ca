#pragma once
// The ring of the alien's weapon menu ("zeth_weapon_selector"): entry i
// stands for weapon type i - 1. It shows and writes the selected weapon of
// its player's CZethWeaponSelector and offers only the weapons that player's
// alien may use.
#include "game/menus/selectors/CShellRadialSelector.h"

class CZethWeaponSelector;

class CShellZethWeaponSelector : public CShellRadialSelector
{
public:
    CShellZethWeaponSelector() = default;
    ~CShellZethWeaponSelector() override = default;

protected:
    Object* _newForClone() const override { return new CShellZethWeaponSelector; }
    // The player's alien allows weapon i - 1; false without a local player or alien.
    bool _isAllowedIndex(int i) const override;
    // The menu's selected weapon + 1; 0 without the menu.
    int _getCurrentIndex() const override;
    // The ring's step, then the menu's selected weapon = i - 1.
    void _setCurrentIndex(int i) override;
    // The menu's cursor sound.
    void _onCurrentIndexChanged() override;

private:
    CZethWeaponSelector* _menu() const;
};

// The shell's creator of "zeth_weapon_selector" rings.
Qorv::Shell::Sequence* CreateShellZethWeaponSelector(const char* name, unsigned typeId);
