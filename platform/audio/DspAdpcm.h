#pragma once
// The audio DSP's 4-bit ADPCM, as the hardware voices decode it.
//
// Data is a run of 8-byte frames: one header byte (predictor index in the high
// nibble, scale exponent in the low one) and 14 signed 4-bit codes, high nibble
// first. Voices address it in nibbles: nibbles 0 and 1 of every 16 are the
// header, 2 to 15 the samples. Each sample is
//     (code << scale << 11) + c1 * history1 + c2 * history2, rounded down by 11 bits
// and saturated to 16 bits, c1 and c2 the coefficient pair the predictor names
// out of eight (1.11 fixed point); the two history samples carry over from one
// frame to the next.
#include <cstdint>

namespace Qorv {
namespace Audio {

constexpr uint32_t kAdpcmFrameBytes = 8;
constexpr uint32_t kAdpcmFrameSamples = 14;
constexpr uint32_t kAdpcmFrameNibbles = 16;
constexpr uint32_t kAdpcmCoefficientCount = 16; // eight pairs

// What a voice carries from sample to sample.
struct AdpcmState
{
    int16_t maCoefficients[kAdpcmCoefficientCount] = {};
    uint16_t muPredScale = 0; // header byte of the frame being played
    int16_t miHistory1 = 0;   // last sample
    int16_t miHistory2 = 0;   // the one before
};

// Nibble address of a sample (counted from the first sample of the data), and back.
inline uint32_t AdpcmNibbleOfSample(uint32_t sample)
{
    return sample / kAdpcmFrameSamples * kAdpcmFrameNibbles + 2 + sample % kAdpcmFrameSamples;
}
// A header nibble (low four bits 0 or 1) maps to the frame's first sample.
inline uint32_t AdpcmSampleOfNibble(uint32_t nibble)
{
    uint32_t inFrame = nibble % kAdpcmFrameNibbles;
    return nibble / kAdpcmFrameNibbles * kAdpcmFrameSamples + (inFrame < 2 ? 0 : inFrame - 2);
}
// Bytes of whole frames that hold the samples.
inline uint32_t AdpcmBytesForSamples(uint32_t samples)
{
    return (samples + kAdpcmFrameSamples - 1) / kAdpcmFrameSamples * kAdpcmFrameBytes;
}

// One sample from its 4-bit code (low four bits of code) under a frame header;
// moves the history on.
int16_t DecodeAdpcmSample(uint32_t code, uint32_t predScale, const int16_t* coefficients, int16_t& history1,
                          int16_t& history2);

// The 14 samples of one frame into out.
void DecodeAdpcmFrame(const uint8_t* frame, AdpcmState& state, int16_t* out);

// The sample at a sample nibble address of data. At a frame's first sample
// (address % 16 == 2) the frame's header becomes the predictor and scale
// first; inside a frame the state's own are used, so a voice that jumps to a
// loop point mid-frame plays on with the loop context it loaded.
int16_t DecodeAdpcmAt(const uint8_t* data, uint32_t nibble, AdpcmState& state);

// The sample nibble after nibble, stepping over the next frame's header.
inline uint32_t NextAdpcmNibble(uint32_t nibble)
{
    ++nibble;
    return (nibble % kAdpcmFrameNibbles) == 0 ? nibble + 2 : nibble;
}

} // namespace Audio
} // namespace Qorv
