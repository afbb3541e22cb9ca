#include "engine/2d/Sprite.h"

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
    y = mfY;
    AlignToTopLeft(meXAlignment, meYAlignment, mfWidth, mfHeight, x, y);
}

void Sprite::AlignToTopLeft(SpriteXAlignment xAlignment, SpriteYAlignment yAlignment, float width, float height,
                            float& x, float& y)
{
    if (xAlignment == kAlignCentreX)
        x -= width * 0.5f;
    else if (xAlignment == kAlignRight)
        x -= width;
    if (yAlignment == kAlignCentreY)
        y -= height * 0.5f;
    else if (yAlignment == kAlignBottom)
        y -= height;
}

} // namespace Qorv
