#pragma once
// Writes float and colour values into vertices in a format's encoding: fixed
// point types scale by 64 (8-bit) or 16384 (16-bit) and keep the low bits.
#include "engine/gfx/geometry/VertexFormat.h"

namespace Qorv {

class VertexPacker
{
public:
    using FloatPacker = void (*)(void* dest, float value);
    using ColorPacker = void (*)(void* dest, uint32_t color);

    void PackFloat(void* dest, VertexAttr attr, const VertexFormat* format, const float* values, int count) const;
    // color: red in the top byte, then green, blue, alpha.
    void PackColor(void* dest, VertexAttr attr, const VertexFormat* format, uint32_t color) const;

    static const FloatPacker sFloatPackers[VERTEX_DATA_TYPE_COUNT];
    static const ColorPacker sColorPackers[VERTEX_DATA_TYPE_COUNT];
};

extern const VertexPacker packer;

} // namespace Qorv
