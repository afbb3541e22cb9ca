#pragma once
// What the render world draws. Every registered renderable is culled once per
// view per frame: the cull pass keeps its render flags and the two view bytes
// and then calls PostCull, visible or not. No virtual destructor: owners
// delete the full object.
#include <cstdint>

namespace Qorv {
class Camera;
struct Sphere;
} // namespace Qorv

struct FadeObjectParams;
struct FadeState;

class CRenderable
{
public:
    static constexpr unsigned int kNumViews = 2;
    enum : uint8_t
    {
        kRenderVisible = 0x1,       // visible in at least one view this frame
        kRenderNoFade = 0x2,        // fading disabled
        kRenderNoFrustumTest = 0x4, // never culled by its bounding sphere
        kRenderNoDistanceCull = 0x8,
    };
    enum : uint8_t
    {
        kViewVisible = 0x1,
        kViewOutsideFrustum = 0x2,
    };

    CRenderable() = default;
    CRenderable(const CRenderable&) = delete;
    CRenderable& operator=(const CRenderable&) = delete;

    virtual int GetRenderPhase() { return 1; } // 0 to 4
    virtual void PerCameraPreRender(Qorv::Camera& camera) {}
    virtual void Render() {}
    virtual void PreRenderUpdate(float dt) {}
    virtual void WallClockUpdate(float dt) {}
    virtual void EarlyUpdate(float dt) {}
    virtual bool GetBoundingSphere(Qorv::Sphere& sphere) const { return false; }
    virtual bool GetFadeData(FadeState** states, const FadeObjectParams** params) { return false; }
    virtual void PostCull(const Qorv::Camera& camera) {}

    uint8_t muRenderFlags = 0;
    uint8_t mauViewFlags[kNumViews] = {};
    // A renderable that fades may point these at its own two fade states and
    // its settings (both or neither), and one that keeps its world bounding
    // sphere current as it moves may point at that: the distance fade then
    // reads them where they are instead of asking GetFadeData and
    // GetBoundingSphere, a call per object and view in the cull pass.
    FadeState* mpFadeStates = nullptr;
    const FadeObjectParams* mpFadeParams = nullptr;
    const Qorv::Sphere* mpBoundingSphere = nullptr;

protected:
    ~CRenderable() = default;
};
