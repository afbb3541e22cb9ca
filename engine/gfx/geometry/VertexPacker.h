#pragma once
// Writes float and colour values into vertices in a format's encoding: fixed
// point types scale by 64 (8-bit) or 16384 (16-bit) and keep the low bits.
#include "engine/gfx/geometry/VertexFormat.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Qorv {

class VertexPacker
{
public:
    using FloatPacker = void (*)(void* dest, float value);
    using ColorPacker = void (*)(void* dest, uint32_t color);

    // Inline with one dispatch per call: vertices are packed in tight loops.
    void PackFloat(void* dest, VertexAttr attr, const VertexFormat* format, const float* values, int count) const
    {
        auto* out = static_cast<uint8_t*>(dest);
        switch (format->GetConfig(attr).muDataType)
        {
            case VERTEX_DATA_FLOAT:
                if (count > 0)
                    std::memcpy(out, values, size_t(count) * 4);
                return;
            case VERTEX_DATA_U8:
            case VERTEX_DATA_S8:
                PackFixed8(out, values, count);
                return;
            case VERTEX_DATA_U16:
            case VERTEX_DATA_S16:
                PackFixed16(out, values, count);
                return;
            default:
                return; // no float packer for this type
        }
    }

    // Truncated toward zero, low bits kept. Values beyond 32 bits saturate
    // first (NaN gives the low end), so no input is undefined.
    static int32_t FixedPoint(float value, float scale) { return FixedPointAt(&value, scale); }
    // The same from memory: on SSE a load straight into the register, max
    // against the low end (which NaN gives), min against the high end and a
    // truncating convert, without branches.
    static int32_t FixedPointAt(const float* value, float scale)
    {
#if defined(__SSE2__)
        __m128 scaled = _mm_mul_ss(_mm_load_ss(value), _mm_set_ss(scale));
        scaled = _mm_max_ss(scaled, _mm_set_ss(-2147483648.0f));
        scaled = _mm_min_ss(scaled, _mm_set_ss(2147483520.0f));
        return _mm_cvttss_si32(scaled);
#else
        const float scaled = *value * scale;
        if (scaled > -2147483648.0f && scaled < 2147483520.0f)
            return static_cast<int32_t>(scaled);
        return scaled > 0.0f ? 2147483520 : INT32_MIN;
#endif
    }
    static void PackFixed8(uint8_t* out, const float* values, int count)
    {
#pragma GCC unroll 4
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<uint8_t>(FixedPointAt(values + i, 64.0f));
    }
    static void PackFixed16(uint8_t* out, const float* values, int count)
    {
#pragma GCC unroll 4
        for (int i = 0; i < count; ++i)
        {
            const auto bits = static_cast<uint16_t>(FixedPointAt(values + i, 16384.0f));
            std::memcpy(out + 2 * i, &bits, 2);
        }
    }
    // color: red in the top byte, then green, blue, alpha.
    void PackColor(void* dest, VertexAttr attr, const VertexFormat* format, uint32_t color) const
    {
        const uint32_t type = format->GetConfig(attr).muDataType;
        if (type == VERTEX_DATA_RGBA8)
            std::memcpy(dest, &color, 4); // the packed word unchanged
        else
            packColorSlow(dest, type, color);
    }

    static void packColorSlow(void* dest, uint32_t type, uint32_t color);

    static const FloatPacker sFloatPackers[VERTEX_DATA_TYPE_COUNT];
    static const ColorPacker sColorPackers[VERTEX_DATA_TYPE_COUNT];
};

extern const VertexPacker packer;

} // namespace Qorv
