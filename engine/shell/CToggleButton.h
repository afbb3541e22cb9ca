#pragma once
// A shell button whose script callbacks may label it. While a toggle button's
// script callback runs it is the active button; SetDisplayString then sets the
// text of the shell variable named like the button, which the button keeps
// bound in the global context. Outside a callback there is no active button
// and SetDisplayString does nothing.
#include "engine/core/memory/Memory.h"
#include "engine/shell/Variable.h"

class CToggleButton
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    static constexpr unsigned int kNameSize = 32; // characters with the terminator

    // The name is cut to 31 characters.
    explicit CToggleButton(const char* name);
    // A button that is active stops being it.
    ~CToggleButton();
    CToggleButton(const CToggleButton&) = delete;
    CToggleButton& operator=(const CToggleButton&) = delete;

    const char* GetName() const { return macName; }

    // Set around each script callback of a button (null afterwards).
    static void SetActive(CToggleButton* button) { spActive = button; }
    static CToggleButton* GetActive() { return spActive; }
    // Labels the active button; the text is copied.
    static void SetDisplayString(const unsigned short* text);

private:
    char macName[kNameSize];
    Qorv::Shell::Variable mLabel;

    static CToggleButton* spActive;
};
