#pragma once
// A HUD sprite atom that shows a texture directly instead of a sprite-bank
// definition. The four corners' texture coordinates are set one by one, as
// fractions of the texture, and each becomes its own source corner. Holds one
// reference to its texture (and its sprite another).
#include "engine/2d/HudSprite.h"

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
    void _updateSource();

    Texture* mpTexture = nullptr;
    float mafCoords[2 * kCorners] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace Qorv
