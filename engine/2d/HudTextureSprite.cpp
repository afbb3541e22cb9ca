#include "engine/2d/HudTextureSprite.h"

#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"

namespace Qorv {

HudTextureSprite::HudTextureSprite()
{
    _updateDefinition();
    GetSprite()->SetDefinition(&mDefinition);
}

HudTextureSprite::~HudTextureSprite()
{
    GetSprite()->SetDefinition(nullptr);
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
    const Raster* raster = mpTexture ? mpTexture->GetRaster() : nullptr;
    if (raster)
        raster->SetupTexObj(&mTexObj, &mTlutObj, kTextureWrapClamp, kTextureWrapClamp, 0);
    mDefinition.mpTexture = raster ? &mTexObj : nullptr;
}

void HudTextureSprite::SetTextureCoords(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3)
{
    const float coords[2 * kCorners] = {u0, v0, u1, v1, u2, v2, u3, v3};
    for (unsigned i = 0; i < 2 * kCorners; ++i)
        mafCoords[i] = coords[i];
    _updateDefinition();
}

void HudTextureSprite::_updateDefinition()
{
    mDefinition.mfU0 = GetU(kTopLeft);
    mDefinition.mfV0 = GetV(kTopLeft);
    mDefinition.mfU1 = GetU(kBottomRight);
    mDefinition.mfV1 = GetV(kBottomRight);
}

} // namespace Qorv
