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
// A file made to loop (its stream's event loops) plays its data round and
// round, so it must fill whole reads (no padding may sound at the seam). Its
// DSP-ADPCM is encoded as a voice plays it: each channel's first frame from
// the two samples the channel ends with, the decoder's history at the seam,
// and the header gives that state for the first lap. A stereo file's one
// header serves both channels, so their decoded ends must agree: tones of the
// same amplitude do where they cross near their crests. Other files start
// from a history of silence.
//
// Source "NAME.aud.json":
//   { "format": "adpcm",            // or "pcm16"
//     "loop": true,                 // default false
//     "channels": [ { "tone": 440, "seconds": 2.0, "amplitude": 0.5, "phase": 90 },
//                   { "wav": "right.wav" } ] }
// One channel (mono) or two (stereo) of the same length, each a sine "tone"
// in Hz (its phase at the first sample in degrees, default 0) or a 16-bit
// PCM WAV file (relative to the source, mixed to mono) at 32000 Hz, the rate
// streams play at.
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
constexpr uint32_t kAudReadSize = 32; // each channel's data is read in whole units of this

class AudWriter
{
public:
    // right empty for a mono file. False (out untouched, the reason in error
    // when given) for no samples, channels of different lengths, or a file
    // made to loop whose channels do not fill whole reads or, in DSP-ADPCM,
    // do not settle on one state to start every lap from.
    static bool Write(EAudFormat format, const std::vector<int16_t>& left, const std::vector<int16_t>& right,
                      std::vector<uint8_t>& out, uint32_t rate = kAudRate, bool loop = false,
                      std::string* error = nullptr);

    // The file of a source; false with a message on a bad source.
    static bool Build(const std::string& jsonText, const std::string& baseDir, std::vector<uint8_t>& out,
                      std::string& error);
};

} // namespace Tools
} // namespace Qorv
