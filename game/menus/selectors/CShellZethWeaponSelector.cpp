/*
 * Connects the ring to one player's weapon menu and alien, both looked up afresh through GetPlayer
 * at each use. SetGroupID therefore has to name the player before the ring serves the right one.
 */
#include "game/menus/selectors/CShellZethWeaponSelector.h"

#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/player/zeth/CZethWeaponSelector.h"

Qorv::Shell::Sequence* CreateShellZethWeaponSelector(const char*, unsigned)
{
    return new CShellZethWeaponSelector;
}

CZethWeaponSelector* CShellZethWeaponSelector::_menu() const
{
    return CZethWeaponSelector::GetInstance(GetPlayer());
}

bool CShellZethWeaponSelector::_isAllowedIndex(int i) const
{
    const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(GetPlayer());
    const CGameOidZeth* zeth = player ? player->GetZeth() : nullptr;
    return zeth && zeth->IsAllowedWeapon(static_cast<CGameOidZeth::EWeaponType>(i - 1));
}

int CShellZethWeaponSelector::_getCurrentIndex() const
{
    const CZethWeaponSelector* menu = _menu();
    // Entries count from 1, so 0 names no entry; weapon 0 shows as entry 1.
    return menu ? menu->GetSelectedWeapon() + 1 : 0;
}

void CShellZethWeaponSelector::_setCurrentIndex(int i)
{
    // The menu's change hook runs inside this call, before the menu receives the new weapon.
    CShellRadialSelector::_setCurrentIndex(i);
    if (CZethWeaponSelector* menu = _menu())
        menu->SetSelectedWeapon(i - 1);
}

void CShellZethWeaponSelector::_onCurrentIndexChanged()
{
    if (CZethWeaponSelector* menu = _menu())
        menu->OnCurrentIndexChanged();
}
