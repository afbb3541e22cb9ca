#include "game/menus/CStringDisplay.h"

void CStringDisplay::_onDisplayVarChanged()
{
    if (!mpText)
        return;
    // An empty string, not none: a text without a string falls back to its tag's table text.
    static const unsigned short kEmpty[1] = {0};
    const unsigned short* text = mValue.GetStringValue();
    mpText->SetText(text ? text : kEmpty, true);
}
