#include "engine/gfx/geometry/VertexPacker.h"

#include <cmath>
#include <cstring>

namespace Qorv {

const VertexPacker packer;

namespace {

// Truncated toward zero; values beyond 32 bits saturate before the low bits
// are kept, so no input is undefined.
int64_t fixedPoint(float value, float scale)
{
    const float scaled = value * scale;
    if (!(scaled == scaled))
        return 0;
    if (scaled >= 2147483647.0f)
        return 2147483647;
    if (scaled <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int64_t>(scaled);
}

void packF32(void* dest, float value)
{
    std::memcpy(dest, &value, 4);
}

void pack8(void* dest, float value)
{
    *static_cast<uint8_t*>(dest) = static_cast<uint8_t>(fixedPoint(value, 64.0f) & 0xFF);
}

void pack16(void* dest, float value)
{
    const uint16_t bits = static_cast<uint16_t>(fixedPoint(value, 16384.0f) & 0xFFFF);
    std::memcpy(dest, &bits, 2);
}

void store16(void* dest, uint32_t bits)
{
    const uint16_t value = static_cast<uint16_t>(bits);
    std::memcpy(dest, &value, 2);
}

void packRGB565(void* dest, uint32_t color)
{
    const uint32_t r = color >> 24, g = (color >> 16) & 0xFF, b = (color >> 8) & 0xFF;
    store16(dest, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

void packRGBA5551(void* dest, uint32_t color)
{
    const uint32_t r = color >> 24, g = (color >> 16) & 0xFF, b = (color >> 8) & 0xFF, a = color & 0xFF;
    store16(dest, ((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
}

void packRGBA4(void* dest, uint32_t color)
{
    const uint32_t r = color >> 24, g = (color >> 16) & 0xFF, b = (color >> 8) & 0xFF, a = color & 0xFF;
    store16(dest, ((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
}

void packRGBA8(void* dest, uint32_t color)
{
    std::memcpy(dest, &color, 4);
}

} // namespace

const VertexPacker::FloatPacker VertexPacker::sFloatPackers[VERTEX_DATA_TYPE_COUNT] = {
    packF32, pack8, pack8, pack16, pack16, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
const VertexPacker::ColorPacker VertexPacker::sColorPackers[VERTEX_DATA_TYPE_COUNT] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, packRGB565, packRGBA5551, packRGBA4, packRGBA8};

// One dispatch per call, not per value: vertices are packed in tight loops.
void VertexPacker::PackFloat(void* dest, VertexAttr attr, const VertexFormat* format, const float* values,
                             int count) const
{
    const uint32_t type = format->GetConfig(attr).muDataType;
    auto* out = static_cast<uint8_t*>(dest);
    switch (type)
    {
        case VERTEX_DATA_FLOAT:
            if (count > 0)
                std::memcpy(out, values, size_t(count) * 4);
            return;
        case VERTEX_DATA_U8:
        case VERTEX_DATA_S8:
            for (int i = 0; i < count; ++i)
                pack8(out + i, values[i]);
            return;
        case VERTEX_DATA_U16:
        case VERTEX_DATA_S16:
            for (int i = 0; i < count; ++i)
                pack16(out + 2 * i, values[i]);
            return;
        default:
            return; // no float packer for this type
    }
}

void VertexPacker::PackColor(void* dest, VertexAttr attr, const VertexFormat* format, uint32_t color) const
{
    const uint32_t type = format->GetConfig(attr).muDataType;
    if (type < VERTEX_DATA_TYPE_COUNT && sColorPackers[type])
        sColorPackers[type](dest, color);
}

} // namespace Qorv
