#include "engine/2d/HudTextureSprite.h"

#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"

namespace Qorv {

HudTextureSprite::HudTextureSprite()
{
    _updateSource();
}

HudTextureSprite::~HudTextureSprite()
{
    GetSprite()->SetTexture(nullptr);
    if (mpTexture)
        mpTexture->RemoveRef();
}

void HudTextureSprite::SetTexture(Texture* texture)
{
    if (texture)
        texture->AddRef();
    if (mpTexture)
        mpTexture->RemoveRef();
    mpTexture = texture;
    GetSprite()->SetTexture(texture);
    _updateSource();
}

void HudTextureSprite::SetTextureCoords(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3)
{
    const float coords[2 * kCorners] = {u0, v0, u1, v1, u2, v2, u3, v3};
    for (unsigned i = 0; i < 2 * kCorners; ++i)
        mafCoords[i] = coords[i];
    _updateSource();
}

// The sprite's source corners are texels of the raster.
void HudTextureSprite::_updateSource()
{
    const Raster* raster = mpTexture ? mpTexture->GetRaster() : nullptr;
    const float w = raster ? float(raster->GetWidth(0)) : 1.0f;
    const float h = raster ? float(raster->GetHeight(0)) : 1.0f;
    Sprite* sprite = GetSprite();
    sprite->SetSourceTopLeftVertex(GetU(kTopLeft) * w, GetV(kTopLeft) * h);
    sprite->SetSourceTopRightVertex(GetU(kTopRight) * w, GetV(kTopRight) * h);
    sprite->SetSourceBottomLeftVertex(GetU(kBottomLeft) * w, GetV(kBottomLeft) * h);
    sprite->SetSourceBottomRightVertex(GetU(kBottomRight) * w, GetV(kBottomRight) * h);
}

} // namespace Qorv
