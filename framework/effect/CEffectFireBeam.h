#pragma once
// A straight textured beam between two points drawn as one camera-facing
// quad: a thin laser core, or a wider fire beam whose texture scrolls along
// it. Its owner sets the end points, the kind and the enabling every frame
// and registers it with the render world. It has no bounding sphere and no
// fade data, so it is never culled or faded.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/FloatColor.h"
#include "framework/effect/SEffectDrawStates.h"
#include "framework/visual/CRenderable.h"

namespace Qorv {
class Raster;
class Texture;
} // namespace Qorv

class CEffectFireBeam final : public CRenderable
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    // The texture repeats every this many world units along the beam.
    static constexpr float kTextureRepeatLength = 7.0f;
    static constexpr unsigned int kVertices = 4;

    CEffectFireBeam() = default;
    ~CEffectFireBeam();

    // Textures bound to the rasters (either may be null) and the 4-vertex buffer.
    bool Init(Qorv::Raster* laser, Qorv::Raster* fireBeam);

    void SetLaserWidth(float width) { mfLaserWidth = width; }
    void SetFireBeamWidth(float width) { mfFireBeamWidth = width; }
    void SetTextureVelocity(float velocity) { mfTextureVelocity = velocity; }
    void SetLaserColor(const Qorv::Color& colour);
    void SetFireBeamColor(const Qorv::Color& colour);
    void SetPosition(const Qorv::Vector3& start, const Qorv::Vector3& end)
    {
        mStart = start;
        mEnd = end;
    }
    void SetDrawFireBeam(bool fireBeam) { muDrawFireBeam = fireBeam ? 1 : 0; }
    bool IsDrawingFireBeam() const { return muDrawFireBeam != 0; }
    const Qorv::Vector3& GetStart() const { return mStart; }
    const Qorv::Vector3& GetEnd() const { return mEnd; }
    void Enable() { muEnabled = 1; }
    void Disable() { muEnabled = 0; }
    bool IsEnabled() const { return muEnabled != 0; }
    // Scrolls the fire beam's texture while it is drawn.
    void Update(float dt);

    float GetTextureScroll() const { return mfTextureScroll; }

    // The four corners: start - side, start + side, end - side, end + side.
    // False when no vertices are granted.
    bool FillVertices(Qorv::SfxVertex* out) const;

    int GetRenderPhase() override { return 4; }
    void PerCameraPreRender(Qorv::Camera& camera) override;
    void Render() override;

private:
    void _drawBeam();

    uint8_t muEnabled = 0;
    Qorv::Vector3 mCameraPosition{0.0f, 0.0f, 0.0f};
    Qorv::FloatColor mLaserColor{1.0f, 1.0f, 1.0f, 1.0f};
    Qorv::FloatColor mFireBeamColor{1.0f, 1.0f, 1.0f, 1.0f};
    // Its own buffer: the shared effects buffer is claimed by sprites.
    Qorv::SfxVertexBuffer mVertexBuffer;
    uint32_t muDrawFireBeam = 0;
    float mfLaserWidth = 0.0f;
    float mfFireBeamWidth = 0.0f;
    float mfTextureVelocity = 1.0f;
    float mfTextureScroll = 0.0f;
    Qorv::Vector3 mStart{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mEnd{1.0f, 0.0f, 0.0f};
    Qorv::Texture* mpLaserTexture = nullptr;
    Qorv::Texture* mpFireBeamTexture = nullptr;
    SEffectDrawStates mDrawStates;
};
