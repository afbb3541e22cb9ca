#pragma once
// A graphics object: up to three levels of detail of one model, each a render
// object, drawn at one world matrix. Owns its render objects.
#include <cstdint>
#include <memory>

#include "engine/core/memory/Memory.h"

namespace Qorv {

class Camera;
class LightList;
struct Matrix4;
class RenderObject;

class GfxObject
{
public:
    static constexpr unsigned int kMaxLods = 3;
    enum : unsigned int
    {
        kFlagNoNearPlaneFade = 0x1,
        kFlagFollowCamera = 0x2,
        kFlagBillboard = 0x4,
        kFlagBillboardYOnly = 0x8,
    };
    static constexpr unsigned int kHiddenFlags = 0x10 | 0x80;

    QORV_TOKEN_NEW(&Memory::NewToken)

    GfxObject();
    virtual ~GfxObject();
    GfxObject(const GfxObject&) = delete;
    GfxObject& operator=(const GfxObject&) = delete;

    // The world matrix this object and its render objects use; not owned.
    void SetMatrix(Matrix4* matrix);
    void SetNumLods(unsigned int count) { muNumLods = count < kMaxLods ? count : kMaxLods; }
    unsigned int GetNumLods() const { return muNumLods; }
    // Takes ownership and points the render object at the matrix.
    void SetObjectForLod(unsigned int lod, RenderObject* object);
    // Ignored for a LOD beyond the count.
    void SetActiveLod(unsigned int lod);
    // ORs the flags in; bits 6 and 7 are the object's own.
    void SetFlags(unsigned int flags) { muFlags |= flags & ~0xC0u; }
    unsigned int GetFlags() const { return muFlags; }

    void PerFrameUpdate(float dt) { ++muFrameUpdates; }
    void PerCameraUpdate(const Camera& camera) { ++muCameraUpdates; }
    // Queues the active level's instances with its light list, unless hidden.
    void Render();
    void ForceFogOff(bool off) { mbFogForcedOff = off; }
    bool IsFogForcedOff() const { return mbFogForcedOff; }
    // Sets the active LOD's blend flag and alpha.
    void SetBlendEnabled(bool on, unsigned char alpha);
    LightList* GetOrCreateLightList(); // null when memory runs out
    void FreeLightList();
    LightList* GetLightList() const { return mpLights.get(); }

    RenderObject* GetActiveObject() const { return mapLods[muActiveLod].get(); }

    std::unique_ptr<RenderObject> mapLods[kMaxLods];
    unsigned int muActiveLod = 0;

    // What the renderer was asked to do; read by tests and debug views.
    unsigned int muRenders = 0;
    unsigned int muFrameUpdates = 0;
    unsigned int muCameraUpdates = 0;

private:
    Matrix4* mpMatrix = nullptr;
    unsigned int muNumLods = 0;
    unsigned int muFlags = 0;
    std::unique_ptr<LightList> mpLights;
    bool mbFogForcedOff = false;
};

} // namespace Qorv
