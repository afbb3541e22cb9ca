// Least bodies of the on-foot alien's later behaviours: each keeps its place
// in the tick and does only what the rest of the alien needs now.
#include "game/player/CGameOidZeth.h"

#include "game/missions/CResearchMenu.h"
#include "game/missions/CStarmap.h"
#include "game/player/CLocalPlayer.h"
#include "game/player/CZethPKMenuWii.h"
#include "game/player/CZethUFOEntryMenu.h"

// Closes the open menu, whichever it is; the weapon selector's comes with it.
void CGameOidZeth::_clearZethSelectMode()
{
    CLocalPlayer* player = GetLocalPlayer();
    switch (miSelectMode)
    {
        case kSelectStarmap:
            CStarmap::GetInstance()->SetActive(false);
            break;
        case kSelectResearch:
            CResearchMenu::GetInstance()->SetActive(false);
            break;
        case kSelectUfoEntry:
            if (CZethUFOEntryMenu* menu = CZethUFOEntryMenu::GetInstance())
                menu->SetActive(false);
            mFlagsB.mbSaucerMenuOpen = false;
            break;
        case kSelectPKMenu:
            if (CZethPKMenuWii* menu = CZethPKMenuWii::GetInstance(player ? player->GetLocalPlayerIndex() : -1))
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
