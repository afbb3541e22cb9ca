/*
 * Lists the guide's entries: the inventory says which rows are unlocked, the guide object names
 * them, and an accepted row goes to the pause menu by its number.
 */
#include "game/menus/CGuideScreen.h"

#include "game/hud/CPauseMenu.h"
#include "game/menus/CGuideParams.h"
#include "game/state/CInventoryManager.h"

int CGuideScreen::_getNumberOfRows()
{
    return static_cast<int>(CInventoryManager::kGuideHints);
}

bool CGuideScreen::_isEntryUnlocked(int row)
{
    // The sign is tested before the cast, which would turn row -1 into a huge entry number.
    return row >= 0 && row < _getNumberOfRows() &&
           CInventoryManager::Instance()->IsGuideHintUnlocked(static_cast<unsigned>(row), false);
}

const unsigned short* CGuideScreen::_getUnlockedLabel(int row)
{
    const CGuideParams* guide = CGuideParams::GetInstance();
    return guide ? guide->GetHintDisplayName(row) : kEmptyText;
}

void CGuideScreen::_onAcceptEntry(int row)
{
    if (CPauseMenu* pause = CPauseMenu::GetInstance())
        pause->ShowHint(row, false);
}
