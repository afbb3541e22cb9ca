#pragma once
// Encodes the movies the video player reads: MPEG-4 video in a Matroska
// container, written with FFmpeg's own encoder and muxer. Test clips and the
// demo disc's clips are generated pictures: frame i is a flat colour (see
// FrameColour) with a light square whose position moves with i, so a reader
// can tell which frame it shows. A clip may have a sound track of 16-bit PCM
// whose samples are SoundSample, written in step with the pictures.
#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

struct SVideoClipDesc
{
    int miWidth = 32;  // even, at most VideoKit::Movie::kMaxSide
    int miHeight = 32; // even, at most VideoKit::Movie::kMaxSide
    int miFrameCount = 8;
    int miRateNum = 30; // frames per second = num / den
    int miRateDen = 1;
    int miKeyInterval = 12;  // frames between key frames
    int miSoundRate = 0;     // sound samples per second; 0: no sound track
    int miSoundChannels = 1; // 1 or 2
};

class VideoClipWriter
{
public:
    // False with a message when the description is out of range or the
    // encoder fails.
    static bool Write(const SVideoClipDesc& desc, std::vector<uint8_t>& out, std::string& error);
    // The flat colour of frame index (0-based), red, green, blue.
    static void FrameColour(int index, uint8_t rgb[3]);
    // Sample frame (0-based) of a channel of the sound track: a quiet saw
    // wave whose value tells where in the track it lies.
    static int16_t SoundSample(int64_t frame, int channel);
};

} // namespace Tools
} // namespace Qorv
