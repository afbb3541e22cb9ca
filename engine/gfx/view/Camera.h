#pragma once
// The engine camera: an eye with three orthonormal axes, a projection, a
// viewport and an optional render target. Begin loads view and projection
// into the render context and the device; ComputeFrustum derives the view and
// guard-band frustums that culling tests against.
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderState.h"
#include "engine/gfx/view/Frustum.h"

#include <cstdint>

namespace Qorv {

class Raster;

class Camera
{
public:
    enum ProjectionMode : uint32_t
    {
        Perspective = 0,
        Parallel = 1,
        Orthographic = 2,
    };
    enum ClipPlane : uint32_t
    {
        Left = 0,
        Right = 1,
        Bottom = 2,
        Top = 3,
        Near = 4,
        Far = 5,
    };

    static Camera* Create(); // one reference; null when memory runs out
    void RemoveRef();        // the last releases the raster too

    void SetPosition(const Vector3& position) { mPosition = position; }
    const Vector3& GetPosition() const { return mPosition; }
    // Each setter normalises; a zero vector becomes (0, 0, 1). The axes are
    // not made orthogonal: callers pass an orthonormal set.
    void SetLeft(const Vector3& left);
    void SetUp(const Vector3& up);
    void SetAt(const Vector3& at);
    const Vector3& GetLeft() const { return mLeft; }
    const Vector3& GetUp() const { return mUp; }
    const Vector3& GetAt() const { return mAt; }

    void SetProjectionMode(ProjectionMode mode) { meMode = mode; }
    ProjectionMode GetProjectionMode() const { return meMode; }
    void SetHorizFov(float radians) { mfFov = radians; }
    float GetHorizFov() const { return mfFov; }
    void SetAspectRatio(float aspect) { mfAspect = aspect; }
    float GetAspectRatio() const { return mfAspect; }
    void SetClipPlane(ClipPlane plane, float value) { mafClip[plane] = value; }
    void SetClipPlanes(float left, float right, float bottom, float top, float nearClip, float farClip);
    float GetClipPlane(ClipPlane plane) const { return mafClip[plane]; }

    // The scissor rectangle follows the viewport.
    void SetViewport(const Vector4& viewport);
    const Vector4& GetViewport() const { return mViewport; }
    const ScissorTestState& GetScissorTestState() const { return mScissor; }
    // Null draws into the frame buffer. The camera holds a reference to its
    // raster, taken before the old one is released (so setting the same raster again keeps it).
    void SetRaster(Raster* raster);
    Raster* GetRaster() const { return mpRaster; }

    void GetViewMatrix(Matrix4& out) const;
    // The projection Begin loads (depth 0 at near, 1 at far); false for a
    // mode outside the three.
    bool GetProjectionMatrix(Matrix4& out) const;

    void Begin();
    void End();
    bool IsBegun() const { return mbBegun; }
    // Forwards to the current render context (none: nothing).
    void Clear(uint32_t flags, const RenderContext::ClearValues& values);

    void ComputeFrustum();
    const Frustum& GetFrustum() const { return mFrustum; }
    const Frustum& GetGuardBandFrustum() const { return mGuardBand; }
    float GetGuardBandSine() const { return mfGuardBandSine; }
    float GetShortestGuardDistance() const { return mfGuardFactor * mafClip[Near]; }

    static Camera* GetCurrentCamera() { return spCurrent; }

    // World point to normalised screen position ((0, 0) top left) with the
    // depth in z; false at or behind the eye plane.
    bool GetScreenCoords(Vector3& out, const Vector3& world) const;
    bool GetWorldCoords(Vector3& out, const Vector3& screen) const;

private:
    Camera();
    ~Camera() = default;

    int32_t miRefCount = 1;
    bool mbBegun = false;
    Vector3 mPosition;
    Vector3 mLeft = Vector3(1.0f, 0.0f, 0.0f);
    Vector3 mUp = Vector3(0.0f, 1.0f, 0.0f);
    Vector3 mAt = Vector3(0.0f, 0.0f, 1.0f);
    ProjectionMode meMode = Perspective;
    float mfFov = 1.5707964f;
    float mfAspect = 1.7777778f;
    float mafClip[6] = {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};
    Vector4 mViewport = Vector4(0.0f, 0.0f, 480.0f, 272.0f);
    Raster* mpRaster = nullptr;
    ScissorTestState mScissor;
    Frustum mFrustum;
    Frustum mGuardBand;
    float mfGuardFactor = 0.0f;
    float mfGuardBandSine = 0.0f;

    static Camera* spCurrent;
};

} // namespace Qorv
