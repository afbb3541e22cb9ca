/*
 * Checks a clip description, then paints and encodes its pictures one by one, each followed by its
 * share of the sound if there is a track. Colours and samples depend only on their index and
 * channel, so a reader can recompute the expected values with FrameColour and SoundSample. The
 * helpers rely on the range checks in Write for their divisions and buffer sizes.
 */
#include "tools/lib/video/VideoClipWriter.h"

#include "platform/video/ClipEncoder.h"
#include "platform/video/Movie.h"

#include <algorithm>

namespace Qorv {
namespace Tools {

namespace {

void paintFrame(int index, const SVideoClipDesc& desc, std::vector<uint8_t>& rgb)
{
    uint8_t colour[3];
    VideoClipWriter::FrameColour(index, colour);
    const int w = desc.miWidth, h = desc.miHeight;
    const int side = std::max(2, std::min(w, h) / 4);
    // The square wraps before it would leave the picture: at 64x48 its side is 12, so picture 20
    // puts it at 60 % 52 = 8 and 40 % 36 = 4. The max keeps the divisor above zero.
    const int sx = (index * 3) % std::max(1, w - side);
    const int sy = (index * 2) % std::max(1, h - side);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            // Clips narrower than 64 pixels get no square and stay flat.
            const bool square = w >= 64 && x >= sx && x < sx + side && y >= sy && y < sy + side;
            for (int c = 0; c < 3; ++c)
                p[c] = square ? 235 : colour[c];
        }
}

// The sound of picture index's time.
bool encodeSound(VideoKit::ClipEncoder& encoder, const SVideoClipDesc& desc, int index, std::string& error)
{
    const int64_t perSecond = static_cast<int64_t>(desc.miSoundRate) * desc.miRateDen;
    // Each share ends where the next begins, so rounding leaves no gap and does not add up. At
    // 48000 Hz and 30000/1001 pictures per second, picture 0 gets samples 0 to 1600 and picture 1
    // gets 1601 to 3202.
    const int64_t first = index * perSecond / desc.miRateNum;
    const int64_t end = (index + 1) * perSecond / desc.miRateNum;
    std::vector<int16_t> samples(static_cast<size_t>(end - first) * desc.miSoundChannels);
    for (int64_t f = first; f < end; ++f)
        for (int c = 0; c < desc.miSoundChannels; ++c)
            samples[static_cast<size_t>(f - first) * desc.miSoundChannels + c] = VideoClipWriter::SoundSample(f, c);
    return encoder.AddSound(samples.data(), static_cast<int>(end - first), error);
}

bool encodeFrames(const SVideoClipDesc& desc, std::vector<uint8_t>& out, std::string& error)
{
    VideoKit::ClipFormat format;
    format.miWidth = desc.miWidth;
    format.miHeight = desc.miHeight;
    format.miRateNum = desc.miRateNum;
    format.miRateDen = desc.miRateDen;
    format.miKeyInterval = desc.miKeyInterval;
    format.miSoundRate = desc.miSoundRate;
    format.miSoundChannels = desc.miSoundChannels;
    VideoKit::ClipEncoder encoder;
    if (!encoder.Open(format, out, error))
        return false;
    std::vector<uint8_t> rgb(static_cast<size_t>(desc.miWidth) * desc.miHeight * 3);
    for (int i = 0; i < desc.miFrameCount; ++i)
    {
        paintFrame(i, desc, rgb);
        if (!encoder.AddFrame(rgb.data(), error))
            return false;
        if (desc.miSoundRate > 0 && !encodeSound(encoder, desc, i, error))
            return false;
    }
    return encoder.Finish(error);
}

} // namespace

void VideoClipWriter::FrameColour(int index, uint8_t rgb[3])
{
    // Channels stay within 40 to 219, below the square's 235. Picture 1 is 93, 137, 69, and the
    // colours repeat after 180 pictures.
    rgb[0] = static_cast<uint8_t>(40 + (index * 53) % 180);
    rgb[1] = static_cast<uint8_t>(40 + (index * 97) % 180);
    rgb[2] = static_cast<uint8_t>(40 + (index * 29) % 180);
}

int16_t VideoClipWriter::SoundSample(int64_t frame, int channel)
{
    // Values run from -4096 to 4095 and repeat after 8192 frames; frame 100 gives 2004 on channel
    // 0 and -2187 on channel 1.
    return static_cast<int16_t>((frame * 61 + channel * 4001) % 8192 - 4096);
}

bool VideoClipWriter::Write(const SVideoClipDesc& desc, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    error.clear();
    const bool sizeOk = desc.miWidth >= 16 && desc.miHeight >= 16 && desc.miWidth <= VideoKit::Movie::kMaxSide &&
                        desc.miHeight <= VideoKit::Movie::kMaxSide && desc.miWidth % 2 == 0 && desc.miHeight % 2 == 0;
    // A rate of 0 means no sound, so the channel count is then not checked.
    const bool soundOk = desc.miSoundRate == 0 || (desc.miSoundRate >= 1000 && desc.miSoundRate <= 48000 &&
                                                   desc.miSoundChannels >= 1 && desc.miSoundChannels <= 2);
    if (!sizeOk || !soundOk || desc.miFrameCount < 1 || desc.miRateNum < 1 || desc.miRateDen < 1 ||
        desc.miKeyInterval < 1)
    {
        error = "clip size, frame count, rate, key interval or sound track out of range";
        return false;
    }
    if (!encodeFrames(desc, out, error))
    {
        // Drops what was encoded before the failure, so the caller never gets part of a clip.
        out.clear();
        return false;
    }
    return true;
}

} // namespace Tools
} // namespace Qorv
