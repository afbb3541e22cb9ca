// Texture copies into engine memory and into copy targets, and the screen
// passes on copy targets and on the frame, headless. Pictures are drawn into the frame texel
// for texel and copied; results are read back and checked byte by byte
// against the stages' arithmetic.
#include "platform/gx/GxScreenPass.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxCopy.h"
#include "platform/gx/GxTexture.h"
#include "tests/support/HeadlessFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Gx = Qorv::Gx;

namespace {

// An RGBA picture in rows from the top left.
struct Picture
{
    Picture(unsigned width, unsigned height) : muWidth(width), muHeight(height), mPixels(size_t(width) * height * 4) {}
    Picture(unsigned width, unsigned height, uint32_t rgba) : Picture(width, height)
    {
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
                Set(x, y, rgba);
    }
    void Set(unsigned x, unsigned y, uint32_t rgba)
    {
        uint8_t* p = &mPixels[(size_t(y) * muWidth + x) * 4];
        p[0] = uint8_t(rgba >> 24), p[1] = uint8_t(rgba >> 16), p[2] = uint8_t(rgba >> 8), p[3] = uint8_t(rgba);
    }
    const uint8_t* At(unsigned x, unsigned y) const { return &mPixels[(size_t(y) * muWidth + x) * 4]; }

    unsigned muWidth, muHeight;
    std::vector<uint8_t> mPixels;
};

// A copy target of its own memory; released with it.
struct Target
{
    Target(unsigned width, unsigned height, uint32_t format = Gx::kTfLinearRGBA8)
        : mMemory(Gx::GetTexCopySize(width, height, static_cast<Gx::ECopyFmt>(format)) + kGuard, 0xA5)
    {
        if (format == Gx::kTfLinearRGBA8)
            Gx::InitTexObj(mTexture, mMemory.data(), uint16_t(width), uint16_t(height));
        else
            Gx::InitTexObj(mTexture, mMemory.data(), uint16_t(width), uint16_t(height),
                           static_cast<Gx::ETexFmt>(format), Gx::kClamp, Gx::kClamp, false,
                           uint32_t(mMemory.size() - kGuard));
        Gx::SetCopyTarget(mTexture);
    }
    ~Target() { Gx::ReleaseTexObj(mTexture); }
    // What the GPU holds, brought into the memory.
    void ReadBack()
    {
        Gx::ReadBackCopyTarget(mTexture);
        Gx::DrawDone();
    }
    const uint8_t* Texel(unsigned x, unsigned y) const { return &mMemory[(size_t(y) * mTexture.muWidth + x) * 4]; }

    static constexpr size_t kGuard = 16;
    std::vector<uint8_t> mMemory;
    Gx::TexObj mTexture;
};

void expectTexel(const uint8_t* texel, int r, int g, int b, int a)
{
    const int expected[4] = {r, g, b, a};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(expected[c], texel[c]) << "channel " << c;
}

struct GxScreenPassTest : QorvTest::HeadlessGxTest<>
{
    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        if (IsSkipped())
            return;
        Gx::SetViewport(0.0f, 0.0f, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight));
        Gx::SetScissor(0, 0, QorvTest::kFrameWidth, QorvTest::kFrameHeight);
        Gx::SetOrthographic(0.0f, float(QorvTest::kFrameHeight), 0.0f, float(QorvTest::kFrameWidth), 0.0f, 1.0f);
        Gx::SetZMode(false, Gx::kCompareLEqual, false);
        Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorOne, Gx::kFactorZero, Gx::kLogicCopy);
        Gx::SetColorUpdate(true);
        Gx::SetAlphaUpdate(true);
        Gx::SetCullMode(Gx::kCullNone);
        Gx::SetCopyClear(0, 0, 0, 0);
        Gx::CopyDisp(true);
    }
    void TearDown() override
    {
        if (!Qorv::Platform::GpuIsUp())
            return;
        Gx::SetTexture(nullptr);
        Gx::SetZMode(true, Gx::kCompareLEqual, true);
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::CopyDisp(true); // other tests find the frame black
        Gx::Shutdown();
    }

    // The picture into the frame's top left, texel for texel.
    static void draw(const Picture& picture)
    {
        Gx::TexObj texture;
        Gx::InitTexObj(texture, picture.mPixels.data(), uint16_t(picture.muWidth), uint16_t(picture.muHeight));
        static const uint8_t kWhite[4] = {255, 255, 255, 255};
        Gx::SetTexture(&texture);
        Gx::DrawRect(0.0f, 0.0f, float(picture.muWidth), float(picture.muHeight), 0.0f, 0.0f, 1.0f, 1.0f, kWhite);
        Gx::SetTexture(nullptr);
        Gx::DrawDone(); // the picture's memory goes with this call
        Gx::ReleaseTexObj(texture);
    }
    // The frame's top-left width x height into the destination.
    static void copy(void* destination, unsigned width, unsigned height, Gx::ECopyFmt format, bool box,
                     bool clear = false)
    {
        Gx::SetTexCopySrc(0, 0, width, height);
        Gx::SetTexCopyDst(format, box);
        Gx::CopyTex(destination, clear);
    }
    static Gx::ScreenSource of(const Target& target) { return {&target.mTexture, 0, 0}; }
    // A picture as a copy target's content.
    static void load(Target& target, const Picture& picture)
    {
        draw(picture);
        copy(target.mMemory.data(), picture.muWidth, picture.muHeight, Gx::kCopyLinearRGBA8, false);
    }
};

} // namespace

// The backend keeps the buffers a copy into memory reads the frame through
// from copy to copy: a smaller copy after a larger one, box filtered or
// cleared, holds only its own texels, in its own rows.
TEST_F(GxScreenPassTest, ACopyThatReusesItsBufferLeavesNoStaleRows)
{
    Picture large(64, 48);
    for (unsigned y = 0; y < 48; ++y)
        for (unsigned x = 0; x < 64; ++x)
            large.Set(x, y, uint32_t(x * 4) << 24 | uint32_t(y * 5) << 16 | 0x80FF);
    draw(large);
    std::vector<uint8_t> big(64 * 48 * 4 + 16, 0xA5);
    copy(big.data(), 64, 48, Gx::kCopyLinearRGBA8, false, true); // then cleared to (0, 0, 0, 0)
    Gx::DrawDone();
    EXPECT_EQ(0, std::memcmp(big.data(), large.mPixels.data(), large.mPixels.size()));
    EXPECT_EQ(0xA5, big[64 * 48 * 4]) << "nothing past the copy";

    // Over the cleared frame, a smaller picture: its box-filtered copy, then a plain one.
    Picture small(10, 6);
    for (unsigned y = 0; y < 6; ++y)
        for (unsigned x = 0; x < 10; ++x)
            small.Set(x, y, uint32_t(200 - 10 * x) << 24 | uint32_t(7 * y) << 8 | 0xFF);
    draw(small);
    std::vector<uint8_t> boxed(5 * 3 * 4 + 16, 0xA5), plain(12 * 8 * 4 + 16, 0xA5);
    copy(boxed.data(), 10, 6, Gx::kCopyLinearRGBA8, true);
    copy(plain.data(), 12, 8, Gx::kCopyLinearRGBA8, false);
    Gx::DrawDone();
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 5; ++x)
        {
            SCOPED_TRACE(testing::Message() << "box texel " << x << ", " << y);
            int mean[4];
            for (int c = 0; c < 4; ++c)
                mean[c] = (small.At(2 * x, 2 * y)[c] + small.At(2 * x + 1, 2 * y)[c] + small.At(2 * x, 2 * y + 1)[c] +
                           small.At(2 * x + 1, 2 * y + 1)[c] + 2) /
                          4;
            expectTexel(&boxed[(y * 5 + x) * 4], mean[0], mean[1], mean[2], mean[3]);
        }
    EXPECT_EQ(0xA5, boxed[5 * 3 * 4]);
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 12; ++x)
        {
            SCOPED_TRACE(testing::Message() << "texel " << x << ", " << y);
            const uint8_t* p = &plain[(y * 12 + x) * 4];
            if (x < 10 && y < 6)
                expectTexel(p, small.At(x, y)[0], small.At(x, y)[1], small.At(x, y)[2], small.At(x, y)[3]);
            else
                expectTexel(p, 0, 0, 0, 0); // the clear, not the larger picture
        }
    EXPECT_EQ(0xA5, plain[12 * 8 * 4]);
}

// A copy into a copy target stays on the GPU: the memory is left as it was
// until read back, and draws that load the texture sample the copy.
TEST_F(GxScreenPassTest, CopyTargetsKeepTheCopyInEachFormatUntilReadBack)
{
    Picture picture(8, 8);
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x)
            picture.Set(x, y, uint32_t(30 * x) << 24 | uint32_t(20 * y) << 16 | 0x40FF);
    Gx::SetCopyClear(0, 0, 0, 0, 0x123456);
    Gx::CopyDisp(true); // the depth the copies find
    draw(picture);
    Target colour(8, 8), intensity(8, 8, Gx::kTfI8), depth(8, 8, Gx::kCopyZ24), boxed(4, 4);
    copy(colour.mMemory.data(), 8, 8, Gx::kCopyLinearRGBA8, false);
    copy(intensity.mMemory.data(), 8, 8, Gx::kCopyI8, false);
    copy(depth.mMemory.data(), 8, 8, Gx::kCopyZ24, false);
    copy(boxed.mMemory.data(), 8, 8, Gx::kCopyLinearRGBA8, true);
    Gx::DrawDone();
    EXPECT_EQ(0xA5, colour.mMemory[0]) << "the memory waits for a read-back";

    for (Target* target : {&colour, &intensity, &depth, &boxed})
        target->ReadBack();
    EXPECT_EQ(0, std::memcmp(colour.mMemory.data(), picture.mPixels.data(), picture.mPixels.size()));
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x)
        {
            // I8: 8 x 4 tiles of the red channel.
            EXPECT_EQ(30 * x, intensity.mMemory[(y / 4) * 32 + (y % 4) * 8 + x]) << x << ", " << y;
            uint32_t z = 0;
            std::memcpy(&z, &depth.mMemory[(y * 8 + x) * 4], 4);
            EXPECT_EQ(0x123456u, z) << x << ", " << y;
        }
    expectTexel(boxed.Texel(1, 2), (30 * 2 + 30 * 3 + 1) / 2, (20 * 4 + 20 * 5 + 1) / 2, 0x40, 255);
    EXPECT_EQ(0xA5, colour.mMemory[8 * 8 * 4]) << "nothing past the image";
    Gx::SetCopyClear(0, 0, 0, 0, 0xFFFFFF);
    Gx::CopyDisp(true);
    copy(depth.mMemory.data(), 8, 8, Gx::kCopyZ24, false);
    depth.ReadBack();
    uint32_t far = 0;
    std::memcpy(&far, depth.Texel(7, 7), 4);
    EXPECT_EQ(0xFFFFFFu, far) << "the far plane, the largest depth";

    // A draw of the target shows the copy, not the memory's bytes.
    Gx::SetCopyClear(0, 0, 0, 0);
    Gx::CopyDisp(true);
    std::memset(colour.mMemory.data(), 0, 8 * 8 * 4);
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    Gx::SetTexture(&colour.mTexture);
    Gx::DrawRect(0.0f, 0.0f, 8.0f, 8.0f, 0.0f, 0.0f, 1.0f, 1.0f, kWhite);
    Gx::SetTexture(nullptr);
    Gx::CopyDisp(false);
    const std::vector<uint8_t> shown = QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    EXPECT_EQ(0x5A3C40FFu, QorvTest::PixelAt(shown, QorvTest::kFrameWidth, 3, 3));
}

TEST_F(GxScreenPassTest, TheLuminanceWindowKeepsOnlyPixelsStrictlyBetweenItsThresholds)
{
    const uint8_t weights[3] = {76, 149, 29};
    const struct
    {
        uint32_t muColour;
        uint8_t muLow, muHigh;
        int miY; // -1: dropped
    } cases[] = {
        {0xFFFFFFFF, 0, 255, 254},   // white: 76 + 149 + 29
        {0xFFFFFFFF, 0, 254, -1},    // not below the high threshold
        {0x000000FF, 0, 255, -1},    // nor 0 above 0
        {0x808080FF, 0, 255, 128},   // 38 + 75 + 15
        {0xFF0000FF, 0, 255, 76},    // the red weight alone
        {0x808080FF, 128, 255, -1},  // at the low threshold
        {0x808080FF, 100, 100, -1},  // equal thresholds keep nothing
        {0x808080FF, 127, 129, 128}, // strictly between
    };
    Target source(8, 8), glow(2, 2);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.muColour << std::dec << " thresholds " << int(c.muLow) << ", "
                                        << int(c.muHigh));
        load(source, Picture(8, 8, c.muColour));
        Gx::ScreenExtractLuminance(of(source), glow.mTexture, 2, 2, weights, c.muLow, c.muHigh, false);
        glow.ReadBack();
        const int red = int(c.muColour >> 24), green = int(c.muColour >> 16 & 0xFF), blue = int(c.muColour >> 8 & 0xFF);
        if (c.miY < 0)
            expectTexel(glow.Texel(1, 1), 0, 0, 0, 0);
        else
            expectTexel(glow.Texel(1, 1), Gx::MulWeight(red, c.miY), Gx::MulWeight(green, c.miY),
                        Gx::MulWeight(blue, c.miY), c.miY);
    }
}

// The extract is drawn at half size, which samples every other texel, and
// copied with the box filter; the subtraction clamps at 0 and keeps alpha.
TEST_F(GxScreenPassTest, TheExtractSamplesEveryOtherTexelAndSubtractionClampsAtZero)
{
    Picture dots(8, 4, 0x00000000);
    for (unsigned y = 1; y < 4; y += 2)
        for (unsigned x = 1; x < 8; x += 2)
            dots.Set(x, y, 0xC8C8C8C8);
    Target source(8, 4), glow(2, 1);
    load(source, dots);
    const uint8_t none[3] = {0, 0, 0};
    Gx::ScreenExtractSubtract(of(source), glow.mTexture, 2, 1, none, false);
    glow.ReadBack();
    expectTexel(glow.Texel(0, 0), 200, 200, 200, 200);
    expectTexel(glow.Texel(1, 0), 200, 200, 200, 200);

    load(source, Picture(8, 4, 0xC83C64FF));
    const uint8_t subtract[3] = {62, 68, 62};
    Gx::ScreenExtractSubtract(of(source), glow.mTexture, 2, 1, subtract, false);
    glow.ReadBack();
    expectTexel(glow.Texel(0, 0), 138, 0, 38, 255);
    const uint8_t white[3] = {255, 255, 255};
    Gx::ScreenExtractSubtract(of(source), glow.mTexture, 2, 1, white, false);
    glow.ReadBack();
    expectTexel(glow.Texel(1, 0), 0, 0, 0, 255);
}

TEST_F(GxScreenPassTest, SpreadPassZeroScalesBy256Over255AndLaterPassesSpreadDiagonally)
{
    const uint8_t values[] = {0, 1, 64, 128, 200, 254, 255};
    Picture row(8, 8, 0x00000000);
    for (unsigned i = 0; i < sizeof(values); ++i)
        row.Set(i, 0, uint32_t(values[i]) * 0x01010101u);
    Target glow(8, 8);
    load(glow, row);
    Gx::ScreenSpread(glow.mTexture, 8, 8, 0);
    glow.ReadBack();
    for (unsigned i = 0; i < sizeof(values); ++i)
        EXPECT_EQ(std::min(255, 4 * Gx::MulWeight(values[i], 64)), glow.Texel(i, 0)[0]) << "value " << int(values[i]);

    Picture spot(8, 8, 0x00000000);
    spot.Set(4, 4, 0xFFFFFFFF);
    load(glow, spot);
    Gx::ScreenSpread(glow.mTexture, 8, 8, 1);
    glow.ReadBack();
    for (const auto& at : {std::pair<unsigned, unsigned>{3, 3}, {5, 3}, {3, 5}, {5, 5}})
        EXPECT_EQ(64, glow.Texel(at.first, at.second)[0]);
    EXPECT_EQ(0, glow.Texel(4, 4)[0]);
    EXPECT_EQ(0, glow.Texel(4, 3)[0]);
    // The extract reads the frame where it lies and can make the first pass too.
    Picture grey(16, 16, 0x646464FF);
    draw(grey);
    const uint8_t none[3] = {0, 0, 0};
    Gx::ScreenExtractSubtract({nullptr, 16, 16}, glow.mTexture, 4, 4, none, true);
    glow.ReadBack();
    expectTexel(glow.Texel(2, 2), 4 * Gx::MulWeight(100, 64), 4 * Gx::MulWeight(100, 64), 4 * Gx::MulWeight(100, 64),
                255);
    // Only the region spreads: a pass over its top-left 4 x 4 clamps there.
    load(glow, spot);
    Gx::ScreenSpread(glow.mTexture, 4, 4, 1);
    glow.ReadBack();
    EXPECT_EQ(0, glow.Texel(3, 3)[0]) << "the spot lies outside the region";
}

// The glow is stretched bilinearly over the frame and added at each weight;
// alpha takes only the first.
TEST_F(GxScreenPassTest, TheGlowIsStretchedOverTheFrameAndAddedAtEachWeight)
{
    Target glow(2, 2);
    Picture halves(2, 2, 0x00000000);
    halves.Set(1, 0, 0x28282808);
    halves.Set(1, 1, 0x28282808);
    load(glow, halves);
    draw(Picture(8, 8, 0x0A0A0AF0));
    const uint8_t weights[3] = {255, 255, 127};
    Gx::ScreenAddGlow(glow.mTexture, 2, 2, 8, 8, weights, 3);
    Gx::CopyDisp(false);
    const std::vector<uint8_t> shown = QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    // Column 0 takes the left texel only, column 7 the right; column 4 lies
    // 0.625 of the way between them.
    EXPECT_EQ(0x0A0A0AF0u, QorvTest::PixelAt(shown, QorvTest::kFrameWidth, 0, 3));
    const int red = 10 + 40 + 40 + Gx::MulWeight(40, 127);
    EXPECT_EQ(uint32_t(red) * 0x01010100u | 0xF8u, QorvTest::PixelAt(shown, QorvTest::kFrameWidth, 7, 3))
        << "alpha: 240 + 8";
    EXPECT_NEAR(10 + 25 + 25 + Gx::MulWeight(25, 127), int(QorvTest::PixelAt(shown, QorvTest::kFrameWidth, 4, 3) >> 24),
                2);
    EXPECT_EQ(0u, QorvTest::PixelAt(shown, QorvTest::kFrameWidth, 8, 3)) << "nothing past the frame's width";
}

TEST_F(GxScreenPassTest, TheSevenTapBlurKeepsAFlatPictureAndSpreadsAnEdge)
{
    Target source(32, 32), small(8, 8);
    load(source, Picture(32, 32, 0x646464FF));
    Gx::ScreenBlurAndShrink(of(source), small.mTexture);
    small.ReadBack();
    // Each product rounded, the taps of 100 sum to 100 again (alpha's to 256, clamped).
    for (unsigned x = 0; x < 8; ++x)
        expectTexel(small.Texel(x, 4), 100, 100, 100, 255);

    Picture edge(32, 32, 0x000000FF);
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 16; ++x)
            edge.Set(x, y, 0xFFFFFFFF);
    draw(edge); // from the frame itself
    Gx::ScreenBlurAndShrink({nullptr, 32, 32}, small.mTexture);
    small.ReadBack();
    EXPECT_GE(small.Texel(0, 4)[0], 250);
    EXPECT_LE(small.Texel(7, 4)[0], 5);
    EXPECT_GT(small.Texel(4, 4)[0], 5);
    EXPECT_LT(small.Texel(3, 4)[0], 250);
    EXPECT_EQ(small.Texel(3, 0)[0], small.Texel(3, 7)[0]) << "the same down every column";
}

// Each pixel mixes the frame with the stretched blur by the factor its
// depth's distance looks up: depth 0 lies at distance 13, 0x800000 at 24,
// the far plane at 255.
TEST_F(GxScreenPassTest, TheDepthMixBlursByTheFactorOfEachPixelsDistance)
{
    Target blur(160, 120);
    load(blur, Picture(160, 120, 0x282828FF));
    // The frame: 200 everywhere; depth 0 on the left, 0x800000 in the middle, the far plane on the right.
    Gx::SetCopyClear(200, 200, 200, 255, 0xFFFFFF);
    Gx::CopyDisp(true);
    std::vector<uint8_t> scratch(
        Gx::GetTexCopySize(QorvTest::kFrameWidth, QorvTest::kFrameHeight, Gx::kCopyLinearRGBA8));
    Gx::SetCopyClear(200, 200, 200, 255, 0);
    copy(scratch.data(), 200, QorvTest::kFrameHeight, Gx::kCopyLinearRGBA8, false, true);
    Gx::SetTexCopySrc(200, 0, 200, QorvTest::kFrameHeight);
    Gx::SetCopyClear(200, 200, 200, 255, 0x800000);
    Gx::CopyTex(scratch.data(), true);

    const float fog[3] = {1.0f / 19.0f, 20.0f / 19.0f, 0.0f};
    uint8_t factors[256] = {};
    factors[24] = 128;
    factors[255] = 255;
    Gx::ScreenDepthMix(blur.mTexture, 160, 120, QorvTest::kFrameWidth, QorvTest::kFrameHeight, fog, factors);
    Gx::CopyDisp(false);
    const std::vector<uint8_t> shown = QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    EXPECT_EQ(0xC8C8C8FFu, QorvTest::PixelAt(shown, QorvTest::kFrameWidth, 100, 240)) << "factor 0";
    const int middle = Gx::MulWeight(200, 127) + Gx::MulWeight(40, 128);
    EXPECT_EQ(uint32_t(middle) * 0x01010100u | 0xFFu, QorvTest::PixelAt(shown, QorvTest::kFrameWidth, 300, 240));
    EXPECT_EQ(0x282828FFu, QorvTest::PixelAt(shown, QorvTest::kFrameWidth, 600, 240)) << "factor 255";
}
