/*
 * Checks how colours become pixel data: byte colours packed into memory, float colours packed into
 * a 32-bit word, and the tables describing each format. Expected values are spelled out as bytes
 * or words, so both channel order and bit placement are pinned. Formats that cannot hold a single
 * colour must write nothing, or return 0 in the float version.
 */
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/device/FloatColor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Qorv::Color;
using Qorv::FloatColor;
namespace ColorFormat = Qorv::ColorFormat;

// Returns the bytes Pack changed, found by prefilling with 0xAA. An expected byte must therefore
// never be 0xAA, as it would be dropped. The longest layout here takes four bytes, so the two
// spare ones reveal an overrun.
std::vector<uint8_t> packed(const Color& colour, uint32_t format)
{
    uint8_t bytes[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    Color::Pack(bytes, colour, static_cast<ColorFormat::Format>(format));
    std::vector<uint8_t> written;
    for (uint8_t b : bytes)
        if (b != 0xAA)
            written.push_back(b);
    return written;
}

struct SPackCase
{
    // Kept as a plain number and cast in packed(), which also lets tests pass values outside the
    // enum.
    uint32_t muFormat;
    Color mColor;
    std::vector<uint8_t> mExpected; // the bytes written, in memory order
};

TEST(ColorTest, PacksEveryLayoutInItsByteOrder)
{
    // All eight hex digits differ, so a swapped channel or nibble shows up.
    const Color c(0x12, 0x34, 0x56, 0x78);
    // Narrow layouts keep the high bits: format 1 turns 12 34 56 78 into 13 57. Format 24 has two
    // forms: opaque white sets the top bit, giving FFFF, while red with alpha 128 clears it and
    // stores 128 >> 5 = 4 and red F, giving 4F00. Format 26 yields 0x8C = 140, which fits the
    // usual luma weights: 29.9 + 88.05 + 22.8 = 140.75, truncated.
    const SPackCase cases[] = {
        {0, c, {0x12, 0x34, 0x56, 0x78}},
        {1, c, {0x13, 0x57}},
        {3, c, {0x56, 0x34, 0x12}},
        {5, c, {0x00, 0x56, 0x34, 0x12}},
        {6, c, {0x78, 0x56, 0x34, 0x12}},
        {7, c, {0x75, 0x31}},
        {9, c, {0x12, 0x34, 0x56}},
        {11, Color(255, 128, 1, 255), {0xFF, 0xC8, 0x00, 0x04}},
        {12, c, {0x00, 0x12, 0x34, 0x56}},
        {13, c, {0x78, 0x12, 0x34, 0x56}},
        {16, Color(255, 255, 255, 255), {0x7F, 0xFF}},
        {17, Color(255, 255, 255, 255), {0xFF, 0xFF}},
        {4, Color(255, 0, 255, 0), {0xF8, 0x1F}},
        {10, Color(255, 0, 0, 0), {0x00, 0x1F}},
        {24, Color(255, 255, 255, 255), {0xFF, 0xFF}},
        {24, Color(255, 0, 0, 128), {0x4F, 0x00}},
        {26, Color(100, 150, 200, 0), {0x8C}},
        {27, Color(100, 150, 200, 0x42), {0x42, 0x8C}},
        {28, Color(255, 0, 255, 0), {0xF8, 0x1F}},
        {29, c, {0x78}},
    };
    for (const SPackCase& test : cases)
        EXPECT_EQ(test.mExpected, packed(test.mColor, test.muFormat)) << "format " << test.muFormat;
}

TEST(ColorTest, PaletteCompressedAndUnknownFormatsWriteNothing)
{
    for (uint32_t format : {18u, 19u, 20u, 21u, 22u, 23u, 25u, 30u, 0xFFFFFFFFu})
        EXPECT_TRUE(packed(Color(1, 2, 3, 4), format).empty()) << "format " << format;
}

TEST(ColorTest, FloatColoursClampTruncateAndFillTheWordFromTheTop)
{
    // Narrower formats sit in the top bits with zeros below, so 16-bit white is 7FFF0000 and 8-bit
    // alpha FF000000.
    const FloatColor white(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(0xFFFFFFFFu, FloatColor::Pack(white, ColorFormat::kR8G8B8A8));
    EXPECT_EQ(0x7FFF0000u, FloatColor::Pack(white, ColorFormat::kX1R5G5B5));
    EXPECT_EQ(0xFFFF0000u, FloatColor::Pack(white, ColorFormat::kRGB5A3));
    EXPECT_EQ(0xFF000000u, FloatColor::Pack(white, ColorFormat::kA8));
    // Out-of-range channels clamp; 0.5 truncates to 127.
    EXPECT_EQ(0xFF007FFFu, FloatColor::Pack(FloatColor(1.5f, -0.2f, 0.5f, 1.0f), ColorFormat::kR8G8B8A8));
    // Just below opaque keeps the translucent RGB5A3 form.
    EXPECT_EQ(0x7FFF0000u, FloatColor::Pack(FloatColor(1.0f, 1.0f, 1.0f, 0.999f), ColorFormat::kRGB5A3));
    EXPECT_EQ(0u, FloatColor::Pack(white, ColorFormat::kPalette8));
}

TEST(ColorTest, FormatTablesDescribeBitsAndHardwareFormats)
{
    // The low bits hold the bits per pixel and flags are added on top. Comparing the whole entry
    // also proves that unlisted flags are absent, as with the bare 8 of format 21.
    EXPECT_EQ(32u | Qorv::kFormatDirect | Qorv::kFormatAlpha, Qorv::suiFormatInfo[0]);
    EXPECT_EQ(4u | Qorv::kFormatDirect, Qorv::suiFormatInfo[25]);
    EXPECT_EQ(8u, Qorv::suiFormatInfo[21]);
    EXPECT_EQ(Qorv::kHwTexCI4, Qorv::ColorFormatInfo::GetTextureFormat(ColorFormat::kPalette4));
    EXPECT_EQ(Qorv::kHwTexCMPR, Qorv::ColorFormatInfo::GetTextureFormat(ColorFormat::kCompressed));
    EXPECT_EQ(Qorv::kHwPaletteIA8, Qorv::ColorFormatInfo::GetColorFormat(ColorFormat::kA8I8));
    EXPECT_EQ(Qorv::kHwPaletteRGB5A3, Qorv::ColorFormatInfo::GetColorFormat(ColorFormat::kRGB5A3));
    EXPECT_EQ(Qorv::kHwPaletteNone, Qorv::ColorFormatInfo::GetColorFormat(ColorFormat::kR8G8B8A8));
    // A number outside the named formats gets the same answer as a format with no palette
    // equivalent.
    EXPECT_EQ(Qorv::kHwPaletteNone, Qorv::ColorFormatInfo::GetColorFormat(static_cast<ColorFormat::Format>(40)));
}

} // namespace
