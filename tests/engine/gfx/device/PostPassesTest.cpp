// The full-screen passes' arithmetic on known pictures, the offscreen buffers
// they share and the depth blur's distance table.
#include "engine/gfx/device/Bloom.h"
#include "engine/gfx/device/DepthBlur.h"
#include "engine/gfx/device/FullscreenEffects.h"
#include "engine/gfx/device/OffscreenBufferManager.h"
#include "engine/gfx/device/ScreenPasses.h"
#include "engine/gfx/texture/Raster.h"
#include "platform/gx/GxTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Qorv;
using ScreenPasses::Image;

namespace {

struct Picture
{
    Picture(unsigned int width, unsigned int height) : muWidth(width), muHeight(height), mPixels(width * height * 4) {}
    Picture(unsigned int width, unsigned int height, const uint8_t (&rgba)[4]) : Picture(width, height)
    {
        for (size_t i = 0; i < mPixels.size(); i += 4)
            std::memcpy(&mPixels[i], rgba, 4);
    }
    Image AsImage() { return {mPixels.data(), muWidth, muHeight}; }
    const uint8_t* At(unsigned int x, unsigned int y) const { return &mPixels[(size_t(y) * muWidth + x) * 4]; }
    uint8_t* At(unsigned int x, unsigned int y) { return &mPixels[(size_t(y) * muWidth + x) * 4]; }

    unsigned int muWidth, muHeight;
    std::vector<uint8_t> mPixels;
};

void ExpectTexel(const uint8_t* texel, int r, int g, int b, int a, int tolerance = 0)
{
    const int expected[4] = {r, g, b, a};
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(expected[c], texel[c], tolerance) << "channel " << c;
}

} // namespace

TEST(ScreenPassesTest, TheLuminanceWindowKeepsOnlyPixelsStrictlyBetweenItsThresholds)
{
    const uint8_t weights[3] = {76, 149, 29};
    const struct
    {
        uint8_t mauColour[4];
        uint8_t muLow, muHigh;
        int miY; // -1: dropped
    } cases[] = {
        {{255, 255, 255, 255}, 0, 255, 254},  // white: 76 + 149 + 29
        {{255, 255, 255, 255}, 0, 254, -1},   // not below the high threshold
        {{0, 0, 0, 255}, 0, 255, -1},         // nor 0 above 0
        {{128, 128, 128, 255}, 0, 255, 128},  // 38 + 75 + 15
        {{255, 0, 0, 255}, 0, 255, 76},       // the red weight alone
        {{128, 128, 128, 255}, 128, 255, -1}, // at the low threshold
        {{128, 128, 128, 255}, 100, 100, -1}, // equal thresholds keep nothing
        {{128, 128, 128, 255}, 127, 129, 128},
    };
    for (const auto& c : cases)
    {
        Picture frame(8, 8, c.mauColour), glow(2, 2);
        ScreenPasses::ExtractLuminance(frame.AsImage(), glow.AsImage(), weights, c.muLow, c.muHigh);
        SCOPED_TRACE(testing::Message() << "colour " << int(c.mauColour[0]) << " thresholds " << int(c.muLow) << ", "
                                        << int(c.muHigh));
        if (c.miY < 0)
            ExpectTexel(glow.At(1, 1), 0, 0, 0, 0);
        else
            ExpectTexel(glow.At(1, 1), ScreenPasses::Mul(c.mauColour[0], c.miY),
                        ScreenPasses::Mul(c.mauColour[1], c.miY), ScreenPasses::Mul(c.mauColour[2], c.miY), c.miY);
    }
}

TEST(ScreenPassesTest, TheExtractSamplesEveryOtherTexelAndBoxFiltersToAQuarter)
{
    // Odd texels bright, even ones black: the half-size quad sees only the odd ones.
    Picture frame(8, 4);
    for (unsigned int y = 0; y < 4; ++y)
        for (unsigned int x = 0; x < 8; ++x)
            if (x % 2 == 1 && y % 2 == 1)
                std::memset(frame.At(x, y), 200, 4);
    Picture glow(2, 1);
    const uint8_t none[3] = {0, 0, 0};
    ScreenPasses::ExtractSubtract(frame.AsImage(), glow.AsImage(), none);
    ExpectTexel(glow.At(0, 0), 200, 200, 200, 200);
    ExpectTexel(glow.At(1, 0), 200, 200, 200, 200);
}

TEST(ScreenPassesTest, SubtractionClampsAtZeroAndWhiteLeavesNoGlow)
{
    const uint8_t grey[4] = {200, 60, 100, 255};
    Picture frame(4, 4, grey), glow(1, 1);
    const uint8_t subtract[3] = {62, 68, 62};
    ScreenPasses::ExtractSubtract(frame.AsImage(), glow.AsImage(), subtract);
    ExpectTexel(glow.At(0, 0), 138, 0, 38, 255);
    const uint8_t white[3] = {255, 255, 255};
    ScreenPasses::ExtractSubtract(frame.AsImage(), glow.AsImage(), white);
    ExpectTexel(glow.At(0, 0), 0, 0, 0, 255);
}

TEST(ScreenPassesTest, BlurPassZeroScalesBy256Over255AndLaterPassesSpreadDiagonally)
{
    Picture glow(8, 8), scratch(8, 8);
    const uint8_t values[] = {0, 1, 64, 128, 200, 254, 255};
    for (unsigned int i = 0; i < sizeof(values); ++i)
        std::memset(glow.At(i, 0), values[i], 4);
    ScreenPasses::KawasePass(glow.AsImage(), 0, scratch.AsImage());
    for (unsigned int i = 0; i < sizeof(values); ++i)
    {
        const int expected = std::min(255, values[i] * 256 / 255);
        EXPECT_NEAR(expected, glow.At(i, 0)[0], 2) << "value " << int(values[i]);
    }

    Picture spot(8, 8);
    std::memset(spot.At(4, 4), 255, 4);
    ScreenPasses::KawasePass(spot.AsImage(), 1, scratch.AsImage());
    for (const auto& at : {std::pair<unsigned, unsigned>{3, 3}, {5, 3}, {3, 5}, {5, 5}})
        EXPECT_EQ(64, spot.At(at.first, at.second)[0]);
    EXPECT_EQ(0, spot.At(4, 4)[0]);
    EXPECT_EQ(0, spot.At(4, 3)[0]);
}

TEST(ScreenPassesTest, TheGlowIsAddedOncePerUnitOfIntensity)
{
    const uint8_t dark[4] = {10, 10, 10, 255};
    const uint8_t glowColour[4] = {40, 40, 40, 40};
    const struct
    {
        float mfIntensity;
        int miExpected;
    } cases[] = {
        {0.0f, 10},                                        // unchanged
        {1.0f, 50},                                        // once
        {2.5f, 10 + 40 + 40 + ScreenPasses::Mul(40, 127)}, // 255, 255, then 127
        {3.0f, 130},
    };
    for (const auto& c : cases)
    {
        Picture frame(8, 8, dark), glow(2, 2, glowColour);
        ScreenPasses::BlendGlow(frame.AsImage(), glow.AsImage(), c.mfIntensity);
        EXPECT_EQ(c.miExpected, frame.At(3, 5)[0]) << "intensity " << c.mfIntensity;
    }
}

TEST(ScreenPassesTest, TheSevenTapBlurKeepsAFlatPictureAndSpreadsAnEdge)
{
    const uint8_t grey[4] = {100, 100, 100, 255};
    Picture flat(32, 32, grey), small(8, 8), scratch(8, 8);
    ScreenPasses::GaussianBlurAndShrink(flat.AsImage(), small.AsImage(), scratch.AsImage());
    ExpectTexel(small.At(4, 4), 100, 100, 100, 255, 1);

    Picture edge(32, 32); // left half white
    for (unsigned int y = 0; y < 32; ++y)
        for (unsigned int x = 0; x < 16; ++x)
            std::memset(edge.At(x, y), 255, 4);
    ScreenPasses::GaussianBlurAndShrink(edge.AsImage(), small.AsImage(), scratch.AsImage());
    EXPECT_GE(small.At(0, 4)[0], 250);
    EXPECT_LE(small.At(7, 4)[0], 5);
    EXPECT_GT(small.At(4, 4)[0], 5);
    EXPECT_LT(small.At(3, 4)[0], 250);
}

struct OffscreenTest : testing::Test
{
    void SetUp() override { Shutdown(); }
    void TearDown() override { Shutdown(); }
    static void Shutdown()
    {
        DepthBlur::Shutdown();
        Bloom::Shutdown();
        FullscreenEffects::Shutdown();
        OffscreenBufferManager::Shutdown();
    }
};

TEST_F(OffscreenTest, TheManagerMakesWhatItIsAskedOnceAndAtMostTwoGeneralBuffers)
{
    EXPECT_EQ(nullptr, OffscreenBufferManager::GetFrameBufferCopy());
    OffscreenBufferManager::Init(OffscreenBufferManager::kFlagFrameBufferCopy);
    OffscreenBuffer* frame = OffscreenBufferManager::GetFrameBufferCopy();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(640u, frame->GetWidth());
    EXPECT_EQ(480u, frame->GetHeight());
    EXPECT_EQ(nullptr, OffscreenBufferManager::GetDepthBufferCopy());
    OffscreenBufferManager::Init(OffscreenBufferManager::kFlagDepthBufferCopy); // changes nothing
    EXPECT_EQ(nullptr, OffscreenBufferManager::GetDepthBufferCopy());
    EXPECT_EQ(frame, OffscreenBufferManager::GetFrameBufferCopy());
    OffscreenBufferManager::UpdateDepthBufferCopy(); // a copy not set up does nothing

    OffscreenBuffer* first = OffscreenBufferManager::AllocateOffscreenBuffer(64, 32, ColorFormat::kR8G8B8A8);
    OffscreenBuffer* second = OffscreenBufferManager::AllocateOffscreenBuffer(16, 16, ColorFormat::kR8G8B8A8);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(nullptr, OffscreenBufferManager::AllocateOffscreenBuffer(8, 8, ColorFormat::kR8G8B8A8));
    EXPECT_EQ(2u, OffscreenBufferManager::GetNumOffscreenBuffers());
    EXPECT_EQ(first, OffscreenBufferManager::GetOffscreenBuffer(0));
    EXPECT_EQ(nullptr, OffscreenBufferManager::GetOffscreenBuffer(2));
    EXPECT_EQ(Gx::kLinear, first->GetTexObj().meMinFilter);
    EXPECT_EQ(Gx::kNear, frame->GetTexObj().meMinFilter);
}

TEST_F(OffscreenTest, BloomAndDepthBlurShareOneQuarterBufferAndASecondBloomInitRestoresTheDefaults)
{
    OffscreenBufferManager::Init(OffscreenBufferManager::kFlagFrameBufferCopy |
                                 OffscreenBufferManager::kFlagDepthBufferCopy);
    FullscreenEffects::Init();
    Bloom::Init();
    OffscreenBuffer* buffer = Bloom::GetBloomBuffer();
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(160u, buffer->GetWidth());
    EXPECT_EQ(120u, buffer->GetHeight());
    uint8_t weights[3];
    Bloom::GetLuminanceWeights(weights);
    EXPECT_EQ(76, weights[0]);
    EXPECT_EQ(149, weights[1]);
    EXPECT_EQ(29, weights[2]);
    EXPECT_FALSE(Bloom::IsEnabled());

    DepthBlur::Init();
    EXPECT_EQ(1u, OffscreenBufferManager::GetNumOffscreenBuffers());

    Bloom::SetEnabled(true);
    Bloom::SetIntensity(2.5f);
    Bloom::SetBlurPasses(4);
    Bloom::SetLuminanceHighThreshold(200);
    Bloom::SetSubtractionColor(1, 2, 3);
    Bloom::Init();
    EXPECT_FALSE(Bloom::IsEnabled());
    EXPECT_FLOAT_EQ(1.0f, Bloom::GetIntensity());
    EXPECT_EQ(0, Bloom::GetBlurPasses());
    EXPECT_EQ(255, Bloom::GetLuminanceHighThreshold());
    EXPECT_EQ(3, Bloom::GetSubtractionColor()[2]) << "the subtract colour outlives Init";
    EXPECT_EQ(buffer, Bloom::GetBloomBuffer());
    EXPECT_EQ(1u, OffscreenBufferManager::GetNumOffscreenBuffers());

    Bloom::SetEnabled(true);
    Bloom::Reset();
    EXPECT_FALSE(Bloom::IsEnabled());
}

TEST_F(OffscreenTest, WithoutPassesTheGlowIsTheExtractAndIntensityZeroLeavesTheFrame)
{
    OffscreenBufferManager::Init(OffscreenBufferManager::kFlagFrameBufferCopy);
    Bloom::Init();
    OffscreenBuffer* frame = OffscreenBufferManager::GetFrameBufferCopy();
    uint8_t* pixels = frame->GetPixels();
    for (size_t i = 0; i < 640u * 480u; ++i)
    {
        const uint8_t value = (i % 640) < 320 ? 128 : 20;
        std::memset(pixels + i * 4, value, 3);
        pixels[i * 4 + 3] = 255;
    }
    std::vector<uint8_t> before(pixels, pixels + 640 * 480 * 4);
    Bloom::SetIntensity(0.0f);
    Bloom::ApplyToFrame(*frame);
    EXPECT_EQ(0, std::memcmp(before.data(), pixels, before.size()));
    const uint8_t* glow = Bloom::GetBloomBuffer()->GetPixels();
    EXPECT_EQ(ScreenPasses::Mul(128, 128), glow[(60 * 160 + 10) * 4]) << "the box-filtered extract";
    EXPECT_EQ(ScreenPasses::Mul(20, 20), glow[(60 * 160 + 150) * 4]);
}

TEST(DepthBlurTest, TheTableRampsBehindTheFocus)
{
    DepthBlur::Shutdown();
    DepthBlur::SetAmount(1.0f);
    DepthBlur::SetFocusDistance(0.0f);
    DepthBlur::UpdateTable();
    const uint16_t* table = DepthBlur::GetTable();
    EXPECT_EQ(0xFF01, table[0]) << "even the nearest pixels blur slightly";
    EXPECT_EQ(0xFF80, table[127]);
    EXPECT_EQ(0xFFFF, table[255]);

    DepthBlur::SetFocusDistance(0.5f);
    EXPECT_TRUE(DepthBlur::IsTableDirty());
    DepthBlur::UpdateTable();
    EXPECT_FALSE(DepthBlur::IsTableDirty());
    for (unsigned int i = 0; i < 128; ++i)
        ASSERT_EQ(0xFF00, table[i]) << i;
    for (unsigned int i = 128; i < 255; ++i)
        ASSERT_EQ(0xFF00 | (2 * (i - 127)), table[i]) << i;
    EXPECT_EQ(0xFFFF, table[255]) << "256 clamps";

    // Amount 0 keeps the last table (the frame is not blurred then).
    DepthBlur::SetAmount(0.0f);
    DepthBlur::UpdateTable();
    EXPECT_EQ(0xFF02, table[128]);
    DepthBlur::SetAmount(7.0f);
    DepthBlur::SetFocusDistance(-1.0f);
    EXPECT_FLOAT_EQ(1.0f, DepthBlur::GetAmount());
    EXPECT_FLOAT_EQ(0.0f, DepthBlur::GetFocusDistance());
    DepthBlur::Shutdown();
}

TEST(DepthBlurTest, OnlyARampOf256By2IntensityWithAlphaIsTakenAndSettingItAgainKeepsIt)
{
    DepthBlur::Shutdown();
    const auto make = [](uint32_t width, uint32_t height, ColorFormat::Format format) {
        Raster* raster = Raster::Create();
        EXPECT_TRUE(raster->Allocate(width, height, 1, format, 0, Raster::kPoolDefault));
        return raster;
    };
    Raster* ramp = make(256, 2, ColorFormat::kA8I8);
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t offset = 0, even = 0;
        ramp->GetOffset(0, i, 0, offset, even);
        ramp->GetPixels(0)[offset] = 255;
        ramp->GetPixels(0)[offset + 1] = static_cast<uint8_t>(255 - i);
    }
    DepthBlur::SetFocusDistanceFromRaster(ramp);
    EXPECT_EQ(ramp, DepthBlur::GetFocusDistanceRamp());
    EXPECT_EQ(2, ramp->GetRefCount());
    DepthBlur::SetFocusDistanceFromRaster(ramp);
    EXPECT_EQ(2, ramp->GetRefCount()) << "the same ramp again is kept alive";
    DepthBlur::SetAmount(0.5f);
    DepthBlur::UpdateTable();
    EXPECT_EQ(0xFF00 | 127, DepthBlur::GetTable()[0]);
    EXPECT_EQ(0xFF00 | 50, DepthBlur::GetTable()[155]);

    Raster* narrow = make(256, 4, ColorFormat::kA8I8);
    Raster* otherFormat = make(256, 2, ColorFormat::kR8G8B8A8);
    for (Raster* wrong : {narrow, otherFormat})
    {
        DepthBlur::SetFocusDistanceFromRaster(wrong);
        EXPECT_EQ(nullptr, DepthBlur::GetFocusDistanceRamp());
        EXPECT_EQ(1, wrong->GetRefCount());
    }
    EXPECT_EQ(1, ramp->GetRefCount());
    DepthBlur::SetFocusDistanceFromRaster(ramp);
    DepthBlur::Flush();
    EXPECT_EQ(nullptr, DepthBlur::GetFocusDistanceRamp());
    EXPECT_EQ(1, ramp->GetRefCount());
    for (Raster* raster : {ramp, narrow, otherFormat})
        raster->RemoveRef();
    DepthBlur::Shutdown();
}

TEST(DepthBlurTest, TheDistanceFollowsThePerspectiveFog)
{
    EXPECT_EQ(13, DepthBlur::DistanceOfDepth(0)); // (1/19) / (20/19) = 0.05
    EXPECT_EQ(255, DepthBlur::DistanceOfDepth(0xFFFFFF));
    EXPECT_EQ(24, DepthBlur::DistanceOfDepth(0x800000)); // (1/19) / (20/19 - 1/2) = 0.0952
    EXPECT_LT(DepthBlur::DistanceOfDepth(0xE00000), DepthBlur::DistanceOfDepth(0xF00000));
}

TEST_F(OffscreenTest, FarPixelsTakeTheBlurAndPixelsBeforeTheFocusStaySharp)
{
    OffscreenBufferManager::Init(OffscreenBufferManager::kFlagFrameBufferCopy |
                                 OffscreenBufferManager::kFlagDepthBufferCopy);
    FullscreenEffects::Init();
    DepthBlur::Init();
    OffscreenBuffer* frame = OffscreenBufferManager::GetFrameBufferCopy();
    OffscreenBuffer* depth = OffscreenBufferManager::GetDepthBufferCopy();
    std::memset(frame->GetPixels(), 200, 640 * 480 * 4);
    auto* words = reinterpret_cast<uint32_t*>(depth->GetPixels());
    for (size_t i = 0; i < 640u * 480u; ++i)
        words[i] = (i % 640) < 320 ? 0u : 0xFFFFFFu; // left near, right far
    OffscreenBuffer* blur = OffscreenBufferManager::GetOffscreenBuffer(0);
    ASSERT_NE(nullptr, blur);
    std::memset(blur->GetPixels(), 40, 160 * 120 * 4);
    DepthBlur::SetAmount(1.0f);
    DepthBlur::SetFocusDistance(0.5f);
    DepthBlur::UpdateTable();
    DepthBlur::ApplyToFrame(*frame, *depth, *blur);
    EXPECT_EQ(200, frame->GetPixels()[(240 * 640 + 100) * 4]) << "near: factor 0";
    EXPECT_EQ(40, frame->GetPixels()[(240 * 640 + 600) * 4]) << "far: factor 255";
}
