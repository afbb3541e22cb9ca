#pragma once
// Turns a readable bank source ("NAME.vbk.json") into a sound bank.
//
//   { "samples": [
//       { "tone": 1000, "rate": 22050, "seconds": 0.15 },
//       { "tone": 220, "rate": 32000, "seconds": 1, "loop": true },
//       { "sweep": [200, 4000], "rate": 32000, "seconds": 0.5, "amplitude": 0.3, "fade": 0.01 },
//       { "noise": 7, "rate": 16000, "seconds": 0.2 },
//       { "wav": "step.wav", "loop": [1000, 5000] } ] }
//
// Samples take their index in the bank from their place in the list; a
// "name" is only for the reader of the source. A sample is one of: "tone"
// (a sine of that frequency in Hz), "sweep" ([from, to] Hz, the frequency
// moving linearly), "noise" (white noise from that seed) or "wav" (a 16-bit
// PCM WAV file relative to baseDir, stereo mixed down; its own rate unless
// "rate" is given, which must then agree). Generated samples need "rate" and
// "seconds"; "amplitude" (0 to 1, default 0.5) and "fade" (seconds of linear
// fade in and out, default 0) shape them. "loop" is true for the whole
// sample or [start, end) in samples.
#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

class BankWriter;

class BankSource
{
public:
    // Adds the source's samples to writer; false with a message on a bad source.
    static bool Build(const std::string& jsonText, const std::string& baseDir, BankWriter& writer, std::string& error);

    // A 16-bit PCM WAV file's samples (stereo mixed to mono) and rate.
    static bool ReadWav(const std::vector<uint8_t>& file, std::vector<int16_t>& pcm, uint32_t& rate,
                        std::string& error);
};

} // namespace Tools
} // namespace Qorv
