/*
 * Turns 4-bit ADPCM codes into 16-bit samples. DecodeAdpcmFrame walks a whole frame and
 * DecodeAdpcmAt takes one nibble by address; both keep the header byte in the state and pass the
 * code to DecodeAdpcmSample, which moves the two history samples on. Samples must be decoded in
 * order, because the prediction uses the two before.
 */
#include "platform/audio/DspAdpcm.h"

namespace Qorv {
namespace Audio {

int16_t DecodeAdpcmSample(uint32_t code, uint32_t predScale, const int16_t* coefficients, int16_t& history1,
                          int16_t& history2)
{
    int32_t signedCode = int32_t(code & 0xF);
    if (signedCode >= 8)
        signedCode -= 16;
    const uint32_t predictor = (predScale >> 4) & 7;
    const uint32_t scale = predScale & 0xF;
    int64_t sum = (int64_t(signedCode) * (int64_t(1) << scale)) * 2048;
    sum += int64_t(coefficients[predictor * 2]) * history1 + int64_t(coefficients[predictor * 2 + 1]) * history2;
    // Adding 1024, half of 2048, rounds to nearest: with zero coefficients, code 0xF at scale 0
    // gives -2048, then -1024 >> 11 = -1.
    sum = (sum + 1024) >> 11;
    if (sum > 32767)
        sum = 32767;
    else if (sum < -32768)
        sum = -32768;
    history2 = history1;
    history1 = int16_t(sum);
    return history1;
}

void DecodeAdpcmFrame(const uint8_t* frame, AdpcmState& state, int16_t* out)
{
    state.muPredScale = frame[0];
    for (uint32_t i = 0; i < kAdpcmFrameSamples; ++i)
    {
        uint8_t pair = frame[1 + i / 2];
        uint32_t code = (i & 1) ? (pair & 0xF) : (pair >> 4);
        out[i] = DecodeAdpcmSample(code, state.muPredScale, state.maCoefficients, state.miHistory1, state.miHistory2);
    }
}

int16_t DecodeAdpcmAt(const uint8_t* data, uint32_t nibble, AdpcmState& state)
{
    if (nibble % kAdpcmFrameNibbles == 2)
        state.muPredScale = data[nibble / 2 - 1];
    uint8_t pair = data[nibble / 2];
    uint32_t code = (nibble & 1) ? (pair & 0xF) : (pair >> 4);
    return DecodeAdpcmSample(code, state.muPredScale, state.maCoefficients, state.miHistory1, state.miHistory2);
}

} // namespace Audio
} // namespace Qorv
