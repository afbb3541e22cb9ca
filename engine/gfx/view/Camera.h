#pragma once
// The view point the render world culls and draws from: a position and a unit
// forward direction.
#include "engine/core/math/Vector3.h"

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

private:
    Vector3 mPosition;
    Vector3 mAt = Vector3(0.0f, 0.0f, 1.0f);
};

} // namespace Qorv
