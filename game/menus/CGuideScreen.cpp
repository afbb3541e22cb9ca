#include "game/menus/CGuideScreen.h"

#include <cstring>

#include "engine/core/text/StringTableManager.h"
#include "game/hud/CPauseMenu.h"
#include "game/menus/CGuideParams.h"
#include "game/state/CInventoryManager.h"

namespace {

bool unlockedGuideEntry(int row)
{
    return row >= 0 && row < static_cast<int>(CInventoryManager::kGuideHints) &&
           CInventoryManager::Instance()->IsGuideHintUnlocked(static_cast<unsigned>(row), false);
}

} // namespace

int CGuideScreen::_getNumberOfRows()
{
    return static_cast<int>(CInventoryManager::kGuideHints);
}

const unsigned short* CGuideScreen::_getRowLabelString(int row)
{
    if (row < 0 || row >= _getNumberOfRows())
        return kEmptyText;
    if (!unlockedGuideEntry(row))
        return Qorv::StringTableManager::TextOrEmpty("UNLOCK_LOCKED");
    const CGuideParams* guide = CGuideParams::GetInstance();
    return guide ? guide->GetHintDisplayName(row) : kEmptyText;
}

const unsigned short* CGuideScreen::_getRowDataString(int)
{
    return kEmptyText;
}

void CGuideScreen::_updateHintTexts(int row)
{
    if (unlockedGuideEntry(row))
        _setLeftHintTexts("HINT_LABEL_A", "HINT_SELECT");
    else
        _clearLeftHintTexts();
}

int CGuideScreen::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    if (name && std::strcmp(name, "ACCEPT") == 0)
    {
        const int row = _cursorRow();
        CPauseMenu* pause = CPauseMenu::GetInstance();
        if (unlockedGuideEntry(row) && pause)
            pause->ShowHint(row, false);
        CArrowTextList::ExecuteCommand(name, argc, argv);
        return 1;
    }
    return CArrowTextList::ExecuteCommand(name, argc, argv);
}
