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

void Sprite::SetColor(const Color&)
{
}

} // namespace Qorv
