/*
 * Keeps one weapon menu per local player in a static table and seeds its selection from the
 * player's alien. The default constructor takes slot 0 and the cloning constructor takes the slot
 * of its player, so GetInstance finds either. Activation copies the weapon in hand; enable and
 * disable wrap the split menu's steps with sounds.
 */
#include "game/player/zeth/CZethWeaponSelector.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/hud/CShellSharedSoundParams.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"

QORV_REGISTER_PLACEABLE(CZethWeaponSelector, CSplitFlashMenu)

CZethWeaponSelector* CZethWeaponSelector::spaInstances[kNumInstances] = {};

CZethWeaponSelector::CZethWeaponSelector()
{
    _enter(0);
}

CZethWeaponSelector::CZethWeaponSelector(int player) : CSplitFlashMenu(player)
{
    _enter(player);
}

CZethWeaponSelector::~CZethWeaponSelector()
{
    // Compares each slot, so a menu that a later one replaced leaves the newcomer's entry alone.
    for (CZethWeaponSelector*& entry : spaInstances)
        if (entry == this)
            entry = nullptr;
}

void CZethWeaponSelector::_enter(int player)
{
    // A player outside the table gets a working menu that GetInstance cannot find.
    if (player >= 0 && player < kNumInstances)
        spaInstances[player] = this;
}

CZethWeaponSelector* CZethWeaponSelector::GetInstance(int player)
{
    return player >= 0 && player < kNumInstances ? spaInstances[player] : nullptr;
}

void CZethWeaponSelector::OnCurrentIndexChanged()
{
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kWeaponMenuCursorOver);
}

void CZethWeaponSelector::_onEnable()
{
    CSplitFlashMenu::_onEnable();
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kWeaponMenuEnter);
}

void CZethWeaponSelector::_onDisable()
{
    CSplitFlashMenu::_onDisable();
    CShellSharedSoundParams::PlayShellSound(CShellSharedSoundParams::kWeaponMenuExit);
}

void CZethWeaponSelector::_onActivate()
{
    const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(miControllerId);
    // Without a player or an alien the earlier selection stays.
    if (const CGameOidZeth* zeth = player ? player->GetZeth() : nullptr)
        miSelectedWeapon = zeth->GetCurrentWeaponIndex();
}

CSplitFlashMenu* CZethWeaponSelector::_newForClone(int player) const
{
    return new CZethWeaponSelector(player);
}
