// The alien's select modes: while one of its menus is open (weapon selector,
// navigation computer, research, saucer entry, psychokinesis), the player is
// in weapon selection and this frame step replaces the usual control flow.
// A one-player game pauses the simulation meanwhile; in a two-player game the
// other player plays on, so a cutscene or the mission report closes the menu.
#include "game/player/zeth/CGameOidZeth.h"

#include "framework/media/CCutscene.h"
#include "game/state/CMissionReport.h"
#include "game/hud/CResearchMenu.h"
#include "game/hud/CStarmap.h"
#include "game/player/CCameraAvatar.h"
#include "game/state/CLocalPlayer.h"
#include "game/player/zeth/CZethPKMenuWii.h"
#include "game/player/zeth/CZethUFOEntryMenu.h"
#include "game/player/zeth/CZethWeaponSelector.h"
#include "game/state/ProtoControls.h"
#include "platform/Log.h"

namespace {

int zethLocalIndex(const CLocalPlayer* player)
{
    return player ? player->GetLocalPlayerIndex() : -1;
}

} // namespace

bool CGameOidZeth::IsWeaponSelectorActive() const
{
    const CZethWeaponSelector* selector = CZethWeaponSelector::GetInstance(zethLocalIndex(GetLocalPlayer()));
    return selector && selector->IsEnabled();
}

void CGameOidZeth::_lockCameraForSelect(bool lock)
{
    if (!_isMultiplayerGame())
        return;
    CLocalPlayer* player = GetLocalPlayer();
    CCamera* camera = player ? player->GetCamera(CLocalPlayer::kCameraZeth) : nullptr;
    if (auto* avatarCamera = camera ? static_cast<CCameraAvatar*>(camera->GetAs(&CCameraAvatar::s_ClassInfo)) : nullptr)
        avatarCamera->SetCameraLock(lock);
}

void CGameOidZeth::_beginWeaponSelect()
{
    CLocalPlayer* player = GetLocalPlayer();
    _lockCameraForSelect(true);
    if (CZethWeaponSelector* selector = CZethWeaponSelector::GetInstance(zethLocalIndex(player)))
        selector->SetActive(true);
    miSelectMode = kSelectWeapon;
    if (player)
        player->BeginWeaponSelect();
}

void CGameOidZeth::WeaponSelectUpdate(float)
{
    switch (miSelectMode)
    {
        case kSelectWeapon:
            _weaponSelectorStep();
            break;
        case kSelectStarmap:
            if (!CStarmap::GetInstance() || CStarmap::GetInstance()->IsDone())
                _endStarmap();
            break;
        case kSelectResearch:
            if (!CResearchMenu::GetInstance() || CResearchMenu::GetInstance()->IsDone())
                _endResearch();
            break;
        case kSelectUfoEntry:
            _ufoEntryMenuStep();
            break;
        case kSelectPKMenu:
            _pkMenuSelectUpdate();
            break;
        default:
            break;
    }
    if (!_isMultiplayerGame())
        return;
    const bool reportShown = CMissionReport::HasInstance() && CMissionReport::GetInstance()->IsShown();
    if (reportShown || CCutscene::GetActiveCutscene())
        _clearZethSelectMode();
}

void CGameOidZeth::_weaponSelectorStep()
{
    mFlagsB.mbWeaponChangePending = true;
    if (_checkAction(ProtoControls::ACTION_WEAPON_SELECT))
        return; // still held
    CLocalPlayer* player = GetLocalPlayer();
    CZethWeaponSelector* selector = CZethWeaponSelector::GetInstance(zethLocalIndex(player));
    // Without a selector the choice is the weapon in hand: nothing changes.
    const EWeaponType chosen = selector ? static_cast<EWeaponType>(selector->GetSelectedWeapon()) : meCurrentWeapon;
    if (selector)
        selector->SetActive(false);
    _lockCameraForSelect(false);
    Qorv::Log::Debug("ZethWeaponSelector", "player %d chose %s", zethLocalIndex(player), GetWeaponScriptName(chosen));
    _changeWeapon(chosen);
    if (player)
        player->EndWeaponSelect();
    miSelectMode = kSelectNone;
}

void CGameOidZeth::_ufoEntryMenuStep()
{
    const CZethUFOEntryMenu* menu = CZethUFOEntryMenu::GetInstance();
    if (!menu)
    {
        // The menu went with its level: nothing can be chosen any more.
        _hideUfoEntryMenu();
        return;
    }
    if (!menu->IsChosen())
        return;
    const int index = menu->GetCurrentIndex();
    _hideUfoEntryMenu();
    switch (index)
    {
        case CZethUFOEntryMenu::kEntryEnterUfo:
            _startSwitchToUFO();
            break;
        case CZethUFOEntryMenu::kEntryStarmap:
            _beginStarmap();
            break;
        case CZethUFOEntryMenu::kEntryResearch:
            _beginResearch();
            break;
        case CZethUFOEntryMenu::kEntrySummonUfo:
            _summonUFO();
            break;
        case CZethUFOEntryMenu::kEntrySummonGorbo:
            _summonGorbo();
            break;
        default: // 0 or less, 3 and above 6 only close the menu
            break;
    }
}

void CGameOidZeth::_clearZethSelectMode()
{
    CLocalPlayer* player = GetLocalPlayer();
    const int index = zethLocalIndex(player);
    switch (miSelectMode)
    {
        case kSelectWeapon:
            if (CZethWeaponSelector* selector = CZethWeaponSelector::GetInstance(index))
                selector->SetActive(false);
            // Closing it any other way frees the camera too, or it would stay locked after a cutscene.
            _lockCameraForSelect(false);
            break;
        case kSelectStarmap:
            if (CStarmap* starmap = CStarmap::GetInstance())
                starmap->SetActive(false);
            break;
        case kSelectResearch:
            if (CResearchMenu* research = CResearchMenu::GetInstance())
                research->SetActive(false);
            break;
        case kSelectUfoEntry:
            if (CZethUFOEntryMenu* menu = CZethUFOEntryMenu::GetInstance())
                menu->SetActive(false);
            mFlagsB.mbSaucerMenuOpen = false;
            break;
        case kSelectPKMenu:
            if (CZethPKMenuWii* menu = CZethPKMenuWii::GetInstance(index))
            {
                menu->SetSelectedValue(CZethPKMenuWii::kValueCancel);
                menu->SetActive(false);
            }
            break;
        default:
            break;
    }
    mFlagsA.mbWeaponSelectOpen = false;
    if (player)
        player->EndWeaponSelect();
    miSelectMode = kSelectNone;
}
