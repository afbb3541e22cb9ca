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
    // The text's cells are fixed while it is in a renderer: grow them outside it.
    if (mText.ReserveBufferLength(length + 1))
    {
        mText.SetString(maString);
        return;
    }
    mText.RemoveFromRenderer();
    if (mText.ReserveBufferLength(length + 1))
    {
        mText.SetString(maString);
        mText.AddToRenderer(mpRenderer);
    }
}

void HudText::SetDropShadowParams(bool on, const Color& color, float x, float y)
{
    mbDropShadow = on;
    mShadowColor = color;
    mfShadowX = x;
    mfShadowY = y;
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
    if (mpRenderer && IsVisible())
        _hide();
    mpRenderer = nullptr;
}

// The text lays its cells out from its top-left corner, half a line height wide each;
// the alignments name the edge of that block that lies at the point.
void HudText::Place(float anchorX, float anchorY, bool elementHidden)
{
    const float height = mText.GetLineHeight();
    float x = anchorX + mfX;
    float y = anchorY + mfY;
    Sprite::AlignToTopLeft(meXAlignment, meYAlignment, 0.5f * height * static_cast<float>(muLength), height, x, y);
    mText.SetPosition(x, y);
    if (elementHidden || !IsVisible())
        mText.SetFlags(Text::kFlagHidden);
    else
        mText.ClearFlags(Text::kFlagHidden);
}

void HudText::_show()
{
    mText.RemoveFromRenderer();
    mText.ReserveBufferLength(muLength + 1);
    mText.SetString(maString);
    mText.ClearFlags(Text::kFlagHidden);
    mText.AddToRenderer(mpRenderer);
}

void HudText::_hide()
{
    mText.RemoveFromRenderer();
    mText.SetFlags(Text::kFlagHidden);
}

} // namespace Qorv
