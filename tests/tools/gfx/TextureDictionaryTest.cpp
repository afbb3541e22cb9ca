// Texture dictionaries from the writer through the reader and the decoder:
// every encoded format comes back as its source within the format's
// precision, and drawn headless each quad samples its texels where the
// tiles put them, with its wrap, and again after an edit.
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/texture/ColorMap.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/gfx/texture/Texture.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxTexture.h"
#include "platform/gx/PngFile.h"
#include "platform/gx/TextureDecode.h"
#include "tests/support/HeadlessFrame.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

using namespace Qorv;
using Qorv::Tools::SRasterImage;
using Qorv::Tools::TextureDictionaryWriter;
namespace Platform = Qorv::Platform;

namespace {

// A gradient with an alpha ramp: every channel takes many values.
std::vector<uint8_t> Gradient(uint32_t size)
{
    // The size must be at least 2, because the ramps divide by size - 1. The formulas then stay
    // within a byte: blue peaks at 2 * (size - 1) * 127 / (size - 1) = 254.
    std::vector<uint8_t> rgba(size * size * 4);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
        {
            uint8_t* p = &rgba[(y * size + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / (size - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (size - 1));
            p[2] = static_cast<uint8_t>((x + y) * 127 / (size - 1));
            // At size 16 the product reaches 15 * 15 = 225, so alpha falls from 255 to 30 without
            // wrapping.
            p[3] = static_cast<uint8_t>(255 - (x * y) % 256);
        }
    return rgba;
}

// Four quadrant colours, the top left one with a dot, so that tile order shows.
std::vector<uint8_t> Quadrants(uint32_t size, bool opaque)
{
    const uint8_t colours[5][4] = {
        {200, 40, 40, 255}, {40, 200, 40, 160}, {40, 40, 200, 96}, {230, 230, 40, 255}, {250, 250, 250, 255}};
    std::vector<uint8_t> rgba(size * size * 4);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
        {
            // Quadrants number row first: at size 16, texel (12, 2) gives 0 * 2 + 1 = 1 and (2,
            // 12) gives 1 * 2 + 0 = 2. The dot at (1, 1) overrides its quadrant with colour 4,
            // which makes a misplaced texel visible inside an otherwise flat tile.
            const uint32_t q = (x == 1 && y == 1) ? 4 : (y >= size / 2) * 2 + (x >= size / 2);
            for (int c = 0; c < 4; ++c)
                rgba[(y * size + x) * 4 + c] = colours[q][c];
            if (opaque)
                rgba[(y * size + x) * 4 + 3] = 255;
        }
    return rgba;
}

// The rasters live in the RasterManager singleton, so it is destroyed after each test. The tests
// reuse the same lookup path, and a raster pointer from FindRaster must not be used past that
// point.
struct TextureDictionaryTest : testing::Test
{
    void TearDown() override { RasterManager::DestroyInstance(); }

    // Writes one raster, reads it back into a fresh dictionary and returns it.
    Raster* RoundTrip(const SRasterImage& image)
    {
        TextureDictionaryWriter writer;
        // These checks are EXPECT because gtest's fatal assertions need a function returning void.
        // A failed read therefore still reaches the lookup, and the callers test the returned
        // pointer for null.
        EXPECT_TRUE(writer.AddRaster(image));
        std::vector<uint8_t> bytes = writer.Bytes();
        MemSerialData stream;
        stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
        EXPECT_NE(0u, RasterDictionaryFile::Read(stream, nullptr));
        return RasterManager::GetInstance()->FindRaster(image.name.c_str(), nullptr);
    }

    static std::vector<uint8_t> Decode(const Raster* raster, uint32_t level)
    {
        Gx::TlutObj tlut;
        // Only a raster with a palette fills in the table object. The others pass it along as
        // constructed, since their formats have no indices to look up.
        if (const ColorMap* palette = raster->GetColorMap())
            Gx::InitTlutObj(tlut, palette->GetEntries(),
                            static_cast<Gx::ETlutFmt>(ColorFormatInfo::GetColorFormat(palette->GetFormat())),
                            static_cast<uint16_t>(palette->GetNumEntries()));
        std::vector<uint8_t> rgba(raster->GetWidth(level) * raster->GetHeight(level) * 4, 0);
        // The levels share one block of memory, so the bytes left for this level are the total
        // size less its distance from level 0. Passing the whole size for a later level would let
        // the decoder run past the end.
        const uint32_t offset = static_cast<uint32_t>(raster->GetPixels(level) - raster->GetPixels(0));
        EXPECT_TRUE(Gx::DecodeTexLevel(raster->GetPixels(level), raster->GetTotalSize() - offset,
                                       raster->GetWidth(level), raster->GetHeight(level), raster->GetHardwareFormat(),
                                       &tlut, rgba.data()));
        return rgba;
    }
};

// What each format keeps of a source texel.
std::vector<int> Expected(const uint8_t* p, uint32_t format)
{
    // The weights add up to 100, so white stays 255, and the division truncates: (200, 40, 40)
    // gives (6000 + 2360 + 440) / 100 = 88. The intensity formats are tested with tolerance 0, so
    // the writer has to arrive at exactly this integer result.
    const int i = (30 * p[0] + 59 * p[1] + 11 * p[2]) / 100;
    switch (format)
    {
        case ColorFormat::kR5G6B5:
        case ColorFormat::kR5G6B5SeparateAlpha:
        case ColorFormat::kCompressed:
            return {p[0], p[1], p[2], 255};
        case ColorFormat::kI8:
            // Intensity is expected in alpha as well as in colour, and the alpha-only format below
            // likewise repeats its value in all four channels. Comparing all four pins down that
            // expansion.
            return {i, i, i, i};
        case ColorFormat::kA8:
            return {p[3], p[3], p[3], p[3]};
        case ColorFormat::kA8I8:
            return {i, i, i, p[3]};
        default:
            return {p[0], p[1], p[2], p[3]};
    }
}

// Each case goes from a PNG through the writer, the reader and the decoder, and is then held
// against the source pixels rather than against stored bytes.
TEST_F(TextureDictionaryTest, EveryFormatComesBackFromItsPngSourceWithinItsPrecision)
{
    // The tolerance follows from the bits a format keeps. RGB5A3 has three bits of alpha for
    // translucent texels, so its steps are 255 / 7, about 36.4, and rounding to the nearest misses
    // by up to about 18.2, hence 19. The 16 by 16 gradient has 256 distinct colours, since red and
    // green alone identify column and row, so cases that need few colours take the quadrants,
    // which have five.
    const struct
    {
        uint32_t format;
        int tolerance; // per channel, against the source
        bool fewColours;
    } cases[] = {
        {ColorFormat::kR8G8B8A8, 0, false},   {ColorFormat::kA8R8G8B8, 0, false},   {ColorFormat::kR5G6B5, 8, false},
        {ColorFormat::kRGB5A3, 19, false},    {ColorFormat::kI8, 0, false},         {ColorFormat::kA8I8, 0, false},
        {ColorFormat::kA8, 0, false},         {ColorFormat::kPalette4, 19, true},   {ColorFormat::kPalette8, 19, true},
        {ColorFormat::kPalette16, 19, false}, {ColorFormat::kCompressed, 48, true},
    };
    // The process id keeps test processes running at the same time from overwriting each other's
    // source image.
    const std::string png = testing::TempDir() + "qorv_texture_source_" + std::to_string(::getpid()) + ".png";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        const uint32_t size = 16;
        const std::vector<uint8_t> source =
            c.fewColours ? Quadrants(size, c.format == ColorFormat::kCompressed) : Gradient(size);
        ASSERT_TRUE(Platform::WritePng(png.c_str(), source.data(), size, size));
        TextureDictionaryWriter writer;
        ASSERT_TRUE(writer.AddPng("src", png, c.format, 2));
        std::vector<uint8_t> bytes = writer.Bytes();
        MemSerialData stream;
        stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
        const uint32_t handle = RasterDictionaryFile::Read(stream, nullptr);
        ASSERT_NE(0u, handle);
        Raster* raster = RasterManager::GetInstance()->FindRaster("src", nullptr);
        ASSERT_EQ(2u, raster->GetLevelCount());
        const std::vector<uint8_t> decoded = Decode(raster, 0);
        // One maximum over all texels and channels is kept, so a failing format reports a single
        // figure to compare with its tolerance instead of hundreds of lines.
        int worst = 0;
        for (uint32_t t = 0; t < size * size; ++t)
        {
            const std::vector<int> expected = Expected(&source[t * 4], c.format);
            for (int k = 0; k < 4; ++k)
                worst = std::max(worst, std::abs(expected[k] - decoded[t * 4 + k]));
        }
        EXPECT_LE(worst, c.tolerance);
        // The second level is the first box-filtered: its top-left texel averages four.
        const std::vector<uint8_t> half = Decode(raster, 1);
        // Adding 2 before dividing by 4 rounds to the nearest. The gradient's red values here are
        // 0, 17, 0 and 17, so (34 + 2) / 4 = 9, where truncation would give 8.
        const int average = (source[0] + source[4] + source[size * 4] + source[size * 4 + 4] + 2) / 4;
        // Only this format is compared exactly at the second level. For the others the decode
        // above still checks that the level lies within the raster's bytes.
        if (c.format == ColorFormat::kR8G8B8A8)
        {
            EXPECT_EQ(average, half[0]);
        }
        // Every case names its raster "src", so this dictionary has to be released before the next
        // one is read, or the lookup could find the raster of the previous format.
        RasterManager::GetInstance()->RemoveRef(handle, nullptr);
    }
    std::remove(png.c_str());
}

TEST_F(TextureDictionaryTest, PaletteFormatsRefuseMoreColoursThanTheirIndicesReach)
{
    SRasterImage image;
    image.name = "many";
    image.width = image.height = 8;
    // The 8 by 8 gradient holds 64 distinct colours, while a four-bit index reaches only 16.
    image.rgba = Gradient(8);
    image.format = ColorFormat::kPalette4;
    TextureDictionaryWriter writer;
    EXPECT_FALSE(writer.AddRaster(image));
    image.format = ColorFormat::kR4G4B4A4; // no hardware format samples it as stored
    EXPECT_FALSE(writer.AddRaster(image));
    // A refused raster must not leave an entry behind, so the count is still zero after both
    // attempts.
    EXPECT_EQ(0u, writer.GetRasterCount());
}

// A PNG written as format 28 keeps its colour in the raster and its alpha,
// level by level, in the "I8_%u" companion written before it, which the
// reader links. An image that cannot be written leaves the writer as it was.
TEST_F(TextureDictionaryTest, SeparateAlphaGoesToTheCompanionWrittenFirst)
{
    const uint32_t size = 16;
    const std::vector<uint8_t> source = Gradient(size);
    const std::string png = testing::TempDir() + "qorv_texture_masked_" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(Platform::WritePng(png.c_str(), source.data(), size, size));
    TextureDictionaryWriter writer;
    ASSERT_TRUE(writer.AddPng("smoke", png, ColorFormat::kR5G6B5SeparateAlpha, 2));
    // The file goes before Bytes is called, so the writer must have taken all it needs from the
    // PNG by the time AddPng returns.
    std::remove(png.c_str());
    // One AddPng call accounts for both rasters, the colour and its companion.
    EXPECT_EQ(2u, writer.GetRasterCount());
    std::vector<uint8_t> bytes = writer.Bytes();
    MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    ASSERT_NE(0u, RasterDictionaryFile::Read(stream, nullptr));
    Raster* colour = RasterManager::GetInstance()->FindRaster("smoke", nullptr);
    ASSERT_NE(nullptr, colour);
    Raster* mask = colour->GetI8Companion();
    ASSERT_NE(nullptr, mask);
    EXPECT_STREQ(TextureDictionaryWriter::I8HashName("smoke").c_str(), mask->GetName());
    ASSERT_EQ(2u, mask->GetLevelCount());
    // The mask decodes to the same value in every channel, so the alpha can be read from channel
    // 0. It has to match exactly, whereas the colour's red has only five bits and is allowed to
    // differ by 8.
    const std::vector<uint8_t> alpha = Decode(mask, 0), rgb = Decode(colour, 0);
    for (uint32_t t = 0; t < size * size; ++t)
    {
        ASSERT_EQ(source[t * 4 + 3], alpha[t * 4]) << t;
        ASSERT_NEAR(source[t * 4], rgb[t * 4], 8) << t;
    }
    // The four alphas are 255, 255, 255 and 254, so (1019 + 2) / 4 = 255, while plain truncation
    // would give 254.
    const int average = (source[3] + source[7] + source[size * 4 + 3] + source[size * 4 + 7] + 2) / 4;
    EXPECT_EQ(average, Decode(mask, 1)[0]) << "the companion's levels are filtered from the alpha";

    SRasterImage wrong;
    wrong.name = "short";
    wrong.width = wrong.height = 8;
    // Ten bytes are far short of the 8 * 8 * 4 = 256 that the dimensions call for.
    wrong.rgba.assign(10, 0);
    // The writer already holds two rasters here. Comparing the whole output afterwards also
    // catches a companion left behind by a call that failed only at the colour raster, which is
    // written second.
    const std::vector<uint8_t> before = writer.Bytes();
    EXPECT_FALSE(writer.AddRasterWithAlphaMask(wrong));
    wrong.rgba.assign(8 * 8 * 4, 0);
    wrong.name = std::string(31, 'n') + "x"; // the colour raster's name is too long; the companion's is not
    EXPECT_FALSE(writer.AddRasterWithAlphaMask(wrong));
    EXPECT_EQ(before, writer.Bytes());
}

TEST(TextureDecodeTest, DecodingNeverReadsBeyondTheImage)
{
    std::vector<uint8_t> image(63, 0xFF);
    // The fill of 7 is a marker: finding it again after the refused calls shows that they did not
    // write the first output byte.
    std::vector<uint8_t> rgba(4 * 4 * 4, 7);
    EXPECT_FALSE(Gx::DecodeTexLevel(image.data(), 63, 4, 4, Gx::kTfRGBA8, nullptr, rgba.data()));  // 64 needed
    EXPECT_FALSE(Gx::DecodeTexLevel(image.data(), 63, 4, 4, Gx::kTfCI8, nullptr, rgba.data()));    // no palette
    EXPECT_FALSE(Gx::DecodeTexLevel(image.data(), 63, 4, 4, Gx::kTfI4 + 7, nullptr, rgba.data())); // no such format
    EXPECT_EQ(7, rgba[0]);
    // An index beyond the palette is transparent black.
    const uint8_t entries[2] = {0xFF, 0xFF};
    // The palette has a single entry, opaque white, so index 1 is the first one out of range.
    // Reading past the end could not pass for a correct result if it returned anything with alpha.
    Gx::TlutObj tlut;
    Gx::InitTlutObj(tlut, entries, Gx::kTlRGB5A3, 1);
    // An 8 by 4 tile of one-byte indices takes exactly 32 bytes. The output is filled with 7
    // again, so a zero alpha can only have been written by the decoder.
    std::vector<uint8_t> indices(32, 0x01);
    rgba.assign(8 * 4 * 4, 7);
    ASSERT_TRUE(Gx::DecodeTexLevel(indices.data(), 32, 8, 4, Gx::kTfCI8, &tlut, rgba.data()));
    EXPECT_EQ(0, rgba[3]);
}

// Headless drawing through the texture states: one quad per format.
struct TextureImageTest : QorvTest::HeadlessGxTest<TextureDictionaryTest>
{
    static constexpr unsigned kWidth = 640;
    static constexpr unsigned kHeight = 480;

    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be tested here
        // before any drawing state is set. gtest still calls TearDown after a skip, which is why
        // that one asks whether the GPU is up.
        if (IsSkipped())
            return;
        // With an identity projection the vertex positions are clip-space coordinates already,
        // which is what At relies on to find a pixel.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Gx::SetViewport(0.0f, 0.0f, float(kWidth), float(kHeight));
        Gx::SetScissor(0, 0, kWidth, kHeight);
        Gx::SetProjection(identity);
        Gx::SetZMode(false, Gx::kCompareLEqual, false);
        // With blending off, translucent texels reach the frame with their colour unscaled by
        // alpha, so it can be compared directly with the decoded texel.
        Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorOne, Gx::kFactorZero, Gx::kLogicCopy);
        Gx::SetCullMode(Gx::kCullNone);
        Gx::SetCopyClear(0, 0, 0, 255);
        // The clear happens as part of the copy, so one copy is made before any drawing to start
        // from the colour set above.
        Gx::CopyDisp(true);
    }
    void TearDown() override
    {
        if (Platform::GpuIsUp())
        {
            // The texture is unbound and the device shut down before the base TearDown destroys
            // the rasters, so no binding outlives the pixels it refers to.
            Gx::SetTexture(nullptr);
            Gx::CopyDisp(true);
            Gx::Shutdown();
        }
        TextureDictionaryTest::TearDown();
    }

    // Binds the raster through a texture state on unit 0 and draws it over
    // the clip-space square (x0, y0) to (x0 + 0.4, y0 + 0.4) with u, v from 0 to uvMax.
    static void Draw(TextureState& state, float x0, float y0, float uvMax = 1.0f)
    {
        state.Dispatch(0);
        const float x1 = x0 + 0.4f, y1 = y0 + 0.4f;
        // v is 0 along y1, the upper edge, because clip-space y points up. The first texel row
        // therefore appears at the top, and At counts its rows down from the same edge.
        Gx::Vertex v[4] = {{x0, y1, 0, 0, 0, {255, 255, 255, 255}},
                           {x1, y1, 0, uvMax, 0, {255, 255, 255, 255}},
                           {x1, y0, 0, uvMax, uvMax, {255, 255, 255, 255}},
                           {x0, y0, 0, 0, uvMax, {255, 255, 255, 255}}};
        Gx::DrawQuad(v);
    }
    static std::vector<uint8_t> Shown()
    {
        // This copy does not clear, so the quads stay in the frame buffer and a test that draws
        // again has to clear them itself.
        Gx::CopyDisp(false);
        return QorvTest::ReadShownFrame(kWidth, kHeight);
    }
    // The shown pixel at the texel centre (tx, ty) of an s-texel square drawn at (x0, y0).
    static const uint8_t* At(const std::vector<uint8_t>& shown, float x0, float y0, float tx, float ty, float s)
    {
        // A quad 0.4 wide covers 0.4 * 0.5 * 640 = 128 pixels and is 96 high. With 16 texels that
        // makes 8 by 6 pixels per texel, so aiming at the centre leaves room for rounding without
        // reaching a neighbour.
        const float cx = x0 + 0.4f * (tx + 0.5f) / s, cy = y0 + 0.4f - 0.4f * (ty + 0.5f) / s;
        const unsigned px = unsigned((cx + 1.0f) * 0.5f * kWidth), py = unsigned((1.0f - cy) * 0.5f * kHeight);
        return shown.data() + (py * kWidth + px) * 4;
    }
};

TEST_F(TextureImageTest, EachFormatDrawsItsTexelsWhereTheTilesPutThem)
{
    const uint32_t formats[] = {ColorFormat::kR8G8B8A8, ColorFormat::kR5G6B5,    ColorFormat::kRGB5A3,
                                ColorFormat::kI8,       ColorFormat::kA8I8,      ColorFormat::kPalette4,
                                ColorFormat::kPalette8, ColorFormat::kPalette16, ColorFormat::kCompressed};
    const uint32_t size = 16;
    std::vector<TextureState> states(std::size(formats));
    std::vector<std::vector<uint8_t>> expected;
    for (size_t i = 0; i < std::size(formats); ++i)
    {
        SRasterImage image;
        image.name = "quad" + std::to_string(i);
        image.width = image.height = size;
        image.format = formats[i];
        image.rgba = Quadrants(size, formats[i] == ColorFormat::kCompressed);
        Raster* raster = RoundTrip(image);
        ASSERT_NE(nullptr, raster);
        states[i].SetRaster(raster);
        states[i].muMinFilter = states[i].muMagFilter = 0; // nearest
        // The reference is the decoder's output, not the source image, so the format's loss is
        // already included and the drawn pixel may differ by only 1.
        expected.push_back(Decode(raster, 0));
    }
    // Four quads go in a row at a pitch of 0.45, which leaves a gap of 0.05 between them. The
    // ninth starts the third row at y0 = 0.5 - 0.9 = -0.4. The checking loop below must use the
    // same positions.
    for (size_t i = 0; i < states.size(); ++i)
        Draw(states[i], -0.95f + 0.45f * float(i % 4), 0.5f - 0.45f * float(i / 4));
    const std::vector<uint8_t> shown = Shown();
    for (size_t i = 0; i < states.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "format " << formats[i]);
        const float x0 = -0.95f + 0.45f * float(i % 4), y0 = 0.5f - 0.45f * float(i / 4);
        // The points are the dot, a texel near it in the same quadrant, and one texel from each of
        // the other three quadrants.
        for (const auto& texel : {std::pair<int, int>{1, 1}, {3, 3}, {12, 2}, {2, 12}, {13, 13}})
        {
            const uint8_t* want = &expected[i][(texel.second * size + texel.first) * 4];
            const uint8_t* got = At(shown, x0, y0, float(texel.first), float(texel.second), float(size));
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(want[c], got[c], 1) << texel.first << ", " << texel.second << " channel " << c;
        }
    }
}

TEST_F(TextureImageTest, WrapsRepeatClampAndMirrorAndAnUnlockedLevelIsDrawnAnew)
{
    SRasterImage image;
    image.name = "stripes";
    image.width = image.height = 8;
    image.format = ColorFormat::kR5G6B5;
    image.rgba.assign(8 * 8 * 4, 255);
    // Red stays 255 while green and blue rise by 32 per column, so the green value alone tells
    // which column was sampled.
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            image.rgba[(y * 8 + x) * 4 + 1] = image.rgba[(y * 8 + x) * 4 + 2] = static_cast<uint8_t>(x * 32);
    Raster* raster = RoundTrip(image);
    ASSERT_NE(nullptr, raster);
    TextureState states[3];
    const uint32_t wraps[3] = {kTextureWrapRepeat, kTextureWrapClamp, kTextureWrapMirror};
    for (int i = 0; i < 3; ++i)
    {
        states[i].SetRaster(raster);
        states[i].muWrapS = states[i].muWrapT = wraps[i];
        // Running u and v to 2 spreads 16 texels of an 8-texel image over the quad, so its second
        // half lies outside the image and shows the wrap mode.
        Draw(states[i], -0.95f + 0.45f * float(i), 0.0f, 2.0f);
    }
    std::vector<uint8_t> shown = Shown();
    // Texel 1 of the second copy (texel 9 of the 16 the quad spans).
    const uint8_t* repeat = At(shown, -0.95f, 0.0f, 9, 0, 16);
    const uint8_t* clamp = At(shown, -0.5f, 0.0f, 9, 0, 16);
    const uint8_t* mirror = At(shown, -0.05f, 0.0f, 9, 0, 16);
    // Column 9 repeats to 9 - 8 = 1, giving 32; it clamps to the last column, 7, giving 224; and
    // it mirrors to 15 - 9 = 6, giving 192. The margin of 4 covers the six bits of green, which
    // bring 224 back as 227.
    EXPECT_NEAR(32, repeat[1], 4);
    EXPECT_NEAR(224, clamp[1], 4);
    EXPECT_NEAR(192, mirror[1], 4);

    // Paint texel (0, 0) black in place: the next draw shows it without a modified state.
    uint32_t offset = 0, even = 0;
    raster->Lock(0);
    // Texels are stored in tiles, so the byte position comes from the raster instead of from x and
    // y. An R5G6B5 texel takes two bytes, and both are zeroed.
    raster->GetOffset(0, 0, 0, offset, even);
    raster->GetPixels(0)[offset] = raster->GetPixels(0)[offset + 1] = 0;
    raster->Unlock();
    // The earlier quads are still in the frame buffer and are cleared here. The new clear colour
    // has no red, so the 255 expected at texel 1 can only come from the quad drawn next.
    Gx::SetCopyClear(0, 0, 255, 255);
    Gx::CopyDisp(true);
    Draw(states[0], -0.95f, 0.0f, 2.0f);
    shown = Shown();
    // Red was 255 across the whole image before the edit, so a 0 here shows the new texel, and the
    // 255 beside it shows that only one was changed.
    EXPECT_EQ(0, At(shown, -0.95f, 0.0f, 0, 0, 16)[0]);
    EXPECT_EQ(255, At(shown, -0.95f, 0.0f, 1, 0, 16)[0]);
}

} // namespace
