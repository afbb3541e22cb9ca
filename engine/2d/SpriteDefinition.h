#pragma once
// One frame of a sprite bank: a texture and the part of it to show.
namespace Qorv {
namespace Gx {
struct TexObj;
}

struct SpriteDefinition
{
    const Gx::TexObj* mpTexture; // null: a flat rectangle
    float mfU0, mfV0, mfU1, mfV1;
    // The frame's inclusive texel rectangle in its texture.
    int miLeft = 0;
    int miTop = 0;
    int miRight = 0;
    int miBottom = 0;
};

} // namespace Qorv
