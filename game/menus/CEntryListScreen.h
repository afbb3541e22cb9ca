#pragma once
// An arrow text list of one row per entry that may be locked (the guide's
// entries, the unlockables): a locked row reads "UNLOCK_LOCKED" and has no
// hint; ACCEPT on an unlocked row is the subclass's, and counts as handled
// either way before the list sees it. No row opens.
#include "game/menus/CArrowTextList.h"

class CEntryListScreen : public CArrowTextList
{
public:
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;

protected:
    int _getNumberOfSubsetRows() override { return 0; }
    bool _isArrowLine(int) override { return false; }
    const unsigned short* _getRowLabelString(int row) override;
    void _updateHintTexts(int row) override;

    // Rows at or past the entry count are never unlocked.
    virtual bool _isEntryUnlocked(int row) = 0;
    virtual const unsigned short* _getUnlockedLabel(int row) = 0;
    virtual void _onAcceptEntry(int row) = 0;
    // The left hint's text on an unlocked row, beside "HINT_LABEL_A".
    virtual const char* _getHintTextTag() const = 0;
};
