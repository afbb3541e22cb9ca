#pragma once
// Writes streamed audio files (".AUD") and builds them from readable sources.
//
// DSP-ADPCM files start with a 96-byte header: u32 sample count at 0, u32 rate
// at 8 and the decoder state at 0x1C (16 coefficients, gain, predictor and
// scale, two history samples), all big-endian; the rest of the header is
// zero. PCM16 files are big-endian samples with no header. A stereo file
// alternates the channels in blocks of 0x10000 bytes (left, right, left, ...),
// the last pair as long as each other. Every channel's data is padded with
// silence to a whole 32 bytes, the unit in which streams read.
//
// Source "NAME.aud.json":
//   { "format": "adpcm",            // or "pcm16"
//     "channels": [ { "tone": 440, "seconds": 2.0, "amplitude": 0.5 },
//                   { "wav": "right.wav" } ] }
// One channel (mono) or two (stereo) of the same length, each a sine "tone"
// in Hz or a 16-bit PCM WAV file (relative to the source, mixed to mono) at
// 32000 Hz, the rate streams play at.
#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

enum class EAudFormat
{
    kAdpcm,
    kPcm16,
};

constexpr uint32_t kAudHeaderSize = 96;
constexpr uint32_t kAudBlockSize = 0x10000;
constexpr uint32_t kAudRate = 32000;

class AudWriter
{
public:
    // right empty for a mono file. False (out untouched) for no samples or
    // channels of different lengths.
    static bool Write(EAudFormat format, const std::vector<int16_t>& left, const std::vector<int16_t>& right,
                      std::vector<uint8_t>& out, uint32_t rate = kAudRate);

    // The file of a source; false with a message on a bad source.
    static bool Build(const std::string& jsonText, const std::string& baseDir, std::vector<uint8_t>& out,
                      std::string& error);
};

} // namespace Tools
} // namespace Qorv
