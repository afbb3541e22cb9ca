#pragma once
// A graphics object: up to three levels of detail of one model, each a render
// object, drawn at one world matrix. Owns its render objects. The per-instance
// render settings (light list, effect shader, render flags) live on the
// active level's render object; switching levels hands them over.
#include <cstdint>
#include <memory>

#include "engine/core/memory/Memory.h"

namespace Qorv {

class Camera;
class LightList;
struct Matrix4;
class RenderObject;
class SurfaceShader;
struct TextureSelection;

class GfxObject
{
public:
    static constexpr unsigned int kMaxLods = 3;
    enum : unsigned int
    {
        kFlagNoNearPlaneFade = 0x01, // the owner's; not read here
        kFlagFollowCamera = 0x02,
        kFlagBillboard = 0x04,
        kFlagBillboardYOnly = 0x08,
        kFlagHidden = 0x10,
        kFlagInternalBlend = 0x40,
        kFlagInternalHidden = 0x80,
    };
    static constexpr unsigned int kInternalFlags = kFlagInternalBlend | kFlagInternalHidden;
    static constexpr unsigned int kHiddenFlags = kFlagHidden | kFlagInternalHidden;

    QORV_TOKEN_NEW(&Memory::NewToken)

    GfxObject();
    ~GfxObject();
    GfxObject(const GfxObject&) = delete;
    GfxObject& operator=(const GfxObject&) = delete;

    // The world matrix this object and its render objects use; not owned.
    void SetMatrix(Matrix4* matrix);
    Matrix4* GetMatrix() const { return mpMatrix; }
    void SetNumLods(unsigned int count) { muNumLods = count < kMaxLods ? count : kMaxLods; }
    unsigned int GetNumLods() const { return muNumLods; }
    // Takes ownership and points the render object at the matrix.
    void SetObjectForLod(unsigned int lod, RenderObject* object);
    // The new level takes over the old one's render settings when both are
    // filled. Ignored beyond the three slots.
    void SetActiveLod(unsigned int lod);

    bool HasMultipleTextureSelections() const;
    // Forwarded to that level's render object; nothing for an empty slot.
    void SelectTexture(unsigned int lod, const TextureSelection* list, unsigned short count);
    void GetSelectedTextureIndex(unsigned int lod, TextureSelection* list, unsigned short count) const;
    void GetTextureSelections(unsigned int lod, TextureSelection* list, unsigned short count) const;

    // The internal bits 0x40 and 0x80 are never touched.
    void SetFlags(unsigned int flags) { muFlags |= flags & ~kInternalFlags; }
    void ClearFlags(unsigned int flags) { muFlags &= ~(flags & ~kInternalFlags); }
    unsigned int GetFlags() const { return muFlags; }

    // Bounding volumes follow the animated transforms.
    void PerFrameUpdate(float dt);
    // Billboarding, then following the camera.
    void PerCameraUpdate(const Camera& camera);
    // Queues the active level's instances, unless hidden.
    void Render();

    void ForceFogOff(bool off);
    bool IsFogForcedOff() const;
    void SetDepthTestEnabled(bool on);
    void SetDepthWriteEnabled(bool on);
    // Sets the active level's blend flag; the alpha is written either way.
    void SetBlendEnabled(bool on, unsigned char alpha);

    void SetEffectShader(SurfaceShader* shader, void* data);
    SurfaceShader* GetEffectShader() const;
    void* GetEffectShaderData() const;
    void ClearEffectShader() { SetEffectShader(nullptr, nullptr); }

    LightList* GetOrCreateLightList(); // null when memory runs out
    void FreeLightList();
    LightList* GetLightList() const;

    RenderObject* GetActiveObject() const { return mapLods[muActiveLod].get(); }

    std::unique_ptr<RenderObject> mapLods[kMaxLods];
    unsigned int muActiveLod = 0;

    // Times the active level was queued; read by debug views and tests.
    unsigned int muRenders = 0;

private:
    void _setRenderFlag(uint16_t flag, bool on);

    Matrix4* mpMatrix = nullptr;
    unsigned int muNumLods = 0;
    unsigned int muFlags = 0;
    unsigned char muBlendAlpha = 255;
};

} // namespace Qorv
