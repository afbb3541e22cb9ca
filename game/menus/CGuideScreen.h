#pragma once
// The shell kind "guide_screen": the 54 guide entries, one row each, named
// when unlocked and "UNLOCK_LOCKED" otherwise; ACCEPT on an unlocked entry
// shows it in the pause menu.
#include "game/menus/CArrowTextList.h"

class CGuideScreen : public CArrowTextList
{
public:
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;

protected:
    Object* _newForClone() const override { return new CGuideScreen; }
    int _getNumberOfRows() override;
    int _getNumberOfSubsetRows() override { return 0; }
    const unsigned short* _getRowLabelString(int row) override;
    const unsigned short* _getRowDataString(int row) override;
    bool _isArrowLine(int) override { return false; }
    void _updateHintTexts(int row) override;
};
