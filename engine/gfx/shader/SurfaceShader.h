#pragma once
// A surface shader: the multi-pass program of one material kind. It programs
// the texture environment, colour channels, blending, alpha compare and depth
// directly for each pass, and declares in Cleanup the state kinds it bypassed.
// The shader factory keeps one instance per shader id; passes are const and
// keep no per-mesh state.
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/GfxMemTokens.h"

#include <cstdint>

namespace Qorv {

class LightList;
class Mesh;
class ShaderData;

// What the draw loops hand each pass.
struct ShaderPassInfo
{
    static constexpr uint16_t kFlagAlphaMask = 0x00FF; // a constant alpha
    static constexpr uint16_t kFlagBlend = 0x1000;
    static constexpr uint16_t kFlagDepthTest = 0x2000;
    static constexpr uint16_t kFlagDepthWrite = 0x4000;
    static constexpr uint16_t kFlagFogOff = 0x8000;

    ShaderData* mpShaderData = nullptr;
    Mesh* mpMesh = nullptr;
    LightList* mpLightList = nullptr;   // none when the owner is unlit
    void* mpEffectShaderData = nullptr; // the owner's, while an effect shader draws
    uint16_t muSelectedTexture = 0;
    uint16_t muRenderFlags = 0;
};

class SurfaceShader
{
public:
    QORV_TOKEN_NEW(&GfxOsMemTokenDefault)

    // The queue a mesh is drawn from.
    enum RenderMode : uint32_t
    {
        Opaque = 0,
        Transparent = 1,
        RenderedAfter = 2,
    };

    SurfaceShader() = default;
    virtual ~SurfaceShader() = default;
    SurfaceShader(const SurfaceShader&) = delete;
    SurfaceShader& operator=(const SurfaceShader&) = delete;

    virtual uint32_t GetId() const = 0;
    virtual uint32_t GetNumPasses() const { return 0; }
    virtual void Setup() const {}
    // True when the pass programmed texture coordinate 0 itself: the mesh
    // must then not apply its own UV scale and offset.
    virtual bool SetupPass(unsigned int pass, ShaderPassInfo* info) const = 0;
    virtual void Cleanup() const {}
    virtual void SetupEffectShader(SurfaceShader* replaced) const { (void)replaced; }
    virtual bool IsEnabled() const { return mbEnabled; }
    virtual void SetEnabled(bool enabled) { mbEnabled = enabled; }

private:
    bool mbEnabled = true;
};

} // namespace Qorv
