#pragma once
// Full-screen passes that the GPU runs on the frame and on copy targets
// (GxCopy.h): the bloom's extract, spreading and blend, the blur that shrinks
// a picture to a quarter in each direction, and the depth-of-field mix. Each
// runs in FIFO order with the draws, so it sees what the commands before it
// left, and reads the frame where it lies (no copy of it is needed); without
// a backend, or when a picture named is not a copy target, nothing happens.
//
// The arithmetic is that of the texture-environment stages on 8-bit channels:
// a product with an 8-bit weight k is value x k / 255 rounded (MulWeight),
// sums clamp at 255 and differences at 0. Pictures run from the top left; a
// region is the top-left width x height of its target, the frame's the
// top-left frameWidth x frameHeight of the embedded frame buffer. A picture
// stretched over the frame is filtered by the texture unit (bilinear),
// clamped at its region's edges. A pass that writes the frame writes all of
// it, all four channels, whatever the pipeline state.
#include "platform/gx/Gx.h"

#include <cstdint>

namespace Qorv {
namespace Gx {

inline int MulWeight(int value, int weight)
{
    return (value * weight + 127) / 255;
}

// A picture the passes read: a copy target, or (target null) the frame.
struct ScreenSource
{
    const TexObj* mpTarget;
    uint32_t muWidth; // of the frame; a target's size is its own
    uint32_t muHeight;
};

// Into the glow's region (width x height), from a source at least four times
// as large each way: each texel is the 2 x 2 box average of the extracts of
// source texels (4x + 1 + 2dx, 4y + 1 + 2dy) (the extract drawn at half size,
// then copied with the box filter). With spread, the result then takes the
// first spreading pass (ScreenSpread with pass 0: x 4 x 64 / 255).
// Luminance window: Y = R x w0 + G x w1 + B x w2 (each product rounded, the
// sum clamped); a texel with low < Y < high keeps its colour x Y / 255 and
// alpha Y, any other becomes 0.
void ScreenExtractLuminance(const ScreenSource& source, const TexObj& glow, uint32_t width, uint32_t height,
                            const uint8_t weights[3], uint8_t low, uint8_t high, bool spread);
// Colour subtraction: colour - subtract per channel, alpha kept.
void ScreenExtractSubtract(const ScreenSource& source, const TexObj& glow, uint32_t width, uint32_t height,
                           const uint8_t subtract[3], bool spread);
// One spreading pass over the region, in place: the four taps p texels away
// diagonally (clamped to the region), each x 64 / 255, summed and clamped.
void ScreenSpread(const TexObj& glow, uint32_t width, uint32_t height, uint32_t pass);
// Onto the frame: the glow region stretched over the frame, x each of the
// weights (count of them, 1 to kMaxGlowWeights), the products summed, added
// and clamped at 255; alpha gains only the first product.
constexpr uint32_t kMaxGlowWeights = 65;
void ScreenAddGlow(const TexObj& glow, uint32_t width, uint32_t height, uint32_t frameWidth, uint32_t frameHeight,
                   const uint8_t* weights, uint32_t count);
// The separable seven-tap blur (2, 15, 62, 98, 62, 15, 2) / 255 of the whole
// source into the destination's region a quarter of its size each way:
// across at half size with taps four source texels apart on every other row,
// box filtered to the quarter, then down one texel apart.
void ScreenBlurAndShrink(const ScreenSource& source, const TexObj& destination);
// Onto the frame, depth of field: frame x (255 - f) / 255 + blur x f / 255
// (each product rounded, the sum clamped), blur the region width x height
// stretched over the frame, f = factors[distance] with the distance of the
// frame's depth z (0 near to 1 far) = (clamp(fog[0] / (fog[1] - z) - fog[2],
// 0, 1) x 255 rounded), the perspective fog's factor.
void ScreenDepthMix(const TexObj& blur, uint32_t width, uint32_t height, uint32_t frameWidth, uint32_t frameHeight,
                    const float fog[3], const uint8_t factors[256]);

// Commands of this block (kCmdScreenExtract to kCmdScreenDepthMix); the
// payloads are read whole (GetExecutingPayload).

// The payload layouts, in words: an address takes two (low, high; 0 for the
// frame), a source three (its address, then the frame's width and height).
// Extract: source, glow, width, height, technique (0 luminance, 1 subtract),
// weights or subtract colour (r | g << 8 | b << 16), low, high, spread.
// Spread: glow, width, height, pass.
// AddGlow: glow, width, height, frame width, frame height, count, then
// kMaxGlowWeights weights.
// BlurAndShrink: source, destination.
// DepthMix: blur, width, height, frame width, frame height, fog (3 floats),
// then the 256 factors, four to a word (entry 4i in the low byte).
constexpr uint32_t kScreenExtractWords = 13;
constexpr uint32_t kScreenSpreadWords = 5;
constexpr uint32_t kScreenAddGlowWords = 7 + kMaxGlowWeights;
constexpr uint32_t kScreenBlurAndShrinkWords = 6;
constexpr uint32_t kScreenDepthMixWords = 9 + 64;

} // namespace Gx
} // namespace Qorv
