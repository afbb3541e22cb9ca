/*
 * Generates test clips with predictable pictures. Write checks the description, then paints each
 * frame into one reused RGB buffer and hands it to the encoder, which fills the caller's byte
 * vector.
 */
#include "tools/lib/VideoClipWriter.h"

#include "platform/video/ClipEncoder.h"
#include "platform/video/Movie.h"

#include <algorithm>

namespace Qorv {
namespace Tools {

namespace {

// Fills the whole frame with its background colour and, on clips at least 64 wide, a bright square
// that moves 3 right and 2 down per frame. Every pixel is overwritten, so nothing remains of the
// previous frame.
void paintFrame(int index, const SVideoClipDesc& desc, std::vector<uint8_t>& rgb)
{
    uint8_t colour[3];
    VideoClipWriter::FrameColour(index, colour);
    const int w = desc.miWidth, h = desc.miHeight;
    const int side = std::max(2, std::min(w, h) / 4);
    // The position wraps before the square would leave the picture: at 64 x 48 the side is 12, and
    // frame 20 has x = 60 % 52 = 8.
    const int sx = (index * 3) % std::max(1, w - side);
    const int sy = (index * 2) % std::max(1, h - side);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            const bool square = w >= 64 && x >= sx && x < sx + side && y >= sy && y < sy + side;
            for (int c = 0; c < 3; ++c)
                p[c] = square ? 235 : colour[c];
        }
}

bool encodeFrames(const SVideoClipDesc& desc, std::vector<uint8_t>& out, std::string& error)
{
    VideoKit::ClipFormat format;
    format.miWidth = desc.miWidth;
    format.miHeight = desc.miHeight;
    format.miRateNum = desc.miRateNum;
    format.miRateDen = desc.miRateDen;
    format.miKeyInterval = desc.miKeyInterval;
    VideoKit::ClipEncoder encoder;
    if (!encoder.Open(format, out, error))
        return false;
    std::vector<uint8_t> rgb(static_cast<size_t>(desc.miWidth) * desc.miHeight * 3);
    for (int i = 0; i < desc.miFrameCount; ++i)
    {
        paintFrame(i, desc, rgb);
        if (!encoder.AddFrame(rgb.data(), error))
            return false;
    }
    return encoder.Finish(error);
}

} // namespace

// Channels stay within 40 to 219, below the square's 235. The factors share no divisor with 180,
// so a channel repeats only after 180 frames. Frame 1 gives 93, 137, 69.
void VideoClipWriter::FrameColour(int index, uint8_t rgb[3])
{
    rgb[0] = static_cast<uint8_t>(40 + (index * 53) % 180);
    rgb[1] = static_cast<uint8_t>(40 + (index * 97) % 180);
    rgb[2] = static_cast<uint8_t>(40 + (index * 29) % 180);
}

bool VideoClipWriter::Write(const SVideoClipDesc& desc, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    error.clear();
    const bool sizeOk = desc.miWidth >= 16 && desc.miHeight >= 16 && desc.miWidth <= VideoKit::Movie::kMaxSide &&
                        desc.miHeight <= VideoKit::Movie::kMaxSide && desc.miWidth % 2 == 0 && desc.miHeight % 2 == 0;
    if (!sizeOk || desc.miFrameCount < 1 || desc.miRateNum < 1 || desc.miRateDen < 1 || desc.miKeyInterval < 1)
    {
        error = "clip size, frame count, rate or key interval out of range";
        return false;
    }
    if (!encodeFrames(desc, out, error))
    {
        // Drops whatever the encoder had written before it failed.
        out.clear();
        return false;
    }
    return true;
}

} // namespace Tools
} // namespace Qorv
