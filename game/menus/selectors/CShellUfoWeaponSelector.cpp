/*
 * Ties the ring to two objects: the shared saucer decides which entries are allowed, and the
 * weapon menu holds the highlight. Ring entry 1 is weapon 0 in both.
 */
#include "game/menus/selectors/CShellUfoWeaponSelector.h"

#include "game/state/CSharedAvatarManager.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CUfoWeaponSelector.h"

bool CShellUfoWeaponSelector::_isAllowedIndex(int i) const
{
    const CSharedAvatarManager* avatars = CSharedAvatarManager::Instance();
    const CGameOidUfo* ufo = avatars ? avatars->GetUfo() : nullptr;
    return ufo && ufo->IsAllowedWeapon(static_cast<CGameOidUfo::EWeaponType>(i - 1));
}

int CShellUfoWeaponSelector::_getCurrentIndex() const
{
    const CUfoWeaponSelector* menu = CUfoWeaponSelector::GetInstance();
    return menu ? menu->GetHighlightedIndex() + 1 : 1;
}

void CShellUfoWeaponSelector::_setCurrentIndex(int i)
{
    // The base runs the change hook only for a new index, and before the highlight is written; the
    // write itself happens even for an unchanged index.
    CShellRadialSelector::_setCurrentIndex(i);
    if (CUfoWeaponSelector* menu = CUfoWeaponSelector::GetInstance())
        menu->SetHighlightedIndex(i - 1);
}

void CShellUfoWeaponSelector::_onCurrentIndexChanged()
{
    if (CUfoWeaponSelector* menu = CUfoWeaponSelector::GetInstance())
        menu->OnCurrentIndexChanged();
}
