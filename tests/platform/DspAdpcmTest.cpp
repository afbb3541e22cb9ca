/*
 * Checks the ADPCM decoder on whole frames, on single samples and on samples addressed by nibble.
 * The expected values can be worked out by hand, because TestState supplies coefficients that
 * reduce each predictor to a simple rule. The state carries the last two outputs and the current
 * header from call to call, so samples must be decoded in order unless the caller loads the
 * context itself.
 */
#include "platform/audio/DspAdpcm.h"

#include <gtest/gtest.h>

using namespace Qorv::Audio;

namespace {

// Pair 0 predicts nothing, pair 1 holds the last sample, pair 2 halves it,
// pair 3 extrapolates.
AdpcmState TestState(int16_t history1, int16_t history2)
{
    AdpcmState state;
    // Each pair weighs history1 and history2 in units of 1/2048: {4096, -2048} means 2 * history1
    // - history2.
    const int16_t coefficients[kAdpcmCoefficientCount] = {0, 0, 2048, 0, 1024, 0, 4096, -2048};
    std::copy(coefficients, coefficients + kAdpcmCoefficientCount, state.maCoefficients);
    state.miHistory1 = history1;
    state.miHistory2 = history2;
    return state;
}

} // namespace

TEST(DspAdpcm, FrameDecodesHighNibbleFirstWithSignedCodesScaleAndCarriedHistory)
{
    // Predictor 1 (keep the last sample), scale 2: each code adds code * 4.
    const uint8_t frame[kAdpcmFrameBytes] = {0x12, 0x1F, 0x78, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The 50 has no effect on the output, as the second coefficient of pair 1 is zero.
    AdpcmState state = TestState(100, 50);
    int16_t out[kAdpcmFrameSamples];
    DecodeAdpcmFrame(frame, state, out);
    // 100 + 4, then -1 * 4, then +7 * 4, then -8 * 4.
    const int16_t expected[kAdpcmFrameSamples] = {104, 100, 128, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96};
    for (uint32_t i = 0; i < kAdpcmFrameSamples; ++i)
        EXPECT_EQ(expected[i], out[i]) << "sample " << i;
    EXPECT_EQ(96, state.miHistory1);
    EXPECT_EQ(96, state.miHistory2);
    EXPECT_EQ(0x12, state.muPredScale);
}

TEST(DspAdpcm, SamplesRoundHalfUpAndSaturate)
{
    // Header 0x20 is pair 2 with scale 0. A history of 3 gives 3 * 1024 + 1024 = 4096, and
    // shifting right by 11 makes 2; -3 gives -2048, which makes -1.
    const struct
    {
        uint32_t code;
        uint32_t predScale;
        int16_t history1, history2;
        int16_t expected;
    } cases[] = {
        {0x0, 0x20, 3, 0, 2},              // 1.5 rounds up
        {0x0, 0x20, -3, 0, -1},            // -1.5 rounds up too
        {0x0, 0x20, 1, 0, 1},              // 0.5
        {0x0, 0x20, -1, 0, 0},             // -0.5
        {0x0, 0x30, 7, 4, 10},             // 2 * 7 - 4
        {0x7, 0x0D, 0, 0, 32767},          // 7 << 13 saturates high
        {0x8, 0x0D, 0, 0, -32768},         // -8 << 13 saturates low
        {0x7, 0x3F, 32767, -32768, 32767}, // the largest sum there is
        {0x0, 0x30, -32768, 32767, -32768},
    };
    AdpcmState state = TestState(0, 0);
    for (const auto& c : cases)
    {
        // Decoding updates the histories in place: the clamped result becomes history1 and the old
        // history1 moves to history2. Copies keep the case table intact for the checks.
        int16_t history1 = c.history1;
        int16_t history2 = c.history2;
        int16_t value = DecodeAdpcmSample(c.code, c.predScale, state.maCoefficients, history1, history2);
        EXPECT_EQ(c.expected, value) << "code " << c.code << " header " << c.predScale << " history " << c.history1
                                     << ", " << c.history2;
        EXPECT_EQ(value, history1);
        EXPECT_EQ(c.history1, history2);
    }
}

TEST(DspAdpcm, NibbleAddressesStepOverFrameHeaders)
{
    // A frame is 16 nibbles, the first two being its header, so sample s sits at s / 14 * 16 + s %
    // 14 + 2. Sample 27 gives 16 + 13 + 2 = 31.
    const struct
    {
        uint32_t sample, nibble;
    } cases[] = {{0, 2}, {13, 15}, {14, 18}, {27, 31}, {28, 34}, {1400, 1602}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.nibble, AdpcmNibbleOfSample(c.sample)) << c.sample;
        EXPECT_EQ(c.sample, AdpcmSampleOfNibble(c.nibble)) << c.nibble;
    }
    EXPECT_EQ(18u, NextAdpcmNibble(15));
    EXPECT_EQ(16u, NextAdpcmNibble(15) - 2);
    EXPECT_EQ(0u, AdpcmBytesForSamples(0));
    EXPECT_EQ(8u, AdpcmBytesForSamples(14));
    // Sizes round up to whole frames, so a 15th sample costs another 8 bytes.
    EXPECT_EQ(16u, AdpcmBytesForSamples(15));
}

TEST(DspAdpcm, NibbleDecodingReadsHeadersOnlyAtFrameStarts)
{
    // The headers differ in scale: samples rise by 4 in the first frame and by 8 in the second.
    // Missing the second header would give 60 instead of 64 at sample 14.
    const uint8_t data[2 * kAdpcmFrameBytes] = {0x12, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                                0x13, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11};
    AdpcmState byFrame = TestState(0, 0);
    int16_t frames[2 * kAdpcmFrameSamples];
    DecodeAdpcmFrame(data, byFrame, frames);
    DecodeAdpcmFrame(data + kAdpcmFrameBytes, byFrame, frames + kAdpcmFrameSamples);

    AdpcmState byNibble = TestState(0, 0);
    uint32_t nibble = AdpcmNibbleOfSample(0);
    for (uint32_t i = 0; i < 2 * kAdpcmFrameSamples; ++i, nibble = NextAdpcmNibble(nibble))
        EXPECT_EQ(frames[i], DecodeAdpcmAt(data, nibble, byNibble)) << "sample " << i;

    // Entering mid-frame keeps the context the voice loaded (a loop start).
    AdpcmState loop = TestState(200, 0);
    loop.muPredScale = 0x10; // scale 0 instead of the header's 2
    // Sample 5 is nibble 7, inside the frame, so the result is 200 + 1. Reading the header would
    // give 204.
    EXPECT_EQ(201, DecodeAdpcmAt(data, AdpcmNibbleOfSample(5), loop));
    EXPECT_EQ(0x10, loop.muPredScale);
}
