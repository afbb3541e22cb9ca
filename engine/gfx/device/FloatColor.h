#pragma once
// An RGBA colour, one float per channel, 0 to 1.
namespace Qorv {

struct FloatColor
{
    constexpr FloatColor() = default;
    constexpr FloatColor(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

} // namespace Qorv
