#pragma once
// One frame of a sprite bank: a texture and the part of it to show.
namespace Qorv {
namespace Gx {
struct TexObj;
}

struct SpriteDefinition {
    const Gx::TexObj* mpTexture; // null: a flat rectangle
    float mfU0, mfV0, mfU1, mfV1;
};

} // namespace Qorv
