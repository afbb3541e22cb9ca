#include "tools/lib/sound/AdpcmEncoder.h"

#include "platform/audio/DspAdpcm.h"

namespace Qorv {
namespace Tools {

namespace {

using namespace Qorv::Audio;

// No prediction, first and second order extrapolation, then damped
// resonators (c1 = 2r cos w, c2 = -r^2 with r about 0.97) spread from low
// frequencies to near half the rate, so a frame of any narrow-band content
// finds a pair that predicts it well.
const int16_t kCoefficients[kAdpcmCoefficientCount] = {
    0, 0, 2048, 0, 4096, -2048, 3328, -1920, 2048, -1920, 512, -1920, -1280, -1920, -3072, -1920,
};

struct SFrameChoice
{
    uint8_t codes[kAdpcmFrameSamples] = {};
    int16_t decoded[kAdpcmFrameSamples] = {};
    int64_t error = -1;
};

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

// One frame under one header: per sample, the code nearest the input (and
// its neighbours, since rounding and saturation can move the best one). A
// trial that reaches the bound (the best header's error so far, or -1 for
// none) cannot be chosen, so it stops there: most of the 128 headers lose
// within a few samples.
void EncodeUnder(const int16_t* input, uint32_t predScale, int16_t history1, int16_t history2, int64_t bound,
                 SFrameChoice& out)
{
    const int32_t c1 = kCoefficients[((predScale >> 4) & 7) * 2];
    const int32_t c2 = kCoefficients[((predScale >> 4) & 7) * 2 + 1];
    const int64_t step = int64_t(2048) << (predScale & 0xF);
    out.error = 0;
    for (uint32_t i = 0; i < kAdpcmFrameSamples; ++i)
    {
        const int64_t predicted = int64_t(c1) * history1 + int64_t(c2) * history2;
        const int64_t wanted = int64_t(input[i]) * 2048 - predicted;
        const int32_t guess = Clamp(int32_t((wanted + (wanted >= 0 ? step / 2 : -step / 2)) / step), -8, 7);
        int64_t bestError = -1;
        for (int32_t code = Clamp(guess - 1, -8, 7); code <= Clamp(guess + 1, -8, 7); ++code)
        {
            int16_t h1 = history1;
            int16_t h2 = history2;
            int16_t value = DecodeAdpcmSample(uint32_t(code) & 0xF, predScale, kCoefficients, h1, h2);
            int64_t error = int64_t(value - input[i]) * (value - input[i]);
            if (bestError < 0 || error < bestError)
            {
                bestError = error;
                out.codes[i] = uint8_t(code & 0xF);
                out.decoded[i] = value;
            }
        }
        out.error += bestError;
        if (bound >= 0 && out.error >= bound)
            return;
        history2 = history1;
        history1 = out.decoded[i];
    }
}

SFrameChoice EncodeFrame(const int16_t* input, int16_t history1, int16_t history2, uint8_t& header)
{
    SFrameChoice best;
    SFrameChoice trial;
    for (uint32_t predictor = 0; predictor < 8; ++predictor)
    {
        for (uint32_t scale = 0; scale < 16; ++scale)
        {
            const uint32_t predScale = predictor << 4 | scale;
            EncodeUnder(input, predScale, history1, history2, best.error, trial);
            if (best.error < 0 || trial.error < best.error)
            {
                best = trial;
                header = uint8_t(predScale);
            }
        }
    }
    return best;
}

} // namespace

const int16_t* AdpcmCoefficients()
{
    return kCoefficients;
}

SAdpcmEncoding EncodeAdpcm(const std::vector<int16_t>& pcm, uint32_t loopStart, int16_t initialHistory1,
                           int16_t initialHistory2)
{
    SAdpcmEncoding out;
    const uint32_t count = uint32_t(pcm.size());
    const uint32_t frames = (count + kAdpcmFrameSamples - 1) / kAdpcmFrameSamples;
    out.data.reserve(frames * kAdpcmFrameBytes);
    out.decoded.reserve(frames * kAdpcmFrameSamples);
    int16_t history1 = initialHistory1;
    int16_t history2 = initialHistory2;
    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        int16_t input[kAdpcmFrameSamples] = {};
        for (uint32_t i = 0; i < kAdpcmFrameSamples && frame * kAdpcmFrameSamples + i < count; ++i)
            input[i] = pcm[frame * kAdpcmFrameSamples + i];
        uint8_t header = 0;
        SFrameChoice choice = EncodeFrame(input, history1, history2, header);
        out.data.push_back(header);
        for (uint32_t i = 0; i < kAdpcmFrameSamples; i += 2)
            out.data.push_back(uint8_t(choice.codes[i] << 4 | choice.codes[i + 1]));
        out.decoded.insert(out.decoded.end(), choice.decoded, choice.decoded + kAdpcmFrameSamples);
        history1 = choice.decoded[kAdpcmFrameSamples - 1];
        history2 = choice.decoded[kAdpcmFrameSamples - 2];
    }
    out.decoded.resize(count);
    if (!out.data.empty())
        out.muPredScale = out.data[0];
    if (loopStart < count)
    {
        out.muLoopPredScale = out.data[loopStart / kAdpcmFrameSamples * kAdpcmFrameBytes];
        out.miLoopHistory1 = loopStart >= 1 ? out.decoded[loopStart - 1] : initialHistory1;
        out.miLoopHistory2 = loopStart >= 2   ? out.decoded[loopStart - 2]
                             : loopStart == 1 ? initialHistory1
                                              : initialHistory2;
    }
    return out;
}

} // namespace Tools
} // namespace Qorv
