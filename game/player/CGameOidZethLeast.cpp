// Least bodies of the on-foot alien's later behaviours: each keeps its place
// in the tick and does only what the rest of the alien needs now.
#include "game/player/CGameOidZeth.h"

#include "game/player/CLocalPlayer.h"
#include "game/player/CParamBlockZeth.h"
#include "game/player/CZethPKMenuWii.h"

void CGameOidZeth::ManageEntryToOtherAvatarMode()
{}

// Only the psychokinesis menu's mode closes its menu until the other menus come.
void CGameOidZeth::_clearZethSelectMode()
{
    mFlagsA.mbWeaponSelectOpen = false;
    CLocalPlayer* player = GetLocalPlayer();
    if (miSelectMode == kSelectPKMenu)
        if (CZethPKMenuWii* menu = CZethPKMenuWii::GetInstance(player ? player->GetLocalPlayerIndex() : -1))
        {
            menu->SetSelectedValue(CZethPKMenuWii::kValueCancel);
            menu->SetActive(false);
        }
    if (player)
        player->EndWeaponSelect();
    miSelectMode = kSelectNone;
}

void CGameOidZeth::SetMotionControlledUfoExit(const Qorv::Vector3&, const Qorv::Vector3&, float, int controllerIndex)
{
    Qorv::CallTrace::Record("CGameOidZeth::SetMotionControlledUfoExit", controllerIndex);
}

