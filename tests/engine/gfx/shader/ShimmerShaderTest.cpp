// The shimmer shader's scrolling and its warp field.
#include "engine/gfx/shader/ShimmerShader.h"
#include "engine/core/math/Random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Qorv;

TEST(ShimmerShaderTest, OffsetsScrollAtTheirSpeedsAndWrapIntoMinusOneToOne)
{
    // The expected rows fit a V step of -0.7 with whole units taken out: -1.4 becomes -0.4, then
    // -1.1 becomes -0.1, so the sign survives the wrap.
    ShimmerShaderData data;
    const float expected[3][2] = {{0.2f, -0.7f}, {0.4f, -0.4f}, {0.6f, -0.1f}};
    for (const auto& step : expected)
    {
        data.Update(1.0f);
        EXPECT_NEAR(step[0], data.mfScrollOffsetU, 1e-5f);
        EXPECT_NEAR(step[1], data.mfScrollOffsetV, 1e-5f);
    }
    ShimmerShaderData copy;
    // Zeroed first, so that the 0.5 checked below comes from the source and not from the
    // constructor.
    copy.mfWarpStrength = 0.0f;
    copy.CopyParamsFromSrc(&data);
    EXPECT_FLOAT_EQ(data.mfScrollOffsetV, copy.mfScrollOffsetV);
    EXPECT_FLOAT_EQ(0.5f, copy.mfWarpStrength);
}

TEST(ShimmerShaderTest, TheWarpTextureStaysWithinItsBoundsAndDependsOnlyOnTheGeneratorState)
{
    const uint32_t saved = gDefaultRandom.GetState();
    // A size shift of 5 means 32 x 32 texels, at two bytes each 2048.
    std::vector<uint8_t> first(2048), second(2048);
    for (uint32_t seed : {0xDEADBEEFu, 1u, 0x12345678u})
    {
        ShimmerWarpData data = {};
        data.muSizeShift = 5;
        data.mfOutputScale = 0.12598425f;
        gDefaultRandom.SetSeed(seed);
        CalcWarp(data, first.data());
        EXPECT_EQ(0.0f, data.mafA[0]) << "entry (0, 0) has no amplitude";
        for (uint8_t byte : first)
            ASSERT_TRUE(byte >= 61 && byte <= 194) << int(byte) << " seed " << seed;
        // The first run moved the generator on, so the seed is set again. The tables in data are
        // left over from that run, and equal bytes show they have no influence.
        gDefaultRandom.SetSeed(seed);
        CalcWarp(data, second.data());
        EXPECT_EQ(first, second);
    }
    gDefaultRandom.SetSeed(saved);
}

TEST(ShimmerShaderTest, EntriesWithoutAFrequencyAlongAnAxisAddNothingToThatComponent)
{
    ShimmerWarpData data = {};
    data.mfOutputScale = 1.0f;
    data.mafA[4 * 0 + 2] = 1.0f; // i = 0: no u
    // Both start at 1, so a zero afterwards was written by the call.
    float u = 1.0f, v = 1.0f;
    CalcWarpTexel(u, v, 0.3f, 0.2f, data);
    EXPECT_EQ(0.0f, u);
    data.mafA[4 * 0 + 2] = 0.0f;
    data.mafA[4 * 3 + 0] = 1.0f; // j = 0: no v
    data.mafC[4 * 3 + 0] = 0.25f;
    CalcWarpTexel(u, v, 0.3f, 0.2f, data);
    EXPECT_EQ(0.0f, v);
    EXPECT_NE(0.0f, u);
}
