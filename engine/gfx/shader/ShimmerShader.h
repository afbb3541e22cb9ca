#pragma once
// The shimmer surface shader (id 8): heat haze drawn by warping a copy of the
// frame. Its data is drawn after everything else and scrolls a warp texture
// every frame; the warp texture is a 32 x 32 field of smooth random offsets
// made once at registration from the default generator.
#include "engine/core/property/PropertyList.h"
#include "engine/gfx/shader/BaseTextureShaderData.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/SurfaceShader.h"
#include "platform/gx/Gx.h"

#include <cstdint>

namespace Qorv {

class OffscreenBuffer;

class ShimmerShaderData : public ShaderData
{
public:
    static constexpr uint32_t kId = 8;

    static void InitPropertyList();
    uint32_t GetId() const override { return kId; }
    PropertyList* GetPropertyList() const override { return &sPropertyList; }
    bool IsTransparent() const override { return false; }
    bool IsRenderedAfter() const override { return true; }
    bool NeedsDirectUpdate() const override { return true; }
    void CopyParamsFromSrc(ShaderData* source) override;
    Texture* GetBaseTexture() override { return nullptr; }
    void SetBaseTexture(Texture*) override {}
    // Scrolls the warp; each offset stays within -1 to 1.
    void Update(float dt) override;

    static PropertyList sPropertyList;

    float mfScrollSpeedU = 0.2f; // per second
    float mfScrollSpeedV = -0.7f;
    float mfScrollOffsetU = 0.0f;
    float mfScrollOffsetV = 0.0f;
    float mfWarpStrength = 0.5f;
};

// The warp field: entry (i, j), i the frequency along the first coordinate
// and j along the second, is element 4 i + j.
struct ShimmerWarpData
{
    float mafA[16];
    float mafB[16];
    float mafC[16];
    uint32_t muSizeShift;
    float mfOutputScale;
};

// The gradient of the field's random sum of sines at (x, y) in -1..1, scaled.
void CalcWarpTexel(float& u, float& v, float x, float y, const ShimmerWarpData& data);
// Draws the tables from the default generator and fills the texture: two
// bytes (128 + 127 u, 128 + 127 v) per texel in the 4 x 4 tiling of IA8.
void CalcWarp(ShimmerWarpData& data, void* texels);

struct Matrix4;

class ShimmerShader : public PendingSurfaceShader<ShimmerShader, ShimmerShaderData>
{
public:
    static constexpr uint32_t kWarpSize = 32;
    // Write mask, alpha test, cull, depth test, blend, textures and stages of units 0 and 1, lighting, and bits naming no kind.
    static constexpr uint64_t kCleanupDirtyMask = (1ull << 0) | (1ull << 1) | (1ull << 3) | (1ull << 6) | (1ull << 11) |
                                                  (1ull << 12) | (1ull << 15) | (1ull << 16) | (1ull << 28) |
                                                  (1ull << 35) | (1ull << 36);

    static void Init();
    // The frame copy at each vertex's own screen position, displaced by the
    // scrolled warp; without a frame copy the mesh leaves the frame as it is.
    bool SetupPass(unsigned int pass, ShaderPassInfo* info) const override;
    void Cleanup() const override;
    // A view-space point through out, divided by its q (= -z), lands on the
    // frame-copy coordinates of its projection through `projection`.
    static void CalcScreenTextureProjectionMatrix(Matrix4& out, const Matrix4& projection);
    // The frame copy the pass samples; not owned.
    static void SetFrameBufferTexture(const OffscreenBuffer* buffer) { spOffscreenBuffer = buffer; }
    static const OffscreenBuffer* GetFrameBufferTexture() { return spOffscreenBuffer; }
    static const uint8_t* GetWarpTexels() { return spWarpTexels; }
    static const ShimmerWarpData& GetWarpData() { return sWarpData; }
    static const Gx::TexObj& GetWarpTexObj() { return sWarpTexObj; }

private:
    static void PlatformInit();

    static const OffscreenBuffer* spOffscreenBuffer;
    static ShimmerWarpData sWarpData;
    static Gx::TexObj sWarpTexObj;
    static uint8_t* spWarpTexels;
};

} // namespace Qorv
