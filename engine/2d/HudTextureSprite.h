#pragma once
// A HUD sprite atom that shows a texture directly instead of a sprite-bank
// definition. The four corners' texture coordinates are set one by one; the
// renderer draws the rectangle from the top-left to the bottom-right corner,
// which holds every axis-aligned zoom and pan. Holds one reference to its
// texture.
#include "engine/2d/HudSprite.h"
#include "engine/2d/SpriteDefinition.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxTexture.h"

namespace Qorv {

class Texture;

class HudTextureSprite : public HudSprite
{
public:
    enum Corner
    {
        kTopLeft,
        kTopRight,
        kBottomLeft,
        kBottomRight,
        kCorners
    };

    HudTextureSprite();
    ~HudTextureSprite() override; // releases the texture

    // References the new texture before releasing the old one; null shows a flat rectangle.
    void SetTexture(Texture* texture);
    Texture* GetTexture() const { return mpTexture; }

    // u and v of the top-left, top-right, bottom-left and bottom-right corners, as fractions of the texture.
    void SetTextureCoords(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3);
    float GetU(Corner corner) const { return mafCoords[2 * corner]; }
    float GetV(Corner corner) const { return mafCoords[2 * corner + 1]; }

private:
    void _updateDefinition();

    Texture* mpTexture = nullptr;
    float mafCoords[2 * kCorners] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    Gx::TexObj mTexObj;
    Gx::TlutObj mTlutObj;
    SpriteDefinition mDefinition = {};
};

} // namespace Qorv
