#pragma once
// The C library's trigonometry computed in double and rounded to float, so
// results match to the bit wherever they are compared.
#include <cmath>

namespace Qorv {

inline float TrigSin(float a)
{
    return static_cast<float>(std::sin(static_cast<double>(a)));
}
inline float TrigCos(float a)
{
    return static_cast<float>(std::cos(static_cast<double>(a)));
}
inline float TrigTan(float a)
{
    return static_cast<float>(std::tan(static_cast<double>(a)));
}
inline float TrigAcos(float a)
{
    return static_cast<float>(std::acos(static_cast<double>(a)));
}
inline float TrigAsin(float a)
{
    return static_cast<float>(std::asin(static_cast<double>(a)));
}
inline float TrigAtan2(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float TrigSqrt(float a)
{
    return static_cast<float>(std::sqrt(static_cast<double>(a)));
}

} // namespace Qorv
