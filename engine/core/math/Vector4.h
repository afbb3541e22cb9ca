/*
 * A plain group of four floats, where w also defaults to zero, not one.
 */
#pragma once

namespace Qorv {

struct Vector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float vx, float vy, float vz, float vw) : x(vx), y(vy), z(vz), w(vw) {}

    static const Vector4 ZERO;
};

} // namespace Qorv
