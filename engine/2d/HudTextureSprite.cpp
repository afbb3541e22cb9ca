/*
 * Feeds a texture's texels to the sprite in place of a bank definition. Showing a set-up atom
 * resets the source to the whole texture and adds the sprite to the renderer, while hiding is left
 * to the base class. SetTextureCoords turns fractions into source corners, and needs a raster to
 * do so.
 */
#include "engine/2d/HudTextureSprite.h"

#include "engine/2d/SpriteRenderer.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"

namespace Qorv {

namespace {

const Raster* rasterOf(const Texture* texture)
{
    return texture ? texture->GetRaster() : nullptr;
}

} // namespace

HudTextureSprite::~HudTextureSprite()
{
    // The sprite drops its own reference first, then the atom drops the one it holds.
    GetSprite()->SetTexture(nullptr);
    if (mpTexture)
        mpTexture->RemoveRef();
}

void HudTextureSprite::SetVisible(bool visible)
{
    if (visible == IsVisible())
        return;
    if (!visible)
    {
        HudSprite::SetVisible(false);
        return;
    }
    if (IsSetUp() && mpTexture)
    {
        Sprite* sprite = GetSprite();
        const Raster* raster = rasterOf(mpTexture);
        // The source is given in texels counted from 0, so a raster 64 wide ends at 63. This
        // overwrites corners set earlier by SetTextureCoords.
        const float right = raster ? float(raster->GetWidth(0)) - 1.0f : 0.0f;
        const float bottom = raster ? float(raster->GetHeight(0)) - 1.0f : 0.0f;
        sprite->SetSourceTopLeft(0.0f, 0.0f);
        sprite->SetSourceBottomRight(right, bottom);
        if (SpriteRenderer* renderer = _getRenderer())
            renderer->AddSprite(sprite);
    }
    _setFlag(Sprite::kFlagHidden, false);
}

void HudTextureSprite::SetTexture(Texture* texture)
{
    // If the same texture is set again, releasing first could drop its last reference.
    if (texture)
        texture->AddRef();
    if (mpTexture)
        mpTexture->RemoveRef();
    mpTexture = texture;
    GetSprite()->SetTexture(texture);
}

void HudTextureSprite::SetTextureCoords(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3)
{
    const float coords[2 * kCorners] = {u0, v0, u1, v1, u2, v2, u3, v3};
    for (unsigned i = 0; i < 2 * kCorners; ++i)
        mafCoords[i] = coords[i];
    // The fractions are stored even without a raster, so GetU and GetV still return them.
    const Raster* raster = rasterOf(mpTexture);
    if (!raster)
        return;
    const float w = float(raster->GetWidth(0)) - 1.0f;
    const float h = float(raster->GetHeight(0)) - 1.0f;
    Sprite* sprite = GetSprite();
    // With a raster 64 wide, u = 0.5 gives texel 31.5.
    sprite->SetSourceTopLeftVertex(GetU(kTopLeft) * w, GetV(kTopLeft) * h);
    sprite->SetSourceTopRightVertex(GetU(kTopRight) * w, GetV(kTopRight) * h);
    sprite->SetSourceBottomLeftVertex(GetU(kBottomLeft) * w, GetV(kBottomLeft) * h);
    sprite->SetSourceBottomRightVertex(GetU(kBottomRight) * w, GetV(kBottomRight) * h);
}

} // namespace Qorv
