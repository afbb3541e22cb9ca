/*
 * Holds the string in the atom itself and gives the embedded Text storage for it only while a
 * renderer is lent and the atom is visible. SetString always updates the atom's copy, so a string
 * set on a hidden or unstarted atom waits until _show reserves storage and fills it.
 * ReleaseResources and hiding give the storage back but keep the string.
 */
#include "engine/2d/HudText.h"

#include "engine/2d/HudElement.h"

namespace Qorv {

HudText::HudText()
{
    mText.SetFlags(Text::kFlagHidden);
}

HudText::~HudText()
{
    if (mpElement)
        mpElement->RemoveText(this);
    ReleaseResources();
}

void HudText::SetString(const unsigned short* text)
{
    unsigned length = 0;
    for (; text && text[length] && length < kMaxLength; ++length)
        maString[length] = text[length];
    maString[length] = 0;
    muLength = length;
    if (!mpRenderer || !IsVisible())
        return;
    if (length == 0)
    {
        // The atom still counts as visible; only the Text gives up its storage.
        mText.InternalReleaseResources();
        return;
    }
    // Storage is sized to the string plus its terminator. Changing "12" to "34" reuses the same 3
    // units, but "9" to "10" goes from 2 to 3 and reserves anew.
    if (mText.GetReservedBufferSize() == length + 1)
    {
        mText.SetString(maString);
        return;
    }
    // The Text is out of the renderer while its storage is replaced, and goes back only once it is
    // filled.
    mText.RemoveFromRenderer();
    mText.ReserveBufferLength(length + 1);
    mText.SetString(maString);
    mText.AddToRenderer(mpRenderer);
}

void HudText::SetXAlignment(Sprite::SpriteXAlignment alignment)
{
    meXAlignment = alignment;
    mText.SetAlignment(meXAlignment, meYAlignment);
}

void HudText::SetYAlignment(Sprite::SpriteYAlignment alignment)
{
    meYAlignment = alignment;
    mText.SetAlignment(meXAlignment, meYAlignment);
}

void HudText::SetJustification(int justification)
{
    // The raw value is kept for the getter: after 7, GetJustification returns 7 while the Text is
    // set to left.
    miJustification = justification;
    const bool known = justification >= 0 && justification <= static_cast<int>(Text::kJustifyRight);
    mText.SetJustification(known ? static_cast<Text::TextJustification>(justification) : Text::kJustifyLeft);
}

void HudText::SetMaxLineWidth(float width)
{
    mfMaxLineWidth = width;
    mText.SetLineWrapWidth(width);
}

void HudText::SetDropShadowParams(bool on, const Color& color, float x, float y)
{
    mbDropShadow = on;
    mShadowColor = color;
    mfShadowX = x;
    mfShadowY = y;
    // Switching the shadow re-reserves the text, which empties it: set it again.
    const bool switched = on != ((mText.GetFlags() & Text::kFlagDropShadow) != 0);
    mText.SetDropShadowParams(on, color, x, y);
    if (switched && mText.GetReservedBufferSize() > 0)
    {
        mText.ReserveBufferLength(muLength + 1);
        mText.SetString(maString);
    }
}

void HudText::SetVisible(bool visible)
{
    if (visible == IsVisible())
        return;
    if (visible)
    {
        if (mpRenderer)
            _show();
        muFlags &= ~kFlagHidden;
        return;
    }
    if (mpRenderer)
        _hide();
    muFlags |= kFlagHidden;
}

void HudText::SetupResources(SpriteRenderer* renderer)
{
    mpRenderer = renderer;
    if (renderer && IsVisible())
        _show();
}

void HudText::ReleaseResources()
{
    // This must run before the renderer pointer is cleared. muFlags stays as it is, so a visible
    // atom is shown again at the next SetupResources.
    if (mpRenderer && IsVisible())
        _hide();
    mpRenderer = nullptr;
}

void HudText::Place(float anchorX, float anchorY, bool elementHidden)
{
    mText.SetPosition(anchorX + mfX, anchorY + mfY);
    mText.SetSqueeze(BaseObject2D::GetScreenSqueeze(), anchorX);
    // Only the Text is flagged, so an atom hidden by its element keeps its own visibility for when
    // the element is shown again.
    if (elementHidden || !IsVisible())
        mText.SetFlags(Text::kFlagHidden);
    else
        mText.ClearFlags(Text::kFlagHidden);
}

void HudText::_show()
{
    mText.RemoveFromRenderer();
    // Reserving empties the text, so the string is set after it.
    mText.ReserveBufferLength(muLength + 1);
    mText.SetString(maString);
    mText.ClearFlags(Text::kFlagHidden);
    mText.AddToRenderer(mpRenderer);
}

// A hidden atom keeps no storage: showing it reserves its string again.
void HudText::_hide()
{
    mText.RemoveFromRenderer();
    mText.InternalReleaseResources();
    mText.SetFlags(Text::kFlagHidden);
}

} // namespace Qorv
