/*
 * Makes the newest weapon menu reachable through a static pointer, plays the shell sounds for its
 * cursor, opening and closing, and starts its highlight on the weapon the saucer holds.
 */
#include "game/vehicles/CUfoWeaponSelector.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/hud/CShellSharedSoundParams.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/vehicles/CGameOidUfo.h"

QORV_REGISTER_PLACEABLE(CUfoWeaponSelector, CFlashMenu)

CUfoWeaponSelector* CUfoWeaponSelector::spInstance = nullptr;

CUfoWeaponSelector::CUfoWeaponSelector()
{
    spInstance = this;
}

CUfoWeaponSelector::~CUfoWeaponSelector()
{
    // A selector made later may have taken the pointer over; destroying an older one must not
    // clear it.
    if (spInstance == this)
        spInstance = nullptr;
}

void CUfoWeaponSelector::OnCurrentIndexChanged()
{
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kWeaponMenuCursorOver);
}

void CUfoWeaponSelector::_onEnable()
{
    CFlashMenu::_onEnable();
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kWeaponMenuEnter);
}

void CUfoWeaponSelector::_onDisable()
{
    CFlashMenu::_onDisable();
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kWeaponMenuExit);
}

void CUfoWeaponSelector::_onActivate()
{
    // With no saucer registered the highlight keeps its last value, which is -1 at first.
    if (const CGameOidUfo* ufo = CSharedAvatarManager::Instance()->GetUfo())
        miHighlightedIndex = ufo->GetCurrentWeaponType();
}
