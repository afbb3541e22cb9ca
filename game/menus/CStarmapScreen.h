#pragma once
// The shell kind "starmap_screen": the navigation computer's screen. It names
// the map the player is on, lists the three other maps and an exit line, and
// travels to an unlocked map by saving at once and then loading the map's
// level. Everything it shows is a global shell variable.
#include "engine/shell/Objects.h"
#include "engine/shell/Variable.h"

class CStarmapScreen : public Qorv::Shell::Sequence
{
public:
    enum ESelection : int
    {
        kSelectNone = 0,
        kSelectLine1 = 1,
        kSelectLine2 = 2,
        kSelectLine3 = 3,
        kSelectExit = 4,
    };
    enum ELine : int
    {
        kLine1 = 0,
        kLine2 = 1,
        kLine3 = 2,
        kLineCount = 3,
    };
    static constexpr const char* kLoadingScreen = "loading_screenStarmap.stream";

    int Init() override;
    void Reset() override;
    void Update(float dt) override;
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;

    int GetSelection() const { return miSelection; }
    int GetLineMap(int line) const { return line >= 0 && line < kLineCount ? maiLineMap[line] : 0; }
    // False for a map line whose map is locked; exit and none always.
    bool IsSelectionAllowed(int selection) const;

protected:
    Object* _newForClone() const override { return new CStarmapScreen; }

private:
    void _bindVariables();
    void _readMaps();
    void _setSelection(int selection);
    void _step(int delta);
    void _accept();
    void _travel(int map);

    int miSelection = kSelectNone;
    int miCurrentMap = 0;
    int maiLineMap[kLineCount] = {};
    bool mbStringsReady = false;

    Qorv::Shell::Variable mCurLocation, maLineText[kLineCount], maLineSlider[kLineCount], mExitSlider, mMapSlider;
    Qorv::Shell::Variable mHintIconL, mHintTextL, mHintIconR, mHintTextR;
};
