#pragma once
// The shell kind "guide_screen": the 54 guide entries, one row each, named
// when unlocked; ACCEPT on an unlocked entry shows it in the pause menu.
#include "game/menus/CEntryListScreen.h"

class CGuideScreen : public CEntryListScreen
{
protected:
    Object* _newForClone() const override { return new CGuideScreen; }
    int _getNumberOfRows() override;
    const unsigned short* _getRowDataString(int) override { return kEmptyText; }
    bool _isEntryUnlocked(int row) override;
    const unsigned short* _getUnlockedLabel(int row) override;
    void _onAcceptEntry(int row) override;
    const char* _getHintTextTag() const override { return "HINT_SELECT"; }
};
