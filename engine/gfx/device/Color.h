#pragma once
// An RGBA colour, one byte per channel.
#include "engine/gfx/device/ColorFormat.h"

#include <cstdint>

namespace Qorv {

struct Color
{
    Color() = default;
    Color(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : r(red), g(green), b(blue), a(alpha) {}
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }

    // Writes the colour in the format's layout: 1 to 4 bytes, a packed value
    // big-endian. Palette-index and block-compressed formats, and numbers
    // above the last format, write nothing.
    static void Pack(void* destination, const Color& colour, ColorFormat::Format format);

    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};

} // namespace Qorv
