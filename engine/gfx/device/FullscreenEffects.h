#pragma once
// Orthographic full-screen drawing in frame-buffer pixels: (0, 0) is the top
// left corner, (width, height) the bottom right. Only the holder of the render
// context draws.
namespace Qorv {

struct Color;

class FullscreenEffects
{
public:
    // Once at start-up, when any offscreen buffer is in use.
    static void Init();
    // Whole-frame viewport and pixel projection; depth test and writes off,
    // alpha blending on, no texture.
    static void BeginOrthographic();
    // Depth test and writes back on, blending off.
    static void EndOrthographic();
    // A flat quad; a null colour is opaque black.
    static void RenderScreenQuadUntextured(float x, float y, float width, float height, const Color* colour);
};

} // namespace Qorv
