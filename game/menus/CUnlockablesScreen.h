#pragma once
// The shell kind "unlockables_screen": the 22 unlockables, one row each;
// ACCEPT switches an unlocked one on or off (8-11 and 12-15 are groups in
// which at most one is on). The first player's stick held down for over two
// seconds opens the confirmation box's code-entry page.
#include "game/menus/CEntryListScreen.h"

class CUnlockablesScreen : public CEntryListScreen
{
public:
    static constexpr float kHoldAxis = -0.9f;   // axis 1 below this holds
    static constexpr float kHoldSeconds = 2.0f; // held longer than this opens the code entry

    void Update(float dt) override;

    // The first player's stick axis 1 this frame: held down long enough, the
    // confirmation box opens on its code-entry page.
    void UpdateCodeEntryHold(float axis, float dt);
    // Switches u; switching one of a group on first switches the group off.
    static void ToggleSelection(unsigned u);
    float GetHoldTime() const { return mfHoldTime; }

protected:
    Object* _newForClone() const override { return new CUnlockablesScreen; }
    int _getNumberOfRows() override;
    const unsigned short* _getRowDataString(int row) override;
    bool _isEntryUnlocked(int row) override;
    const unsigned short* _getUnlockedLabel(int row) override;
    // Switches it and republishes.
    void _onAcceptEntry(int row) override;
    const char* _getHintTextTag() const override { return "HINT_TOGGLE"; }

private:
    float mfHoldTime = 0.0f;
    bool mbHolding = false;
};
