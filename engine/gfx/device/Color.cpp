/*
 * Packs an 8-bit RGBA colour into the bytes of a pixel format. Pack looks the format up in a table
 * of field layouts, shifts each field into one 32-bit value from the top down, then stores that
 * value high byte first. RGB5A3 has no fixed layout, so its value is built by a helper of its own
 * and only the storing step is shared.
 */
#include "engine/gfx/device/Color.h"

namespace Qorv {

namespace {

enum EChannel : uint8_t
{
    kRed,
    kGreen,
    kBlue,
    kAlpha,
    kZero,
    kIntensity,
};

struct SField
{
    uint8_t muChannel;
    uint8_t muBits; // an 8-bit channel gives its top bits, or fills the top of a wider field
};

// A layout of packed fields from the most significant bit down; 0 bits: nothing is written.
struct SLayout
{
    // The field widths of a row add up to this total, except for RGB5A3, which lists no fields. It
    // is a multiple of 8, which the byte loop in Pack relies on to end at exactly 0.
    uint8_t muBits;
    uint8_t muFields;
    SField maFields[4];
};

// Indexed by the format number, so the rows must stay in the order of ColorFormat::Format.
constexpr SLayout kLayouts[ColorFormat::kCount] = {
    {32, 4, {{kRed, 8}, {kGreen, 8}, {kBlue, 8}, {kAlpha, 8}}},
    {16, 4, {{kRed, 4}, {kGreen, 4}, {kBlue, 4}, {kAlpha, 4}}},
    {16, 4, {{kRed, 5}, {kGreen, 5}, {kBlue, 5}, {kAlpha, 1}}},
    {24, 3, {{kBlue, 8}, {kGreen, 8}, {kRed, 8}}},
    {16, 3, {{kRed, 5}, {kGreen, 6}, {kBlue, 5}}},
    {32, 4, {{kZero, 8}, {kBlue, 8}, {kGreen, 8}, {kRed, 8}}},
    {32, 4, {{kAlpha, 8}, {kBlue, 8}, {kGreen, 8}, {kRed, 8}}},
    {16, 4, {{kAlpha, 4}, {kBlue, 4}, {kGreen, 4}, {kRed, 4}}},
    {16, 4, {{kAlpha, 1}, {kBlue, 5}, {kGreen, 5}, {kRed, 5}}},
    {24, 3, {{kRed, 8}, {kGreen, 8}, {kBlue, 8}}},
    {16, 3, {{kBlue, 5}, {kGreen, 6}, {kRed, 5}}},
    {32, 4, {{kAlpha, 2}, {kRed, 10}, {kGreen, 10}, {kBlue, 10}}},
    {32, 4, {{kZero, 8}, {kRed, 8}, {kGreen, 8}, {kBlue, 8}}},
    {32, 4, {{kAlpha, 8}, {kRed, 8}, {kGreen, 8}, {kBlue, 8}}},
    {16, 4, {{kZero, 4}, {kRed, 4}, {kGreen, 4}, {kBlue, 4}}},
    {16, 4, {{kAlpha, 4}, {kRed, 4}, {kGreen, 4}, {kBlue, 4}}},
    {16, 4, {{kZero, 1}, {kRed, 5}, {kGreen, 5}, {kBlue, 5}}},
    {16, 4, {{kAlpha, 1}, {kRed, 5}, {kGreen, 5}, {kBlue, 5}}},
    {0, 0, {}}, // palette indices
    {0, 0, {}},
    {0, 0, {}},
    {0, 0, {}},
    {0, 0, {}},
    {0, 0, {}},
    {16, 0, {}}, // RGB5A3, chosen by alpha below
    {0, 0, {}},  // block-compressed
    {8, 1, {{kIntensity, 8}}},
    {16, 2, {{kAlpha, 8}, {kIntensity, 8}}},
    {16, 3, {{kRed, 5}, {kGreen, 6}, {kBlue, 5}}},
    {8, 1, {{kAlpha, 8}}},
};

uint32_t channel(const Color& colour, uint8_t which)
{
    switch (which)
    {
        case kRed:
            return colour.r;
        case kGreen:
            return colour.g;
        case kBlue:
            return colour.b;
        case kAlpha:
            return colour.a;
        case kIntensity:
            // Weighted brightness, truncated: pure red 255 gives 76.
            return static_cast<uint32_t>(0.3f * colour.r + 0.59f * colour.g + 0.11f * colour.b);
        default:
            return 0;
    }
}

// Opaque colours take five bits per colour channel; others give three bits to alpha.
uint32_t packRgb5A3(const Color& colour)
{
    // The top bit tells the two layouts apart. Opaque red becomes 0x8000 | 31 << 10 = 0xFC00; red
    // with alpha 128 takes the other branch and becomes 4 << 12 | 15 << 8 = 0x4F00, where three
    // alpha bits can never reach bit 15.
    if (colour.a == 255)
        return 0x8000u | ((colour.r >> 3) << 10) | ((colour.g >> 3) << 5) | (colour.b >> 3);
    return ((colour.a >> 5) << 12) | ((colour.r >> 4) << 8) | ((colour.g >> 4) << 4) | (colour.b >> 4);
}

} // namespace

void Color::Pack(void* destination, const Color& colour, ColorFormat::Format format)
{
    if (format >= ColorFormat::kCount || kLayouts[format].muBits == 0)
        return;
    const SLayout& layout = kLayouts[format];
    uint32_t value = 0;
    // The RGB5A3 row has no fields, so the loop below does not run and this value is kept.
    if (format == ColorFormat::kRGB5A3)
        value = packRgb5A3(colour);
    for (uint32_t i = 0; i < layout.muFields; ++i)
    {
        const SField& field = layout.maFields[i];
        const uint32_t c = channel(colour, field.muChannel);
        // For R5G6B5, (255, 128, 0) gives fields 31, 32 and 0, so the value is 0xFC00. A 10-bit
        // field shifts left instead, so 255 becomes 1020, not 1023.
        value = (value << field.muBits) | (field.muBits <= 8 ? c >> (8 - field.muBits) : c << (field.muBits - 8));
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (uint32_t shift = layout.muBits; shift > 0; shift -= 8)
        *out++ = static_cast<uint8_t>(value >> (shift - 8));
}

} // namespace Qorv
