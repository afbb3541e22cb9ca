#include "engine/gfx/device/FloatColor.h"

#include "engine/gfx/device/Color.h"

namespace Qorv {

namespace {

uint8_t toByte(float value)
{
    // Written so that NaN lands on 0.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return static_cast<uint8_t>(value * 255.0f);
}

} // namespace

Color FloatColor::ToColor() const
{
    return Color(toByte(r), toByte(g), toByte(b), toByte(a));
}

// The opaque form of RGB5A3 follows from the clamped alpha reaching 255, which
// happens exactly when the float alpha is 1.
void FloatColor::Pack(void* destination, const FloatColor& colour, ColorFormat::Format format)
{
    Color::Pack(destination, colour.ToColor(), format);
}

uint32_t FloatColor::Pack(const FloatColor& colour, ColorFormat::Format format)
{
    uint8_t bytes[4] = {0, 0, 0, 0};
    Pack(bytes, colour, format);
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

} // namespace Qorv
