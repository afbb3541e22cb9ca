#pragma once
// The video kit's encoder: writes RGB pictures as a movie Movie plays, MPEG-4
// video in a Matroska container, with FFmpeg's own encoder and muxer, and
// optionally a sound track of 16-bit PCM. The
// output is bit-exact: the same pictures always give the same bytes.
//
// Open, then one AddFrame per picture (with the sound of that picture's time
// through AddSound, when the format has a sound track), then Finish. A step that fails gives a
// message; every later step then fails too and the output is incomplete.
#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace VideoKit {

struct ClipFormat
{
    int miWidth = 0;    // even
    int miHeight = 0;   // even
    int miRateNum = 30; // frames per second = num / den
    int miRateDen = 1;
    int miKeyInterval = 12;  // frames between key frames
    int miSoundRate = 0;     // samples per second; 0: no sound track
    int miSoundChannels = 1; // 1 or 2
};

class ClipEncoder
{
public:
    ClipEncoder();
    ~ClipEncoder();
    ClipEncoder(const ClipEncoder&) = delete;
    ClipEncoder& operator=(const ClipEncoder&) = delete;

    // Starts the movie in out, which must outlive the encoder.
    bool Open(const ClipFormat& format, std::vector<uint8_t>& out, std::string& error);
    // A picture of width x height RGB triples, rows top to bottom.
    bool AddFrame(const uint8_t* rgb, std::string& error);
    // Sound frames of interleaved samples, following the sound given before.
    bool AddSound(const int16_t* samples, int frames, std::string& error);
    // Flushes the encoder and writes the container's index.
    bool Finish(std::string& error);

private:
    bool OpenSound(std::string& error);

    struct SState;
    SState* mpState;
};

} // namespace VideoKit
} // namespace Qorv
