// The full-screen passes' settings on the CPU: the offscreen buffers they
// share, the glow's weights and the depth blur's distance table. The passes
// themselves run on the GPU (tests/platform/GxScreenPassTest.cpp, and the
// image tests beside this one).
#include "engine/gfx/device/Bloom.h"
#include "engine/gfx/device/DepthBlur.h"
#include "engine/gfx/device/FullscreenEffects.h"
#include "engine/gfx/device/OffscreenBufferManager.h"
#include "engine/gfx/texture/Raster.h"
#include "platform/gx/GxTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace Qorv;

namespace {

// The passes and the buffer manager keep static state, so it is dropped before each test as well
// as after it. The passes shut down before the manager that owns their buffers.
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
    // The flags of the first Init decide which copies exist. To add the depth copy, the manager
    // has to be shut down and set up again with both flags.
    OffscreenBufferManager::Init(OffscreenBufferManager::kFlagDepthBufferCopy); // changes nothing
    EXPECT_EQ(nullptr, OffscreenBufferManager::GetDepthBufferCopy());
    EXPECT_EQ(frame, OffscreenBufferManager::GetFrameBufferCopy());
    OffscreenBufferManager::UpdateDepthBufferCopy(); // a copy not set up does nothing

    OffscreenBuffer* first = OffscreenBufferManager::AllocateOffscreenBuffer(64, 32, ColorFormat::kR8G8B8A8);
    OffscreenBuffer* second = OffscreenBufferManager::AllocateOffscreenBuffer(16, 16, ColorFormat::kR8G8B8A8);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // Both general slots are taken, so a third request gets null and the count stays at 2. The
    // frame copy does not use up a slot.
    EXPECT_EQ(nullptr, OffscreenBufferManager::AllocateOffscreenBuffer(8, 8, ColorFormat::kR8G8B8A8));
    EXPECT_EQ(2u, OffscreenBufferManager::GetNumOffscreenBuffers());
    EXPECT_EQ(first, OffscreenBufferManager::GetOffscreenBuffer(0));
    EXPECT_EQ(nullptr, OffscreenBufferManager::GetOffscreenBuffer(2));
    // A general buffer is sampled with linear filtering, while the frame copy is read texel by
    // texel.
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
    // A quarter of the 640 x 480 frame in each direction.
    EXPECT_EQ(160u, buffer->GetWidth());
    EXPECT_EQ(120u, buffer->GetHeight());
    uint8_t weights[3];
    Bloom::GetLuminanceWeights(weights);
    // The usual luma weights 0.299, 0.587 and 0.114 times 255, cut down and not rounded: 149.685
    // becomes 149.
    EXPECT_EQ(76, weights[0]);
    EXPECT_EQ(149, weights[1]);
    EXPECT_EQ(29, weights[2]);
    EXPECT_FALSE(Bloom::IsEnabled());

    DepthBlur::Init();
    // Bloom already took a general buffer of this size. Depth blur must use that one, as a second
    // would fill the last free slot.
    EXPECT_EQ(1u, OffscreenBufferManager::GetNumOffscreenBuffers());

    Bloom::SetEnabled(true);
    Bloom::SetIntensity(2.5f);
    Bloom::SetBlurPasses(4);
    Bloom::SetLuminanceHighThreshold(200);
    Bloom::SetSubtractionColor(1, 2, 3);
    // A second Init puts the settings back to their defaults but must keep the same buffer, or
    // every call would use up another slot.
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

TEST(BloomTest, TheGlowIsAddedOncePerUnitOfIntensity)
{
    // Each whole unit gives a weight of 255 and the rest is scaled and cut: 2.5 gives two full
    // weights and 0.5 x 255 = 127.5, so 127. Zero still yields one weight, of 0, and not an empty
    // list.
    const struct
    {
        float mfIntensity;
        std::vector<uint8_t> mWeights;
    } cases[] = {
        {0.0f, {0}},             // the frame unchanged
        {1.0f, {255}},           // once
        {2.5f, {255, 255, 127}}, // 255, 255, then 127
        {3.0f, {255, 255, 255}}, // nothing for the whole units' zero rest
        {-1.0f, {0}},            // clamped
    };
    for (const auto& c : cases)
    {
        // The caller supplies room for the maximum; only the returned number of entries is filled
        // in, so only those are compared.
        uint8_t weights[Bloom::kMaxGlowWeights];
        const uint32_t count = Bloom::GetGlowWeights(c.mfIntensity, weights);
        EXPECT_EQ(c.mWeights, std::vector<uint8_t>(weights, weights + count)) << "intensity " << c.mfIntensity;
    }
    uint8_t weights[Bloom::kMaxGlowWeights];
    EXPECT_EQ(Bloom::kMaxGlowWeights, Bloom::GetGlowWeights(1000.0f, weights)) << "a bounded number of draws";
}

TEST(DepthBlurTest, TheTableRampsBehindTheFocus)
{
    DepthBlur::Shutdown();
    DepthBlur::SetAmount(1.0f);
    DepthBlur::SetFocusDistance(0.0f);
    DepthBlur::UpdateTable();
    const uint16_t* table = DepthBlur::GetTable();
    // The low byte is the blur and the high byte stays 0xFF. With the focus at 0, entry i holds i
    // + 1: entry 127 gives 128, or 0x80, and entry 255 would give 256 and is clamped to 255.
    EXPECT_EQ(0xFF01, table[0]) << "even the nearest pixels blur slightly";
    EXPECT_EQ(0xFF80, table[127]);
    EXPECT_EQ(0xFFFF, table[255]);

    DepthBlur::SetFocusDistance(0.5f);
    // A setter only marks the table as out of date; the entries change when UpdateTable runs,
    // which also clears the mark.
    EXPECT_TRUE(DepthBlur::IsTableDirty());
    DepthBlur::UpdateTable();
    EXPECT_FALSE(DepthBlur::IsTableDirty());
    for (unsigned int i = 0; i < 128; ++i)
        ASSERT_EQ(0xFF00, table[i]) << i;
    // The ramp is twice as steep, since half the range is left behind the focus: entry 128 gives 2
    // and entry 254 gives 254.
    for (unsigned int i = 128; i < 255; ++i)
        ASSERT_EQ(0xFF00 | (2 * (i - 127)), table[i]) << i;
    EXPECT_EQ(0xFFFF, table[255]) << "256 clamps";

    // Amount 0 keeps the last table (the frame is not blurred then).
    DepthBlur::SetAmount(0.0f);
    DepthBlur::UpdateTable();
    EXPECT_EQ(0xFF02, table[128]);
    // Out-of-range settings are clamped to 0 to 1 when they are set, so the getters return the
    // clamped values.
    DepthBlur::SetAmount(7.0f);
    DepthBlur::SetFocusDistance(-1.0f);
    EXPECT_FLOAT_EQ(1.0f, DepthBlur::GetAmount());
    EXPECT_FLOAT_EQ(0.0f, DepthBlur::GetFocusDistance());
    DepthBlur::Shutdown();
}

TEST(DepthBlurTest, OnlyARampOf256By2IntensityWithAlphaIsTakenAndSettingItAgainKeepsIt)
{
    DepthBlur::Shutdown();
    // The caller owns the reference that Create returns and gives it back with RemoveRef at the
    // end of the test.
    const auto make = [](uint32_t width, uint32_t height, ColorFormat::Format format) {
        Raster* raster = Raster::Create();
        EXPECT_TRUE(raster->Allocate(width, height, 1, format, 0, Raster::kPoolDefault));
        return raster;
    };
    Raster* ramp = make(256, 2, ColorFormat::kA8I8);
    for (uint32_t i = 0; i < 256; ++i)
    {
        // The raster itself is asked where texel i of row 0 lies. The first byte there is set to
        // 255 and the second falls from 255 to 0 along the row.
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
    // The ramp's second byte is scaled by the amount and cut: 255 x 0.5 = 127.5 gives 127, and at
    // entry 155 (255 - 155) x 0.5 gives 50.
    EXPECT_EQ(0xFF00 | 127, DepthBlur::GetTable()[0]);
    EXPECT_EQ(0xFF00 | 50, DepthBlur::GetTable()[155]);

    Raster* narrow = make(256, 4, ColorFormat::kA8I8);
    Raster* otherFormat = make(256, 2, ColorFormat::kR8G8B8A8);
    // A raster of the wrong size or format is not taken, and it also ends the use of the ramp set
    // before: the getter returns null and the ramp's count falls back to 1.
    for (Raster* wrong : {narrow, otherFormat})
    {
        DepthBlur::SetFocusDistanceFromRaster(wrong);
        EXPECT_EQ(nullptr, DepthBlur::GetFocusDistanceRamp());
        EXPECT_EQ(1, wrong->GetRefCount());
    }
    EXPECT_EQ(1, ramp->GetRefCount());
    DepthBlur::SetFocusDistanceFromRaster(ramp);
    // Flush must give up the reference too, leaving the test's own as the last.
    DepthBlur::Flush();
    EXPECT_EQ(nullptr, DepthBlur::GetFocusDistanceRamp());
    EXPECT_EQ(1, ramp->GetRefCount());
    for (Raster* raster : {ramp, narrow, otherFormat})
        raster->RemoveRef();
    DepthBlur::Shutdown();
}

// The stored depth's 8-bit distance, round(255 x clamp(A / (B - z) - C)),
// with the fog's constants.
TEST(DepthBlurTest, TheDistanceFollowsThePerspectiveFog)
{
    float fog[3];
    DepthBlur::GetDistanceFog(fog);
    // The divisor stays above zero for depths from 0 to 1, because fog[1] is 20/19. Adding 0.5
    // before the cast rounds to the nearest step: 0.05 x 255 = 12.75 becomes 13.
    const auto distance = [&fog](float z) {
        return int(std::clamp(fog[0] / (fog[1] - z) - fog[2], 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    EXPECT_EQ(13, distance(0.0f)); // (1/19) / (20/19) = 0.05
    EXPECT_EQ(24, distance(0.5f)); // (1/19) / (20/19 - 1/2) = 0.0952
    EXPECT_EQ(255, distance(1.0f));
    // The curve is steepest near the far plane: 0.875 gives 76 and 0.9375 already gives 117.
    EXPECT_LT(distance(0.875f), distance(0.9375f));
}

} // namespace
