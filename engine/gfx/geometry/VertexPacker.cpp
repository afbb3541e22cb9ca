/*
 * Encodes single float and colour values into vertex data, with tables that pick the function by
 * data type. The fixed-point functions go through the header's batch code with a count of 1, so
 * both routes give the same bits.
 */
#include "engine/gfx/geometry/VertexPacker.h"

#include <cmath>
#include <cstring>

namespace Qorv {

const VertexPacker packer;

namespace {

void packF32(void* dest, float value)
{
    std::memcpy(dest, &value, 4);
}

void pack8(void* dest, float value)
{
    VertexPacker::PackFixed8(static_cast<uint8_t*>(dest), &value, 1);
}

void pack16(void* dest, float value)
{
    VertexPacker::PackFixed16(static_cast<uint8_t*>(dest), &value, 1);
}

void store16(void* dest, uint32_t bits)
{
    const uint16_t value = static_cast<uint16_t>(bits);
    std::memcpy(dest, &value, 2);
}

// Keeps the top bits of each channel and drops alpha: 0xFF8040FF gives 31, 32 and 8, stored as
// 0xFC08.
void packRGB565(void* dest, uint32_t color)
{
    const uint32_t r = color >> 24, g = (color >> 16) & 0xFF, b = (color >> 8) & 0xFF;
    store16(dest, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

void packRGBA5551(void* dest, uint32_t color)
{
    const uint32_t r = color >> 24, g = (color >> 16) & 0xFF, b = (color >> 8) & 0xFF, a = color & 0xFF;
    // Alpha shrinks to one bit, set from 128 upwards.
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

// Indexed by VertexDataType, so the order must follow the enum; null marks a type without a
// packer.
const VertexPacker::FloatPacker VertexPacker::sFloatPackers[VERTEX_DATA_TYPE_COUNT] = {
    packF32, pack8, pack8, pack16, pack16, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
const VertexPacker::ColorPacker VertexPacker::sColorPackers[VERTEX_DATA_TYPE_COUNT] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, packRGB565, packRGBA5551, packRGBA4, packRGBA8};

// A type that is out of range or has no colour packer leaves dest untouched.
void VertexPacker::packColorSlow(void* dest, uint32_t type, uint32_t color)
{
    if (type < VERTEX_DATA_TYPE_COUNT && sColorPackers[type])
        sColorPackers[type](dest, color);
}

} // namespace Qorv
