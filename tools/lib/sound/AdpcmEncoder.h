#pragma once
// Encodes 16-bit PCM as the audio DSP's 4-bit ADPCM (platform/audio/DspAdpcm.h).
//
// Every sample uses the same eight fixed coefficient pairs. For each 8-byte
// frame the encoder tries every predictor and scale, encoding the frame
// against the decoder itself (so the history it carries into the next frame
// is exactly what a voice will have), and keeps the pair with the smallest
// squared error.
#include <cstdint>
#include <vector>

namespace Qorv {
namespace Tools {

struct SAdpcmEncoding
{
    std::vector<uint8_t> data;    // whole frames; the last one padded with silence codes
    std::vector<int16_t> decoded; // what the decoder makes of data, one per input sample
    uint16_t muPredScale = 0;     // header of the first frame
    uint16_t muLoopPredScale = 0; // header of the frame that holds the loop start
    int16_t miLoopHistory1 = 0;   // decoded samples just before the loop start
    int16_t miLoopHistory2 = 0;
};

// The fixed coefficient pairs, 1.11 fixed point.
const int16_t* AdpcmCoefficients();

// loopStart: the sample a loop returns to (0 when the sample does not loop).
// initialHistory1 and 2: the decoder's last two samples before the first one
// (the header's history).
SAdpcmEncoding EncodeAdpcm(const std::vector<int16_t>& pcm, uint32_t loopStart = 0, int16_t initialHistory1 = 0,
                           int16_t initialHistory2 = 0);

} // namespace Tools
} // namespace Qorv
