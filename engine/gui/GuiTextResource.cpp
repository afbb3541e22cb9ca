/*
 * Adapts a Text object to the drawable-resource interface that widgets use. Strings, fonts and
 * colours go straight to the Text, while the size getters make it lay itself out before they
 * measure. The full colour is kept beside the Text, and a flag records whether the Text is in a
 * sprite renderer, so repeated adds and removes do nothing.
 */
#include "engine/gui/GuiTextResource.h"

#include "engine/2d/SpriteBankManager.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/gui/ResourceRenderer.h"

namespace Qorv {

GuiTextResource::GuiTextResource() : DrawableResource(kTypeText)
{
    mText.SetFlags(Text::kFlagHidden);
    mText.SetJustification(Text::kJustifyCentre);
}

DrawableResource* GuiTextResource::Create()
{
    return new GuiTextResource;
}

float GuiTextResource::GetWidth() const
{
    mText.RecalcVertices();
    return mText.GetLineWidth();
}

float GuiTextResource::GetHeight() const
{
    mText.RecalcVertices();
    const unsigned lines = mText.GetNumLines();
    // Without this test lines - 1 would wrap around, as the count is unsigned.
    if (lines == 0)
        return 0.0f;
    // Three lines of height 20 with spacing 1.5 give 20 x (1 + 2 x 1.5) = 80.
    return mText.GetLineHeight() * (1.0f + float(lines - 1) * mText.GetLineSpacing());
}

void GuiTextResource::AddToRenderer(ResourceRenderer* renderer)
{
    if (mbInRenderer || !renderer || !renderer->GetSpriteRenderer())
        return;
    mText.SetSqueezePivotSource(renderer->GetAddingPivot());
    mText.AddToRenderer(renderer->GetSpriteRenderer());
    mbInRenderer = true;
}

void GuiTextResource::RemoveFromRenderer(ResourceRenderer*)
{
    if (!mbInRenderer)
        return;
    mText.RemoveFromRenderer();
    mbInRenderer = false;
}

void GuiTextResource::SetSpriteBank(const char* name)
{
    const SpriteBank* bank = SpriteBankManager::Instance().GetBankByName(name);
    mbValid = bank != nullptr;
    if (bank)
        mText.SetSpriteBank(bank);
}

void GuiTextResource::SetString(const unsigned short* text)
{
    unsigned length = 0;
    if (text)
        while (text[length])
            ++length;
    // The extra unit is for the terminator; a null text counts as length 0.
    if (length + 1 > mText.GetReservedBufferSize())
        mText.ReserveBufferLength(length + 1);
    mText.SetString(text);
}

void GuiTextResource::SetColor(const Color& color)
{
    mColor = color;
    mText.SetColor(color);
}

void GuiTextResource::SetFadeAlpha(uint8_t fade)
{
    Color drawn = mColor;
    // Scales from the kept colour, so successive fades don't compound: alpha 200 at fade 128 draws
    // at 100, and fade 255 brings back 200.
    drawn.a = static_cast<uint8_t>(unsigned(mColor.a) * fade / 255u);
    mText.SetColor(drawn);
}

} // namespace Qorv
