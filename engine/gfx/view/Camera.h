#pragma once
// The view point the render world culls and draws from: a position and a unit
// forward direction, and the viewport it draws into.
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"
#include "engine/gfx/device/RenderContext.h"

namespace Qorv {

class Camera
{
public:
    Camera() = default;
    Camera(const Vector3& position, const Vector3& at) : mPosition(position), mAt(at) {}

    const Vector3& GetPosition() const { return mPosition; }
    const Vector3& GetAt() const { return mAt; } // unit forward direction
    void SetPosition(const Vector3& position) { mPosition = position; }
    void SetAt(const Vector3& at) { mAt = at; }

    // x, y, width, height in frame-buffer pixels.
    void SetViewport(const Vector4& viewport) { mViewport = viewport; }
    const Vector4& GetViewport() const { return mViewport; }
    // Drawing through the camera happens between Begin and End; the device's
    // matrices are not loaded from it yet.
    void Begin() {}
    void End() {}
    // Forwards to the current render context (none: nothing).
    void Clear(uint32_t flags, const RenderContext::ClearValues& values);

private:
    Vector3 mPosition;
    Vector3 mAt = Vector3(0.0f, 0.0f, 1.0f);
    Vector4 mViewport;
};

} // namespace Qorv
