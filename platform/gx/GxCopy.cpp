/*
 * Turns frame-copy requests into FIFO commands, and holds the helpers that read such payloads back
 * and write texels in each copy format. The two setters only latch globals; CopyTex packs their
 * values into its command, so a later setter does not alter a copy already queued. Pointers travel
 * as two 32-bit words, low half first, and are rebuilt from them. Where ReserveCommand returns
 * null, nothing is queued.
 */
#include "platform/gx/GxCopy.h"

#include <cstring>

namespace Qorv {
namespace Gx {

namespace {

uint32_t gauCopySrc[4] = {0, 0, 0, 0};
ECopyFmt geCopyFormat = kCopyRGBA8;
bool gbCopyBox = false;

} // namespace

void SetTexCopySrc(uint32_t left, uint32_t top, uint32_t width, uint32_t height)
{
    gauCopySrc[0] = left;
    gauCopySrc[1] = top;
    gauCopySrc[2] = width;
    gauCopySrc[3] = height;
}

void SetTexCopyDst(ECopyFmt format, bool boxFilter)
{
    geCopyFormat = format;
    gbCopyBox = boxFilter;
}

// Tiled formats round up to whole tiles, a partial tile taking its full bytes: I8 at 10 x 5 gives
// 16 x 8 = 128, RGBA8 at 5 x 5 gives 8 x 8 x 4 = 256. The latched box filter is not consulted, so
// pass the halved sizes for a filtered copy.
uint32_t GetTexCopySize(uint32_t width, uint32_t height, ECopyFmt format)
{
    switch (format)
    {
        case kCopyI8:
            return ((width + 7) / 8 * 8) * ((height + 3) / 4 * 4);
        case kCopyRGBA8:
            return ((width + 3) / 4 * 4) * ((height + 3) / 4 * 4) * 4;
        default:
            return width * height * 4;
    }
}

void CopyTex(void* destination, bool clear)
{
    const uint64_t address = reinterpret_cast<uintptr_t>(destination);
    if (uint32_t* at = ReserveCommand(kCmdCopyTex, 8))
    {
        std::memcpy(at, gauCopySrc, sizeof(gauCopySrc));
        at[4] = geCopyFormat;
        at[5] = (gbCopyBox ? kCopyFlagBox : 0u) | (clear ? kCopyFlagClear : 0u);
        at[6] = static_cast<uint32_t>(address);
        at[7] = static_cast<uint32_t>(address >> 32);
    }
}

namespace {

void putAddress(uint32_t* at, const void* address)
{
    const uint64_t value = reinterpret_cast<uintptr_t>(address);
    at[0] = static_cast<uint32_t>(value);
    at[1] = static_cast<uint32_t>(value >> 32);
}

} // namespace

void SetCopyTarget(const TexObj& texture)
{
    if (uint32_t* at = ReserveCommand(kCmdSetCopyTarget, 6))
    {
        putAddress(at, texture.mpPixels);
        at[2] = texture.muWidth;
        at[3] = texture.muHeight;
        at[4] = texture.meFormat;
        at[5] = texture.muSerial;
    }
}

void ReadBackCopyTarget(const TexObj& texture)
{
    if (uint32_t* at = ReserveCommand(kCmdReadBackCopyTarget, 2))
        putAddress(at, texture.mpPixels);
}

const void* GetCommandAddress(const Command& command, uint32_t word)
{
    // Reads word and word + 1, so word must not be the last argument.
    const uint64_t address = command.mauArgs[word] | (static_cast<uint64_t>(command.mauArgs[word + 1]) << 32);
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(address));
}

void SetZScaleOffset(float scale, float offset)
{
    if (uint32_t* at = ReserveCommand(kCmdSetZScaleOffset, 2))
    {
        // The bit patterns are copied; assigning the floats to the words would convert them and
        // turn 0.5 into 0.
        std::memcpy(at, &scale, 4);
        std::memcpy(at + 1, &offset, 4);
    }
}

void RunWhenReached(void (*callback)(void*), void* argument)
{
    // Widened to 64 bits so that the payload is four words whatever the pointer size.
    const uint64_t words[2] = {reinterpret_cast<uintptr_t>(callback), reinterpret_cast<uintptr_t>(argument)};
    if (uint32_t* at = ReserveCommand(kCmdRunWhenReached, 4))
        std::memcpy(at, words, sizeof(words));
}

bool RunIfCallback(const Command& command)
{
    if (command.meKind != kCmdRunWhenReached)
        return false;
    uint64_t words[2];
    std::memcpy(words, command.mauArgs, sizeof(words));
    auto callback = reinterpret_cast<void (*)(void*)>(static_cast<uintptr_t>(words[0]));
    // A null callback is skipped, yet the command still counts as handled.
    if (callback)
        callback(reinterpret_cast<void*>(static_cast<uintptr_t>(words[1])));
    return true;
}

void* GetCopyDestination(const Command& command)
{
    // Words 0 to 3 hold the rectangle, 4 the format and 5 the flags, so the address starts at 6.
    const uint64_t address = command.mauArgs[6] | (static_cast<uint64_t>(command.mauArgs[7]) << 32);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(address));
}

void EncodeTexCopy(const uint8_t* rgba, const uint32_t* depth, uint32_t width, uint32_t height, ECopyFmt format,
                   void* destination)
{
    auto* out = static_cast<uint8_t*>(destination);
    switch (format)
    {
        case kCopyLinearRGBA8:
            std::memcpy(out, rgba, size_t(width) * height * 4);
            return;
        case kCopyZ24:
            for (size_t i = 0; i < size_t(width) * height; ++i)
            {
                // Without a depth source the words are 0; otherwise the top byte is cleared,
                // leaving 24 bits.
                const uint32_t z = depth ? depth[i] & 0xFFFFFFu : 0u;
                std::memcpy(out + i * 4, &z, 4);
            }
            return;
        case kCopyI8:
        {
            const uint32_t blocksWide = (width + 7) / 8;
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x)
                {
                    // A tile is 32 bytes. With width 10 a row has 2 tiles, so texel (9, 5) lies in
                    // tile 1 x 2 + 1 = 3, at byte 3 x 32 + 1 x 8 + 1 = 105.
                    const size_t block = size_t(y / 4) * blocksWide + x / 8;
                    out[block * 32 + (y % 4) * 8 + (x % 8)] = rgba[(size_t(y) * width + x) * 4];
                }
            return;
        }
        case kCopyRGBA8:
        {
            const uint32_t blocksWide = (width + 3) / 4;
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x)
                {
                    const uint8_t* p = rgba + (size_t(y) * width + x) * 4;
                    // A tile is 64 bytes, alpha and red pairs in the first 32, green and blue in
                    // the rest. With width 8, texel (5, 2) is entry 9 of tile 1: A and R at bytes
                    // 82 and 83, G and B at 114 and 115.
                    uint8_t* block = out + (size_t(y / 4) * blocksWide + x / 4) * 64;
                    const uint32_t i = (y % 4) * 4 + (x % 4);
                    block[i * 2] = p[3];
                    block[i * 2 + 1] = p[0];
                    block[32 + i * 2] = p[1];
                    block[32 + i * 2 + 1] = p[2];
                }
            return;
        }
    }
}

} // namespace Gx
} // namespace Qorv
