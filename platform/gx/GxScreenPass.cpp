/*
 * Queues the full-screen passes as FIFO commands; no pixel is touched here. Each pass reserves a
 * fixed number of words and fills them front to back, the put helpers returning the position after
 * what they wrote so that calls nest in payload order. Pictures go by pixel address, but colours,
 * weights, fog and factors are copied, so the caller's arrays may change after the call. A null
 * from ReserveCommand drops the pass.
 */
#include "platform/gx/GxScreenPass.h"

#include <cstring>

namespace Qorv {
namespace Gx {

namespace {

uint32_t* putPassAddress(uint32_t* at, const void* address)
{
    const uint64_t value = reinterpret_cast<uintptr_t>(address);
    at[0] = static_cast<uint32_t>(value);
    at[1] = static_cast<uint32_t>(value >> 32);
    return at + 2;
}

// Takes four words: two of address, then width and height. A null target gives address 0, which
// stands for the frame.
uint32_t* putSource(uint32_t* at, const ScreenSource& source)
{
    at = putPassAddress(at, source.mpTarget ? source.mpTarget->mpPixels : nullptr);
    at[0] = source.muWidth;
    at[1] = source.muHeight;
    return at + 2;
}

uint32_t packRgb(const uint8_t rgb[3])
{
    // Red ends up in the low byte: {0x10, 0x20, 0x30} becomes 0x302010.
    return rgb[0] | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
}

void extract(const ScreenSource& source, const TexObj& glow, uint32_t width, uint32_t height, uint32_t technique,
             uint32_t rgb, uint8_t low, uint8_t high, bool spread)
{
    if (uint32_t* at = ReserveCommand(kCmdScreenExtract, kScreenExtractWords))
    {
        // Four words of source, two of glow and the seven below make up kScreenExtractWords, 13.
        at = putPassAddress(putSource(at, source), glow.mpPixels);
        at[0] = width;
        at[1] = height;
        at[2] = technique;
        at[3] = rgb;
        at[4] = low;
        at[5] = high;
        at[6] = spread ? 1u : 0u;
    }
}

} // namespace

void ScreenExtractLuminance(const ScreenSource& source, const TexObj& glow, uint32_t width, uint32_t height,
                            const uint8_t weights[3], uint8_t low, uint8_t high, bool spread)
{
    extract(source, glow, width, height, 0, packRgb(weights), low, high, spread);
}

void ScreenExtractSubtract(const ScreenSource& source, const TexObj& glow, uint32_t width, uint32_t height,
                           const uint8_t subtract[3], bool spread)
{
    // A subtraction has no luminance window, so low and high go as 0.
    extract(source, glow, width, height, 1, packRgb(subtract), 0, 0, spread);
}

void ScreenSpread(const TexObj& glow, uint32_t width, uint32_t height, uint32_t pass)
{
    if (uint32_t* at = ReserveCommand(kCmdScreenSpread, kScreenSpreadWords))
    {
        at = putPassAddress(at, glow.mpPixels);
        at[0] = width;
        at[1] = height;
        at[2] = pass;
    }
}

void ScreenAddGlow(const TexObj& glow, uint32_t width, uint32_t height, uint32_t frameWidth, uint32_t frameHeight,
                   const uint8_t* weights, uint32_t count)
{
    // Checked before reserving, so a count beyond the payload's weights never enters the FIFO.
    if (count == 0 || count > kMaxGlowWeights)
        return;
    if (uint32_t* at = ReserveCommand(kCmdScreenAddGlow, kScreenAddGlowWords))
    {
        at = putPassAddress(at, glow.mpPixels);
        at[0] = width;
        at[1] = height;
        at[2] = frameWidth;
        at[3] = frameHeight;
        at[4] = count;
        // The payload length is fixed: entries past count become 0, and weights is not read beyond
        // count.
        for (uint32_t i = 0; i < kMaxGlowWeights; ++i)
            at[5 + i] = i < count ? weights[i] : 0u;
    }
}

void ScreenBlurAndShrink(const ScreenSource& source, const TexObj& destination)
{
    if (uint32_t* at = ReserveCommand(kCmdScreenBlurAndShrink, kScreenBlurAndShrinkWords))
        putPassAddress(putSource(at, source), destination.mpPixels);
}

void ScreenDepthMix(const TexObj& blur, uint32_t width, uint32_t height, uint32_t frameWidth, uint32_t frameHeight,
                    const float fog[3], const uint8_t factors[256])
{
    if (uint32_t* at = ReserveCommand(kCmdScreenDepthMix, kScreenDepthMixWords))
    {
        at = putPassAddress(at, blur.mpPixels);
        at[0] = width;
        at[1] = height;
        at[2] = frameWidth;
        at[3] = frameHeight;
        std::memcpy(at + 4, fog, 3 * sizeof(float));
        // Four factors to a word: factor 6 goes into the word for i = 1, bits 16 to 23.
        for (uint32_t i = 0; i < 64; ++i)
            at[7 + i] = factors[4 * i] | uint32_t(factors[4 * i + 1]) << 8 | uint32_t(factors[4 * i + 2]) << 16 |
                        uint32_t(factors[4 * i + 3]) << 24;
    }
}

} // namespace Gx
} // namespace Qorv
