#pragma once
// An RGBA colour, one float per channel, 0 to 1.
#include "engine/gfx/device/ColorFormat.h"

#include <cstdint>

namespace Qorv {

struct Color;

struct FloatColor
{
    constexpr FloatColor() = default;
    constexpr FloatColor(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    // Each channel clamped to 0..1, scaled by 255 and truncated.
    Color ToColor() const;
    // As Color::Pack.
    static void Pack(void* destination, const FloatColor& colour, ColorFormat::Format format);
    // Packed into a zeroed big-endian word: a 16-bit result fills its high half, an 8-bit one its top byte.
    static uint32_t Pack(const FloatColor& colour, ColorFormat::Format format);

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

} // namespace Qorv
