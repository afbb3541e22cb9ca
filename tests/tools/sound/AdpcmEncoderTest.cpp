/*
 * Encodes synthetic waves to DSP-ADPCM and decodes them again with the platform's decoder, which
 * serves as the independent judge of the encoder. Quality is measured as a signal-to-noise ratio,
 * and the encoder's own record of the decoded samples must match the real decode exactly. The loop
 * test starts from the saved loop context instead of the beginning of the data.
 */
#include "tools/lib/sound/AdpcmEncoder.h"

#include "platform/audio/DspAdpcm.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qorv::Tools;
using namespace Qorv::Audio;

namespace {

// Amplitude is a fraction of full scale: 0.99 peaks at 32439, which still fits 16 bits. The length
// is rounded, so 0.25 s at 22050 Hz gives 5513 samples.
std::vector<int16_t> Sine(double frequency, double rate, double seconds, double amplitude)
{
    std::vector<int16_t> pcm(size_t(std::lround(rate * seconds)));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * double(i) / rate)));
    return pcm;
}

// Decodes the data from scratch, frame by frame, as a voice would.
std::vector<int16_t> Decode(const SAdpcmEncoding& encoding, size_t count)
{
    AdpcmState state;
    std::copy(AdpcmCoefficients(), AdpcmCoefficients() + kAdpcmCoefficientCount, state.maCoefficients);
    // Room for whole frames, so the data must be a multiple of the frame size or the loop would
    // write past the end. 5513 samples take 394 frames of 14, which decode to 5516; the resize
    // drops the last 3.
    std::vector<int16_t> out(encoding.data.size() / kAdpcmFrameBytes * kAdpcmFrameSamples);
    for (size_t frame = 0; frame * kAdpcmFrameBytes < encoding.data.size(); ++frame)
        DecodeAdpcmFrame(&encoding.data[frame * kAdpcmFrameBytes], state, &out[frame * kAdpcmFrameSamples]);
    out.resize(count);
    return out;
}

double SignalToNoise(const std::vector<int16_t>& signal, const std::vector<int16_t>& decoded)
{
    double power = 0.0;
    double noise = 0.0;
    for (size_t i = 0; i < signal.size(); ++i)
    {
        power += double(signal[i]) * signal[i];
        noise += double(decoded[i] - signal[i]) * (decoded[i] - signal[i]);
    }
    // The floor of 1 avoids dividing by zero when the decode is exact. 30 dB means noise energy of
    // a thousandth of the signal's.
    return 10.0 * std::log10(power / std::max(noise, 1.0));
}

} // namespace

TEST(AdpcmEncoder, SinesSurviveTheDecoderWithAtLeast30DecibelsSignalToNoise)
{
    const struct
    {
        double frequency, rate, amplitude;
    } cases[] = {{1000, 22050, 0.5}, {220, 32000, 0.4}, {5000, 32000, 0.99}, {40, 32000, 0.01}, {9000, 22050, 0.7}};
    for (const auto& c : cases)
    {
        std::vector<int16_t> pcm = Sine(c.frequency, c.rate, 0.25, c.amplitude);
        SAdpcmEncoding encoding = EncodeAdpcm(pcm);
        ASSERT_EQ(AdpcmBytesForSamples(uint32_t(pcm.size())), encoding.data.size());
        std::vector<int16_t> decoded = Decode(encoding, pcm.size());
        EXPECT_EQ(encoding.decoded, decoded) << c.frequency << " Hz";
        EXPECT_GE(SignalToNoise(pcm, decoded), 30.0)
            << c.frequency << " Hz at " << c.rate << " Hz, amplitude " << c.amplitude;
        EXPECT_EQ(encoding.data[0], encoding.muPredScale);
    }
}

TEST(AdpcmEncoder, FullScaleSquareWaveNeitherWrapsNorDrifts)
{
    // Half periods of 50 samples at both 16-bit limits: an overshoot that wrapped would flip the
    // sign, which the loop below catches at the first such sample.
    std::vector<int16_t> pcm(700);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = (i / 50) % 2 ? -32768 : 32767;
    std::vector<int16_t> decoded = Decode(EncodeAdpcm(pcm), pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        ASSERT_EQ(pcm[i] > 0, decoded[i] > 0) << "sample " << i;
    EXPECT_GE(SignalToNoise(pcm, decoded), 20.0);
}

// A voice that loops jumps to the loop start with the loop context loaded and
// must play on exactly as the first pass did.
TEST(AdpcmEncoder, LoopContextContinuesTheDecodeMidFrame)
{
    std::vector<int16_t> pcm = Sine(330, 32000, 0.05, 0.6);
    for (uint32_t loopStart : {0u, 1u, 14u, 100u, 1599u})
    {
        SAdpcmEncoding encoding = EncodeAdpcm(pcm, loopStart);
        AdpcmState state;
        std::copy(AdpcmCoefficients(), AdpcmCoefficients() + kAdpcmCoefficientCount, state.maCoefficients);
        // Sample 100 is the third of its frame, so decoding from there never passes the frame's
        // header byte; predictor and scale have to come from the loop context, like the two
        // history samples.
        state.muPredScale = encoding.muLoopPredScale;
        state.miHistory1 = encoding.miLoopHistory1;
        state.miHistory2 = encoding.miLoopHistory2;
        uint32_t nibble = AdpcmNibbleOfSample(loopStart);
        for (uint32_t i = loopStart; i < pcm.size(); ++i, nibble = NextAdpcmNibble(nibble))
            ASSERT_EQ(encoding.decoded[i], DecodeAdpcmAt(encoding.data.data(), nibble, state))
                << "loop start " << loopStart << ", sample " << i;
    }
}
