/*
 * Stores a sprite's placement and colour as given and works out the top-left corner only when
 * asked, so the setters may run in any order.
 */
#include "engine/gui/Sprite.h"

namespace Qorv {

void Sprite::SetAlignment(SpriteXAlignment x, SpriteYAlignment y)
{
    meXAlignment = x;
    meYAlignment = y;
}

void Sprite::SetPosition(float x, float y)
{
    mfX = x;
    mfY = y;
}

void Sprite::SetWidth(float width)
{
    mfWidth = width;
}

void Sprite::SetHeight(float height)
{
    mfHeight = height;
}

void Sprite::SetColor(const Color& color)
{
    mColor = color;
}

void Sprite::GetTopLeft(float& x, float& y) const
{
    x = mfX;
    // With x at 100 and a width of 40, the left edge is 80 when centred and 60 when right-aligned.
    if (meXAlignment == kAlignCentreX)
        x -= mfWidth * 0.5f;
    else if (meXAlignment == kAlignRight)
        x -= mfWidth;
    y = mfY;
    if (meYAlignment == kAlignCentreY)
        y -= mfHeight * 0.5f;
    else if (meYAlignment == kAlignBottom)
        y -= mfHeight;
}

} // namespace Qorv
