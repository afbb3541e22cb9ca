#pragma once
// The shell kind "string_display": shows the string of the shell variable
// named like the display.
#include "game/menus/CShellValueDisplay.h"

class CStringDisplay : public CShellValueDisplay
{
public:
    CStringDisplay() : CShellValueDisplay("string_display_text") {}

protected:
    Object* _newForClone() const override { return new CStringDisplay; }
    // A variable holding no string shows an empty text.
    void _onDisplayVarChanged() override;
};
