/*
 * Runs the glow effect's image passes on the CPU, over images of four bytes per texel. An extract
 * pass keeps the bright parts of a picture at quarter size, a Kawase or Gaussian pass blurs, and
 * BlendGlow stretches a glow image over the frame and adds it. Callers provide all pixel memory,
 * including the scratch images that keep a pass from reading its own output. Samples beyond an
 * edge repeat the edge texel.
 */
#include "engine/gfx/device/ScreenPasses.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Qorv {
namespace ScreenPasses {

namespace {

int clamp255(int value)
{
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

const uint8_t* texel(const Image& image, int x, int y)
{
    // Coordinates outside the image are pulled to the nearest edge. The image must not be empty: a
    // width of 0 would make the upper bound -1, below the lower one, which std::clamp does not
    // allow.
    x = std::clamp(x, 0, static_cast<int>(image.muWidth) - 1);
    y = std::clamp(y, 0, static_cast<int>(image.muHeight) - 1);
    return image.mpPixels + (size_t(y) * image.muWidth + x) * 4;
}

// The half-size quad samples the texel nearest its pixel's centre; the box
// filter averages four of those into one texel of the quarter-size result.
template <typename Extract>
void extractQuarter(const Image& src, const Image& dst, Extract extract)
{
    for (unsigned int y = 0; y < dst.muHeight; ++y)
        for (unsigned int x = 0; x < dst.muWidth; ++x)
        {
            int sum[4] = {0, 0, 0, 0};
            for (unsigned int dy = 0; dy < 2; ++dy)
                for (unsigned int dx = 0; dx < 2; ++dx)
                {
                    const int hx = static_cast<int>(2 * x + dx), hy = static_cast<int>(2 * y + dy);
                    uint8_t out[4];
                    // Destination column 0 reads source columns 1 and 3, column 1 reads 5 and 7,
                    // and rows go the same way. The extract runs on each sample before averaging,
                    // so a threshold judges single texels, not their mean.
                    extract(texel(src, 2 * hx + 1, 2 * hy + 1), out);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += out[c];
                }
            uint8_t* d = dst.mpPixels + (size_t(y) * dst.muWidth + x) * 4;
            // Adding 2 rounds to nearest: a sum of 10 gives 3, and the largest sum, 1020, gives
            // 255.
            for (int c = 0; c < 4; ++c)
                d[c] = static_cast<uint8_t>((sum[c] + 2) / 4);
        }
}

} // namespace

void ExtractLuminance(const Image& src, const Image& dst, const uint8_t coefficients[3], uint8_t low, uint8_t high)
{
    extractQuarter(src, dst, [&](const uint8_t* t, uint8_t out[4]) {
        int y = Mul(t[0], coefficients[0]);
        y = clamp255(y + Mul(t[1], coefficients[1]));
        y = clamp255(y + Mul(t[2], coefficients[2]));
        // Both bounds are exclusive: a luminance equal to low or to high is rejected, so with high
        // at 255 a full 255 does not pass.
        const bool pass = y > low && high > y;
        // A passing colour is scaled by its own luminance, so dimmer texels fade further, and the
        // luminance itself goes to alpha. Rejected texels turn fully zero.
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<uint8_t>(pass ? Mul(t[c], y) : 0);
        out[3] = static_cast<uint8_t>(pass ? y : 0);
    });
}

void ExtractSubtract(const Image& src, const Image& dst, const uint8_t subtract[3])
{
    extractQuarter(src, dst, [&](const uint8_t* t, uint8_t out[4]) {
        // Each channel stops at 0 by itself, 100 less 120 giving 0, so the hue can shift; alpha is
        // kept as it was.
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<uint8_t>(clamp255(t[c] - subtract[c]));
        out[3] = t[3];
    });
}

void KawasePass(const Image& image, int pass, Image scratch)
{
    // Four diagonal neighbours, pass texels away on both axes. Calling with a growing pass widens
    // the blur; pass 0 reads the texel itself four times.
    const int offsets[4][2] = {{-pass, pass}, {pass, pass}, {pass, -pass}, {-pass, -pass}};
    uint8_t quarter[256];
    // The weighted value of each possible byte is worked out once, instead of four times per
    // channel in the loop below.
    for (int v = 0; v < 256; ++v)
        quarter[v] = static_cast<uint8_t>(Mul(v, 64));
    for (unsigned int y = 0; y < image.muHeight; ++y)
        for (unsigned int x = 0; x < image.muWidth; ++x)
        {
            int sum[4] = {0, 0, 0, 0};
            for (const auto& offset : offsets)
            {
                const uint8_t* t = texel(image, static_cast<int>(x) + offset[0], static_cast<int>(y) + offset[1]);
                for (int c = 0; c < 4; ++c)
                    sum[c] += quarter[t[c]]; // only the last stage clamps
            }
            uint8_t* d = scratch.mpPixels + (size_t(y) * image.muWidth + x) * 4;
            for (int c = 0; c < 4; ++c)
                d[c] = static_cast<uint8_t>(clamp255(sum[c]));
        }
    // Results collect in scratch because later texels still need their unblurred neighbours.
    // Scratch is laid out with the image's width and needs room for all its texels.
    std::memcpy(image.mpPixels, scratch.mpPixels, size_t(image.muWidth) * image.muHeight * 4);
}

// Precomputes the two source columns and the weight for each output column, so Row can reuse them
// on every line. The image's pixels are not copied and must stay valid while Row is in use.
Stretch::Stretch(const Image& image, unsigned int width, unsigned int height)
    : mImage(image), muWidth(width < kMaxRowWidth ? width : kMaxRowWidth), muHeight(height)
{
    const int last = static_cast<int>(image.muWidth) - 1;
    for (unsigned int x = 0; x < muWidth; ++x)
    {
        // Maps pixel centre to texel centre. Stretching 2 texels to 4 pixels, x = 1 gives 0.25:
        // left 0, right 1, weight 64. x = 0 gives -0.25, and both columns clamp to 0. The division
        // uses the requested width, so a row cut at kMaxRowWidth keeps its scale.
        const float u =
            (static_cast<float>(x) + 0.5f) * static_cast<float>(image.muWidth) / static_cast<float>(width) - 0.5f;
        const float fu = std::floor(u);
        const int x0 = static_cast<int>(fu);
        // The filter weighs with 8-bit fractions, as the texture unit does.
        mauWeight[x] = static_cast<uint16_t>((u - fu) * 256.0f);
        mauLeft[x] = static_cast<uint16_t>(std::clamp(x0, 0, last));
        mauRight[x] = static_cast<uint16_t>(std::clamp(x0 + 1, 0, last));
    }
}

void Stretch::Row(unsigned int y, uint8_t* row) const
{
    const float v =
        (static_cast<float>(y) + 0.5f) * static_cast<float>(mImage.muHeight) / static_cast<float>(muHeight) - 0.5f;
    const float fv = std::floor(v);
    const int y0 = static_cast<int>(fv);
    const int wv = static_cast<int>((v - fv) * 256.0f);
    // texel clamps the row number, so the first and last output lines blend an edge row with
    // itself.
    const uint8_t* top = texel(mImage, 0, y0);
    const uint8_t* bottom = texel(mImage, 0, y0 + 1);
    // Vertical first: the weights are exact integers, so the order does not change the sum.
    int column[kMaxRowWidth * 4];
    const unsigned int sourceWidth = std::min(mImage.muWidth, kMaxRowWidth);
    for (unsigned int i = 0; i < sourceWidth * 4; ++i)
        column[i] = top[i] * (256 - wv) + bottom[i] * wv;
    for (unsigned int x = 0; x < muWidth; ++x)
    {
        const int* left = column + mauLeft[x] * 4;
        const int* right = column + mauRight[x] * 4;
        const int wu = mauWeight[x];
        uint8_t* out = row + size_t(x) * 4;
        // The vertical and horizontal weights each total 256, making 65536 together. Adding 32768
        // rounds before the shift, and four inputs of 255 give exactly 255.
        for (int c = 0; c < 4; ++c)
            out[c] = static_cast<uint8_t>((left[c] * (256 - wu) + right[c] * wu + 32768) >> 16);
    }
}

void BlendGlow(const Image& frame, const Image& glow, float intensity)
{
    const auto weight = [](float value) { return static_cast<int>(std::clamp(255.0f * value, 0.0f, 255.0f)); };
    // Every term is added and clamped at 255, so the passes fold into one
    // table: colour gains the glow at every weight, alpha only at the first.
    const int first = weight(intensity);
    uint8_t colourGain[256], alphaGain[256];
    for (int g = 0; g < 256; ++g)
    {
        int sum = Mul(g, first);
        alphaGain[g] = static_cast<uint8_t>(sum);
        int passes = 0;
        // Each pass adds up to one full weight. Intensity 2.5 gives a first weight of 255, then
        // 255 for 1.5 and 127 for 0.5. The limit of 64 ends the loop for huge intensities, where
        // subtracting 1 no longer changes the float.
        for (float r = intensity - 1.0f; r > 0.0f && passes < 64; r -= 1.0f, ++passes)
            sum += Mul(g, weight(r));
        colourGain[g] = static_cast<uint8_t>(clamp255(sum));
    }
    uint8_t row[kMaxRowWidth * 4];
    // The row buffer has a fixed size, so a wider frame is left without glow.
    if (frame.muWidth > kMaxRowWidth)
        return;
    const Stretch stretch(glow, frame.muWidth, frame.muHeight);
    for (unsigned int y = 0; y < frame.muHeight; ++y)
    {
        stretch.Row(y, row);
        uint8_t* p = frame.mpPixels + size_t(y) * frame.muWidth * 4;
        for (unsigned int x = 0; x < frame.muWidth * 4; x += 4)
        {
            // The stretched glow byte selects its gain from the table, which is then added to the
            // frame in place and held at 255.
            for (unsigned int c = 0; c < 3; ++c)
                p[x + c] = static_cast<uint8_t>(clamp255(p[x + c] + colourGain[row[x + c]]));
            p[x + 3] = static_cast<uint8_t>(clamp255(p[x + 3] + alphaGain[row[x + 3]]));
        }
    }
}

void GaussianBlurAndShrink(const Image& src, const Image& dst, Image scratch)
{
    // The weights are symmetric and add up to 256, so the blur roughly keeps the picture's
    // brightness.
    static const int kWeights[7] = {2, 15, 62, 98, 62, 15, 2};
    // Horizontal at half size, taps one destination texel (four source texels)
    // apart, then box filtered into the destination.
    const unsigned int halfWidth = std::min(2 * dst.muWidth, kMaxRowWidth);
    const int last = static_cast<int>(src.muWidth) - 1;
    uint16_t taps[kMaxRowWidth][7];
    uint8_t products[7][256];
    for (int i = 0; i < 7; ++i)
        for (int v = 0; v < 256; ++v)
            products[i][v] = static_cast<uint8_t>(Mul(v, kWeights[i]));
    // Byte offsets of the seven taps for each half-size column. For hx = 0 the columns are -11,
    // -7, -3, 1, 5, 9 and 13, the negative ones clamped to 0. Offsets are held in 16 bits, which
    // allows sources up to 16384 texels wide.
    for (unsigned int hx = 0; hx < halfWidth; ++hx)
        for (int i = 0; i < 7; ++i)
            taps[hx][i] = static_cast<uint16_t>(std::clamp(static_cast<int>(2 * hx + 1) + 4 * (i - 3), 0, last) * 4);
    int halfRow[2][kMaxRowWidth * 4];
    for (unsigned int y = 0; y < dst.muHeight; ++y)
    {
        for (unsigned int dy = 0; dy < 2; ++dy)
        {
            const uint8_t* line = texel(src, 0, static_cast<int>(2 * (2 * y + dy) + 1));
            for (unsigned int hx = 0; hx < halfWidth; ++hx)
                for (int c = 0; c < 4; ++c)
                {
                    // The terms never go below 0, so clamping once at the end is clamping at every stage.
                    int value = 0;
                    for (int i = 0; i < 7; ++i)
                        value += products[i][line[taps[hx][i] + c]];
                    halfRow[dy][hx * 4 + c] = std::min(value, 255);
                }
        }
        // The second condition keeps both half-size columns of the pair inside the part of halfRow
        // that was filled.
        for (unsigned int x = 0; x < dst.muWidth && 2 * x + 1 < halfWidth; ++x)
        {
            uint8_t* d = scratch.mpPixels + (size_t(y) * dst.muWidth + x) * 4;
            for (unsigned int c = 0; c < 4; ++c)
                d[c] = static_cast<uint8_t>((halfRow[0][8 * x + c] + halfRow[0][8 * x + 4 + c] + halfRow[1][8 * x + c] +
                                             halfRow[1][8 * x + 4 + c] + 2) /
                                            4);
        }
    }
    // Vertical on the destination, one texel apart.
    const Image horizontal = {scratch.mpPixels, dst.muWidth, dst.muHeight};
    // Reads the horizontal result from scratch and writes to dst, so no tap sees a texel already
    // blurred vertically. Scratch therefore needs the size of dst, not of src.
    for (unsigned int y = 0; y < dst.muHeight; ++y)
        for (unsigned int x = 0; x < dst.muWidth; ++x)
        {
            int value[4] = {0, 0, 0, 0};
            for (int i = 0; i < 7; ++i)
            {
                // Taps run from three rows above to three below, repeating the edge row at the top
                // and bottom.
                const uint8_t* t = texel(horizontal, static_cast<int>(x), static_cast<int>(y) + i - 3);
                for (int c = 0; c < 4; ++c)
                    value[c] = clamp255(value[c] + Mul(t[c], kWeights[i]));
            }
            uint8_t* d = dst.mpPixels + (size_t(y) * dst.muWidth + x) * 4;
            for (int c = 0; c < 4; ++c)
                d[c] = static_cast<uint8_t>(value[c]);
        }
}

} // namespace ScreenPasses
} // namespace Qorv
