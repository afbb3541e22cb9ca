// Least bodies of the alien's way into the saucer and the mech: the
// saucer-entry menu and what it opens keep their select modes; entering and
// summoning are only traced.
#include "game/player/CGameOidZeth.h"

#include "engine/core/system/CallTrace.h"
#include "game/main/QexIni.h"
#include "game/missions/CResearchMenu.h"
#include "game/missions/CStarmap.h"
#include "game/player/CLocalPlayer.h"
#include "game/player/CZethUFOEntryMenu.h"

// Leaves the select mode, the avatar and the player's flags as they are; the call goes no further
// than a trace with the player's id.
void CGameOidZeth::_startSwitchToUFO()
{
    Qorv::CallTrace::Record("CGameOidZeth::_startSwitchToUFO", GetPlayerId());
}

void CGameOidZeth::_summonUFO()
{
    Qorv::CallTrace::Record("CGameOidZeth::_summonUFO", GetPlayerId());
}

void CGameOidZeth::_summonGorbo()
{
    Qorv::CallTrace::Record("CGameOidZeth::_summonGorbo", GetPlayerId());
}

void CGameOidZeth::_hideUfoEntryMenu()
{
    // Either sign, the flag or the select mode, counts as an open menu. With neither, the call
    // returns early, so a starmap or research selection in progress is not ended by it.
    if (!mFlagsB.mbAvatarSwitchMenu && miSelectMode != kSelectUfoEntry)
        return;
    if (CZethUFOEntryMenu* menu = CZethUFOEntryMenu::GetInstance())
        menu->SetActive(false);
    if (CLocalPlayer* player = GetLocalPlayer())
        player->EndWeaponSelect();
    miSelectMode = kSelectNone;
    mFlagsB.mbAvatarSwitchMenu = false;
}

void CGameOidZeth::_beginStarmap()
{
    // The ini switch is tested before anything changes, so a disabled starmap leaves the select
    // mode alone and pushes no simulation pause.
    if (g_QexIniData.mbDisableStarmap)
        return;
    CStarmap::GetInstance()->SetActive(true);
    miSelectMode = kSelectStarmap;
    // BeginWeaponSelect may hold the simulation, so _endStarmap has to follow to let it go again.
    if (CLocalPlayer* player = GetLocalPlayer())
        player->BeginWeaponSelect();
}

void CGameOidZeth::_endStarmap()
{
    CStarmap::GetInstance()->SetActive(false);
    if (CLocalPlayer* player = GetLocalPlayer())
        player->EndWeaponSelect();
    miSelectMode = kSelectNone;
}

void CGameOidZeth::_beginResearch()
{
    CResearchMenu::GetInstance()->SetActive(true);
    miSelectMode = kSelectResearch;
    if (CLocalPlayer* player = GetLocalPlayer())
        player->BeginWeaponSelect();
}

void CGameOidZeth::_endResearch()
{
    CResearchMenu::GetInstance()->SetActive(false);
    // EndWeaponSelect returns at once when no selection is held, so an extra call pops nothing.
    if (CLocalPlayer* player = GetLocalPlayer())
        player->EndWeaponSelect();
    miSelectMode = kSelectNone;
}
