#pragma once
// The pixel arithmetic of the full-screen passes, on RGBA byte images in rows
// (top row first). Each step is what the texture-environment stages compute:
// a product with an 8-bit weight k is value x k / 255 rounded, sums clamp at
// 255 and differences at 0; a quad drawn at half size samples the nearest
// texel, and a copy with the box filter averages 2 x 2 blocks.
#include <cstdint>

namespace Qorv {
namespace ScreenPasses {

// The widest frame the row-wise passes take (wider ones are left as they are).
constexpr unsigned int kMaxRowWidth = 1024;

struct Image
{
    uint8_t* mpPixels;
    unsigned int muWidth;
    unsigned int muHeight;
};

inline int Mul(int value, int weight)
{
    return (value * weight + 127) / 255;
}

// Luminance window into dst (a quarter of src in each direction): a pixel
// whose luminance Y (weights in coefficients, 0 to 255) lies strictly between
// low and high keeps its colour times Y / 255, with alpha Y; others are 0.
void ExtractLuminance(const Image& src, const Image& dst, const uint8_t coefficients[3], uint8_t low, uint8_t high);
// Colour subtraction into dst (a quarter of src in each direction).
void ExtractSubtract(const Image& src, const Image& dst, const uint8_t subtract[3]);
// One spreading pass in place: the sum of four taps p texels away diagonally, each weighted 64.
void KawasePass(const Image& image, int pass, Image scratch);
// The glow stretched over the frame (bilinear): frame + glow x k / 255 with
// k = 255 x intensity, then the glow again for each further whole unit of intensity.
void BlendGlow(const Image& frame, const Image& glow, float intensity);
// The separable seven-tap blur (2, 15, 62, 98, 62, 15, 2) that also shrinks to a quarter in each direction.
void GaussianBlurAndShrink(const Image& src, const Image& dst, Image scratch);
// A width x height picture stretched from image with the bilinear filter
// (clamped at the edges), a row at a time.
// The same, a row at a time, with the columns' taps worked out once.
class Stretch
{
public:
    Stretch(const Image& image, unsigned int width, unsigned int height);
    void Row(unsigned int y, uint8_t* row) const; // width x 4 bytes

private:
    Image mImage;
    unsigned int muWidth;
    unsigned int muHeight;
    uint16_t mauLeft[kMaxRowWidth];
    uint16_t mauRight[kMaxRowWidth];
    uint16_t mauWeight[kMaxRowWidth];
};

} // namespace ScreenPasses
} // namespace Qorv
