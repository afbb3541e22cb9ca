#pragma once

#include <cmath>

namespace Qorv {

// Angles, each the float nearest its exact value.
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kHalfPi = 1.57079633f;
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;
// The seven-digit forms several systems were tuned with, one float step below
// the nearest: they keep converting with them so their results stay the same.
constexpr float kTwoPiShort = 6.283185f;
constexpr float kRadiansPerDegreeShort = 0.01745329f;
// For the tools that make sound and other data in double precision.
constexpr double kPiDouble = 3.14159265358979323846;

// Clamps to [0, 1].
inline float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// False for NaN and either infinity.
inline bool IsFinite(float value)
{
    return std::isfinite(value);
}

inline bool AllFinite(const float* values, unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

} // namespace Qorv
