#pragma once
// The shimmer surface shader (id 8): heat haze drawn by warping a copy of the
// frame. Least body: registration, its shader data (drawn after everything
// else, updated every frame) and the frame copy it samples.
#include "engine/gfx/render/BaseTextureShaderData.h"

namespace Qorv {

class OffscreenBuffer;

class ShimmerShaderData : public BaseTextureShaderData<8>
{
public:
    bool IsRenderedAfter() const override { return true; }
    bool NeedsDirectUpdate() const override { return true; }
};

class ShimmerShader : public PendingSurfaceShader<ShimmerShader, ShimmerShaderData>
{
public:
    // The frame copy the pass samples; not owned.
    static void SetFrameBufferTexture(const OffscreenBuffer* buffer) { spOffscreenBuffer = buffer; }
    static const OffscreenBuffer* GetFrameBufferTexture() { return spOffscreenBuffer; }

private:
    static const OffscreenBuffer* spOffscreenBuffer;
};

} // namespace Qorv
