#pragma once
// Pixel and vertex colour formats: what each format holds (bits per pixel or
// per palette index, direct colour, alpha) and which hardware texture and
// palette-entry formats stand for it.
#include <cstdint>

namespace Qorv {

namespace ColorFormat {

// Packed layouts name their fields from the most significant bit down; a
// packed value is stored big-endian. 3 and 9 are byte orders.
enum Format : uint32_t
{
    kR8G8B8A8 = 0,
    kR4G4B4A4 = 1,
    kR5G5B5A1 = 2,
    kB8G8R8Bytes = 3,
    kR5G6B5 = 4,
    kX8B8G8R8 = 5,
    kA8B8G8R8 = 6,
    kA4B4G4R4 = 7,
    kA1B5G5R5 = 8,
    kR8G8B8Bytes = 9,
    kB5G6R5 = 10,
    kA2R10G10B10 = 11,
    kX8R8G8B8 = 12,
    kA8R8G8B8 = 13,
    kX4R4G4B4 = 14,
    kA4R4G4B4 = 15,
    kX1R5G5B5 = 16,
    kA1R5G5B5 = 17,
    kPalette1 = 18,
    kPalette2 = 19,
    kPalette4 = 20,
    kPalette8 = 21,
    kPalette16 = 22,
    kPalette32 = 23,
    kRGB5A3 = 24,
    kCompressed = 25,
    kI8 = 26,
    kA8I8 = 27,
    kR5G6B5SeparateAlpha = 28, // the colour of a texture whose alpha is a raster of its own
    kA8 = 29,
};

constexpr uint32_t kCount = 30;

} // namespace ColorFormat

// Per format: bits 0-7 the bits per pixel (per index for palette formats),
// kFormatDirect for direct colour, kFormatAlpha when it carries alpha.
constexpr uint32_t kFormatBitsMask = 0xFF;
constexpr uint32_t kFormatDirect = 0x100;
constexpr uint32_t kFormatAlpha = 0x200;
extern const uint32_t suiFormatInfo[ColorFormat::kCount];

// The hardware's numbers for its texture and palette-entry formats.
enum EHwTextureFormat : uint32_t
{
    kHwTexI4 = 0,
    kHwTexI8 = 1,
    kHwTexIA4 = 2,
    kHwTexIA8 = 3,
    kHwTexRGB565 = 4,
    kHwTexRGB5A3 = 5,
    kHwTexRGBA8 = 6,
    kHwTexCI4 = 8,
    kHwTexCI8 = 9,
    kHwTexCI14 = 10,
    kHwTexCMPR = 14,
};

enum EHwPaletteFormat : uint32_t
{
    kHwPaletteIA8 = 0,
    kHwPaletteRGB565 = 1,
    kHwPaletteRGB5A3 = 2,
    kHwPaletteNone = 3, // no palette uses it
};

class ColorFormatInfo
{
public:
    struct SFormats
    {
        EHwPaletteFormat mePalette;
        EHwTextureFormat meTexture;
    };
    static const SFormats suiFormats[ColorFormat::kCount];

    // Formats above 29 answer none and RGBA8.
    static EHwPaletteFormat GetColorFormat(ColorFormat::Format format);
    static EHwTextureFormat GetTextureFormat(ColorFormat::Format format);
};

} // namespace Qorv
