#pragma once
// The shimmer surface shader (id 8): heat haze drawn by warping a copy of the
// frame. Least body: registration and the frame copy it samples.
#include "engine/gfx/render/SurfaceShader.h"

namespace Qorv {

class OffscreenBuffer;

class ShimmerShader : public SurfaceShader
{
public:
    static constexpr unsigned int kId = 8;

    static void Init(); // registers the shader
    static SurfaceShader* Create();
    static void Destroy(SurfaceShader* shader);

    // The frame copy the pass samples; not owned.
    static void SetFrameBufferTexture(const OffscreenBuffer* buffer) { spOffscreenBuffer = buffer; }
    static const OffscreenBuffer* GetFrameBufferTexture() { return spOffscreenBuffer; }

    unsigned int GetId() const override { return kId; }
    unsigned int GetNumPasses() const override { return 1; }

private:
    static const OffscreenBuffer* spOffscreenBuffer;
};

} // namespace Qorv
