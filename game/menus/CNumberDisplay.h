#pragma once
// The shell kind "number_display": shows the integer of the shell variable
// named like the display, in decimal.
#include "game/menus/CShellValueDisplay.h"

class CNumberDisplay : public CShellValueDisplay
{
public:
    CNumberDisplay() : CShellValueDisplay("number_display_text") {}

protected:
    Object* _newForClone() const override { return new CNumberDisplay; }
    // The whole number, sign included.
    void _onDisplayVarChanged() override;
};
