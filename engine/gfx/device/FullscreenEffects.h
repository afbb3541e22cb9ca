#pragma once
// Orthographic full-screen drawing in frame-buffer pixels: (0, 0) is the top
// left corner, (width, height) the bottom right. Only the holder of the render
// context draws.
#include "platform/gx/Gx.h"

namespace Qorv {

struct Color;
class OffscreenBuffer;

class FullscreenEffects
{
public:
    // Once at start-up (later calls do nothing), after the offscreen buffers.
    static void Init();
    static bool IsInitialized() { return sbInitialized; }
    // Whole-frame viewport and pixel projection; depth test and writes off,
    // alpha blending on, no texture.
    static void BeginOrthographic();
    // Depth test and writes back on, blending off.
    static void EndOrthographic();
    // A flat quad; a null colour is opaque black.
    static void RenderScreenQuadUntextured(float x, float y, float width, float height, const Color* colour);
    // The texture stretched over the quad, replacing what is there.
    static void RenderScreenQuadTextured(const Gx::TexObj& texture, float x, float y, float width, float height);
    // The separable seven-tap blur of source (null: the frame itself) into
    // destination, a quarter of its size in each direction (destination must
    // be at least that large).
    static void GaussianBlurAndShrink(const OffscreenBuffer* source, OffscreenBuffer* destination);
    static void Shutdown(); // tests

private:
    static bool sbInitialized;
};

} // namespace Qorv
