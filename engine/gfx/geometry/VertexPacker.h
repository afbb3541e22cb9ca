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

    // Inline (forced: the fixed-point paths are too large for the inliner's
    // first guess): vertices are packed in tight loops, where the component
    // count is known and the branches on it fold away.
    [[gnu::always_inline]] void PackFloat(void* dest, VertexAttr attr, const VertexFormat* format, const float* values,
                                          int count) const
    {
        PackFloat(dest, TypeOf(format, attr), values, count);
    }
    // color: red in the top byte, then green, blue, alpha.
    [[gnu::always_inline]] void PackColor(void* dest, VertexAttr attr, const VertexFormat* format, uint32_t color) const
    {
        PackColor(dest, TypeOf(format, attr), color);
    }

    // The same with the attribute's type looked up once, for loops over many
    // vertices of one format: a byte store may alias the format, so the forms
    // above read it again for every call.
    static uint32_t TypeOf(const VertexFormat* format, VertexAttr attr) { return format->GetConfig(attr).muDataType; }
    [[gnu::always_inline]] void PackFloat(void* dest, uint32_t type, const float* values, int count) const
    {
        auto* out = static_cast<uint8_t*>(dest);
        switch (type)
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
    [[gnu::always_inline]] void PackColor(void* dest, uint32_t type, uint32_t color) const
    {
        if (type == VERTEX_DATA_RGBA8)
            std::memcpy(dest, &color, 4); // the packed word unchanged
        else
            packColorSlow(dest, type, color);
    }

    // Truncated toward zero, low bits kept. Values beyond 32 bits saturate
    // first (NaN gives the low end), so no input is undefined.
    static int32_t FixedPoint(float value, float scale) { return FixedPointAt(&value, scale); }
    // The same from memory. On SSE one min against the high end suffices: the
    // truncating convert already gives the low end for NaN and for anything
    // below it, and min keeps a NaN in its second operand.
    [[gnu::always_inline]] static int32_t FixedPointAt(const float* value, float scale)
    {
#if defined(__SSE2__)
        const __m128 scaled = _mm_mul_ss(_mm_load_ss(value), _mm_set_ss(scale));
        return _mm_cvttss_si32(_mm_min_ss(_mm_set_ss(kFixedHigh), scaled));
#else
        const float scaled = *value * scale;
        if (scaled > -2147483648.0f && scaled < kFixedHigh)
            return static_cast<int32_t>(scaled);
        return scaled > 0.0f ? int32_t(kFixedHigh) : INT32_MIN;
#endif
    }
    [[gnu::always_inline]] static void PackFixed8(uint8_t* out, const float* values, int count)
    {
#if defined(__SSE2__)
        for (; count >= 4; count -= 4, values += 4, out += 4)
            store8(out, fixed(_mm_loadu_ps(values), 64.0f), 4);
        if (count > 0)
            store8(out, fixed(loadTail(values, count), 64.0f), count);
#else
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<uint8_t>(FixedPointAt(values + i, 64.0f));
#endif
    }
    [[gnu::always_inline]] static void PackFixed16(uint8_t* out, const float* values, int count)
    {
#if defined(__SSE2__)
        for (; count >= 4; count -= 4, values += 4, out += 8)
            store16(out, fixed(_mm_loadu_ps(values), 16384.0f), 4);
        if (count > 0)
            store16(out, fixed(loadTail(values, count), 16384.0f), count);
#else
        for (int i = 0; i < count; ++i)
        {
            const auto bits = static_cast<uint16_t>(FixedPointAt(values + i, 16384.0f));
            std::memcpy(out + 2 * i, &bits, 2);
        }
#endif
    }
    static void packColorSlow(void* dest, uint32_t type, uint32_t color);

    static const FloatPacker sFloatPackers[VERTEX_DATA_TYPE_COUNT];
    static const ColorPacker sColorPackers[VERTEX_DATA_TYPE_COUNT];

private:
    // The largest float below 2^31.
    static constexpr float kFixedHigh = 2147483520.0f;
#if defined(__SSE2__)
    // Up to four components at once, converted as FixedPointAt does each.
    [[gnu::always_inline]] static __m128i fixed(__m128 values, float scale)
    {
        const __m128 scaled = _mm_mul_ps(values, _mm_set1_ps(scale));
        return _mm_cvttps_epi32(_mm_min_ps(_mm_set1_ps(kFixedHigh), scaled));
    }
    // 1 to 3 floats without reading past the last.
    [[gnu::always_inline]] static __m128 loadTail(const float* values, int count)
    {
        if (count == 1)
            return _mm_load_ss(values);
        const __m128 pair = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(values)));
        return count == 2 ? pair : _mm_movelh_ps(pair, _mm_load_ss(values + 2));
    }
    // The low 8 or 16 bits of the first count lanes, in order. Each lane is
    // sign-extended from its low bits first so the saturating packs are exact.
    [[gnu::always_inline]] static void store8(uint8_t* out, __m128i ints, int count)
    {
        ints = _mm_srai_epi32(_mm_slli_epi32(ints, 24), 24);
        ints = _mm_packs_epi32(ints, ints);
        const auto bytes = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packs_epi16(ints, ints)));
        std::memcpy(out, &bytes, size_t(count));
    }
    [[gnu::always_inline]] static void store16(uint8_t* out, __m128i ints, int count)
    {
        ints = _mm_srai_epi32(_mm_slli_epi32(ints, 16), 16);
        ints = _mm_packs_epi32(ints, ints);
        if (count == 4)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), ints);
        else if (count >= 2)
        {
            const auto pair = static_cast<uint32_t>(_mm_cvtsi128_si32(ints));
            std::memcpy(out, &pair, 4);
            if (count == 3)
            {
                const auto third = static_cast<uint16_t>(_mm_extract_epi16(ints, 2));
                std::memcpy(out + 4, &third, 2);
            }
        }
        else
        {
            const auto one = static_cast<uint16_t>(_mm_cvtsi128_si32(ints));
            std::memcpy(out, &one, 2);
        }
    }
#endif
};

extern const VertexPacker packer;

} // namespace Qorv
