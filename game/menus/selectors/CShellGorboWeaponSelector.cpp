/*
 * Keeps the ring and the level's attack menu on the same entry, converting between the ring's
 * indices from 1 and the menu's from 0.
 */
#include "game/menus/selectors/CShellGorboWeaponSelector.h"

#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGorboWeaponSelector.h"

bool CShellGorboWeaponSelector::_isAllowedIndex(int i) const
{
    return CGameOidGorbo::IsAllowedAttackMode(static_cast<CGameOidGorbo::EGorboAttackMode>(i - 1));
}

int CShellGorboWeaponSelector::_getCurrentIndex() const
{
    const CGorboWeaponSelector* menu = CGorboWeaponSelector::spInstance;
    return menu ? menu->GetCurrentIndex() + 1 : 1;
}

void CShellGorboWeaponSelector::_setCurrentIndex(int i)
{
    // The base runs the change hook, so the menu's OnCurrentIndexChanged comes before the new
    // highlight is written.
    CShellRadialSelector::_setCurrentIndex(i);
    if (CGorboWeaponSelector* menu = CGorboWeaponSelector::spInstance)
        menu->SetCurrentIndex(i - 1);
}

void CShellGorboWeaponSelector::_onCurrentIndexChanged()
{
    if (CGorboWeaponSelector* menu = CGorboWeaponSelector::spInstance)
        menu->OnCurrentIndexChanged();
}
