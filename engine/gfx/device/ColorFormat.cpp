/*
 * Holds the constant tables that describe each colour format and the two lookups into the hardware
 * one. Both tables are indexed by the format number, so a new format needs an entry at the same
 * position in each, and in the layout table that Color::Pack uses.
 */
#include "engine/gfx/device/ColorFormat.h"

namespace Qorv {

namespace {

constexpr uint32_t kDA = kFormatDirect | kFormatAlpha;
constexpr uint32_t kD = kFormatDirect;

} // namespace

// Format 4 reads 16 | kFormatDirect = 0x110. The palette formats, 18 to 23, carry neither flag,
// because their number is the size of an index and not of a colour.
const uint32_t suiFormatInfo[ColorFormat::kCount] = {
    32 | kDA, 16 | kDA, 16 | kDA, 24 | kD,  16 | kD,  32 | kD,  32 | kDA, 16 | kDA, 16 | kDA, 24 | kD,
    16 | kD,  32 | kDA, 32 | kD,  32 | kDA, 16 | kD,  16 | kDA, 16 | kD,  16 | kDA, 1,        2,
    4,        8,        16,       32,       16 | kDA, 4 | kD,   8 | kD,   16 | kDA, 16 | kDA, 8 | kDA,
};

// Formats without a hardware texture format of their own map to RGBA8, as do 1-, 2- and 32-bit
// palette indices. Only formats 4, 24, 27 and 28 name a palette-entry format.
const ColorFormatInfo::SFormats ColorFormatInfo::suiFormats[ColorFormat::kCount] = {
    {kHwPaletteNone, kHwTexRGBA8},    {kHwPaletteNone, kHwTexRGBA8},    {kHwPaletteNone, kHwTexRGBA8},
    {kHwPaletteNone, kHwTexRGBA8},    {kHwPaletteRGB565, kHwTexRGB565}, {kHwPaletteNone, kHwTexRGBA8},
    {kHwPaletteNone, kHwTexRGBA8},    {kHwPaletteNone, kHwTexRGBA8},    {kHwPaletteNone, kHwTexRGBA8},
    {kHwPaletteNone, kHwTexRGBA8},    {kHwPaletteNone, kHwTexRGBA8},    {kHwPaletteNone, kHwTexRGBA8},
    {kHwPaletteNone, kHwTexRGBA8},    {kHwPaletteNone, kHwTexRGBA8},    {kHwPaletteNone, kHwTexRGBA8},
    {kHwPaletteNone, kHwTexRGBA8},    {kHwPaletteNone, kHwTexRGBA8},    {kHwPaletteNone, kHwTexRGBA8},
    {kHwPaletteNone, kHwTexRGBA8},    {kHwPaletteNone, kHwTexRGBA8},    {kHwPaletteNone, kHwTexCI4},
    {kHwPaletteNone, kHwTexCI8},      {kHwPaletteNone, kHwTexCI14},     {kHwPaletteNone, kHwTexRGBA8},
    {kHwPaletteRGB5A3, kHwTexRGB5A3}, {kHwPaletteNone, kHwTexCMPR},     {kHwPaletteNone, kHwTexI8},
    {kHwPaletteIA8, kHwTexIA8},       {kHwPaletteRGB565, kHwTexRGB565}, {kHwPaletteNone, kHwTexI8},
};

EHwPaletteFormat ColorFormatInfo::GetColorFormat(ColorFormat::Format format)
{
    // The range test comes first because the enum can hold any 32-bit number, which would index
    // past the table.
    return format < ColorFormat::kCount ? suiFormats[format].mePalette : kHwPaletteNone;
}

EHwTextureFormat ColorFormatInfo::GetTextureFormat(ColorFormat::Format format)
{
    return format < ColorFormat::kCount ? suiFormats[format].meTexture : kHwTexRGBA8;
}

} // namespace Qorv
