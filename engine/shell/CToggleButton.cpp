/*
 * Registers a shell variable under the button's name and passes label text to whichever button is
 * active.
 */
#include "engine/shell/CToggleButton.h"

#include "engine/shell/Variable.h"

#include <cstdio>

CToggleButton* CToggleButton::spActive = nullptr;

CToggleButton::CToggleButton(const char* name)
{
    std::snprintf(macName, sizeof macName, "%s", name ? name : "");
    mLabel.Register(macName, -1);
}

CToggleButton::~CToggleButton()
{
    // Otherwise a later SetDisplayString would write through a dangling pointer.
    if (spActive == this)
        spActive = nullptr;
}

void CToggleButton::SetDisplayString(const unsigned short* text)
{
    if (spActive)
        spActive->mLabel.SetStringValue(text);
}
