#pragma once
// A script menu entry: a localised text that runs a script function with one
// text argument when it is activated.
#include "engine/core/memory/Memory.h"
#include "engine/2d/HudText.h"
#include "framework/menu/MenuEntry.h"

class CScriptMenu;

class TextMenuEntry : public MenuEntry
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    static constexpr unsigned kNameLength = 63;

    // Adds its text to the menu's HUD element.
    TextMenuEntry(CScriptMenu* menu, const char* tag, const char* function, const char* argument);
    ~TextMenuEntry() override; // removes the text from the menu's HUD element

    float GetHeight() const override;
    void SetY(float y) override;
    void GainFocus() override;
    void LoseFocus() override;
    void Activate() override;

    void SetTag(const char* tag); // the string table's text for the tag
    const Qorv::HudText& GetText() const { return mText; }
    const char* GetFunction() const { return macFunction; }
    const char* GetArgument() const { return macArgument; }

private:
    Qorv::HudText mText;
    CScriptMenu* mpMenu;
    char macFunction[kNameLength + 1];
    char macArgument[kNameLength + 1];
};
