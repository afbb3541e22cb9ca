/*
 * A plain pair of floats, both zero unless values are given.
 */
#pragma once

namespace Qorv {

struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float vx, float vy) : x(vx), y(vy) {}

    static const Vector2 ZERO;
};

} // namespace Qorv
