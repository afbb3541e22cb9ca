#pragma once
// A HUD sprite atom that shows a texture directly instead of a sprite-bank
// definition. Shown, it takes the whole texture; the four corners' texture
// coordinates can then be set one by one, as fractions of the texture, each
// becoming its own source corner. Holds one reference to its texture (and its
// sprite another).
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

    HudTextureSprite() = default;
    ~HudTextureSprite() override; // releases the texture

    // No bank: the index means nothing here.
    void SetIndex(unsigned) override {}
    // Showing a set-up atom with a texture takes the whole texture as its source.
    void SetVisible(bool visible) override;

    // References the new texture before releasing the old one; null shows a flat rectangle.
    void SetTexture(Texture* texture);
    Texture* GetTexture() const { return mpTexture; }

    // u and v of the top-left, top-right, bottom-left and bottom-right corners, as fractions of
    // the texture: each corner becomes texel (u (width - 1), v (height - 1)) of its raster.
    // Nothing happens while the texture has no raster.
    void SetTextureCoords(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3);
    float GetU(Corner corner) const { return mafCoords[2 * corner]; }
    float GetV(Corner corner) const { return mafCoords[2 * corner + 1]; }

private:
    Texture* mpTexture = nullptr;
    float mafCoords[2 * kCorners] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace Qorv
