/*
 * Puts a lock in front of an arrow text list: the subclass's _isEntryUnlocked decides whether a
 * row can be accepted, what it reads and whether it has a hint.
 */
#include "game/menus/CEntryListScreen.h"

#include <cstring>

#include "engine/core/text/StringTableManager.h"

int CEntryListScreen::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    if (!name || std::strcmp(name, "ACCEPT") != 0)
        return CArrowTextList::ExecuteCommand(name, argc, argv);
    const int row = _cursorRow();
    if (_isEntryUnlocked(row))
        _onAcceptEntry(row);
    CArrowTextList::ExecuteCommand(name, argc, argv);
    return 1;
}

const unsigned short* CEntryListScreen::_getRowLabelString(int row)
{
    // Tested before the lock, because a row past the end also counts as not unlocked and would
    // read as a locked entry instead of empty.
    if (row < 0 || row >= _getNumberOfRows())
        return kEmptyText;
    if (!_isEntryUnlocked(row))
        return Qorv::StringTableManager::TextOrEmpty("UNLOCK_LOCKED");
    return _getUnlockedLabel(row);
}

void CEntryListScreen::_updateHintTexts(int row)
{
    if (_isEntryUnlocked(row))
        _setLeftHintTexts("HINT_LABEL_A", _getHintTextTag());
    else
        _clearLeftHintTexts();
}
