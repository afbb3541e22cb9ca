/*
 * Shows one localised line on the menu's HUD element and runs a script function on activation.
 * Sizes and colours are read from the menu's settings, so the menu must outlive its entries.
 */
#include "framework/menu/TextMenuEntry.h"

#include "engine/core/text/StringTableManager.h"
#include "engine/2d/HudElement.h"
#include "engine/2d/SpriteBankManager.h"
#include "framework/menu/CScriptMenu.h"
#include "framework/script/Lua.h"

#include <cstdio>

namespace {

const unsigned short* lookup(const char* tag)
{
    // Static, because the returned pointer is used after this function ends.
    static const unsigned short kEmpty = 0;
    Qorv::StringTableManager* strings = Qorv::StringTableManager::Instance();
    return strings && tag ? strings->Lookup(tag) : &kEmpty;
}

} // namespace

TextMenuEntry::TextMenuEntry(CScriptMenu* menu, const char* tag, const char* function, const char* argument)
    : mpMenu(menu)
{
    // Both names are copied, so the caller's strings need not last; anything past 63 characters is
    // cut off.
    std::snprintf(macFunction, sizeof(macFunction), "%s", function ? function : "");
    std::snprintf(macArgument, sizeof(macArgument), "%s", argument ? argument : "");
    const CScriptMenu::SSettings& settings = menu->GetSettings();
    SetTag(tag);
    mText.SetHeight(settings.mfTextHeight);
    mText.SetSpriteBank(Qorv::SpriteBankManager::Instance().GetBankByName(settings.macFontName));
    // Entries start unfocused; GainFocus switches the colour.
    mText.SetColor(settings.mDisabledColor);
    mText.SetXAlignment(Qorv::Sprite::kAlignCentreX);
    mText.SetYAlignment(Qorv::Sprite::kAlignCentreY);
    mText.SetVisible(true);
    mText.SetLayer(static_cast<unsigned short>(settings.miSpriteLayer));
    // The HUD element is given the address of a member, which is why the destructor has to remove
    // it.
    if (menu->GetHudElement())
        menu->GetHudElement()->AddText(&mText);
}

TextMenuEntry::~TextMenuEntry()
{
    if (mpMenu->GetHudElement())
        mpMenu->GetHudElement()->RemoveText(&mText);
}

float TextMenuEntry::GetHeight() const
{
    // The margin only spaces entries: text height 20 and margin 5 take up 25, while the text is
    // still drawn 20 high.
    return mpMenu->GetSettings().mfTextHeight + mpMenu->GetSettings().mfTextMargin;
}

void TextMenuEntry::SetY(float y)
{
    mText.SetPosition(0.0f, y);
}

void TextMenuEntry::GainFocus()
{
    mText.SetColor(mpMenu->GetSettings().mEnabledColor);
}

void TextMenuEntry::LoseFocus()
{
    mText.SetColor(mpMenu->GetSettings().mDisabledColor);
}

void TextMenuEntry::Activate()
{
    Lua::CallFunction(macFunction, macArgument);
}

void TextMenuEntry::SetTag(const char* tag)
{
    mText.SetString(lookup(tag));
}
