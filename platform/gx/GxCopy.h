#pragma once
// Texture copies out of the embedded frame buffer: a rectangle from its top
// left, in colour or depth, into texture memory the caller owns. The copy runs
// in FIFO order with the draws; the memory holds the copy once the FIFO has
// run past it (DrawDone). Without a backend nothing is written.
#include "platform/gx/Gx.h"

#include <cstdint>

namespace Qorv {
namespace Gx {

// Copy formats. The tiled ones are the texture formats of the same code; the
// depth copy is one 32-bit word per texel in rows (24-bit depth, 0 near to
// 0xFFFFFF far), the linear colour copy RGBA bytes in rows.
enum ECopyFmt : uint32_t
{
    kCopyI8 = 1,    // the red channel, tiled 8 x 4
    kCopyRGBA8 = 6, // tiled 4 x 4, AR then GB
    kCopyZ24 = 22,  // depth words in rows
    kCopyLinearRGBA8 = 0x100,
};

// The source rectangle, in frame pixels from the top left.
void SetTexCopySrc(uint32_t left, uint32_t top, uint32_t width, uint32_t height);
// The destination format; with the box filter each 2 x 2 block of the source
// becomes one texel (the average, rounded), halving both sizes.
void SetTexCopyDst(ECopyFmt format, bool boxFilter);
// Copies into destination, which must hold the copy's bytes (GetTexCopySize);
// with clear the copied rectangle is then cleared to the copy-clear colour and depth.
void CopyTex(void* destination, bool clear);
uint32_t GetTexCopySize(uint32_t width, uint32_t height, ECopyFmt format);

// A copy target: a texture whose image copies and screen passes
// (GxScreenPass.h) keep on the GPU. A copy into its image leaves the memory
// as it was and every draw that loads the texture samples the copy; the
// texels start at 0 and go with the texture (ReleaseTexObj). The image holds
// them only after ReadBackCopyTarget, once the FIFO has run past it. Colour
// targets are sampled as their format reads (an I8 target as its red in
// every channel); a depth target (kCopyZ24 as the format) only by the passes.
// kCmdSetCopyTarget: address (low, high), width, height, format, serial;
// kCmdReadBackCopyTarget: address (low, high).
void SetCopyTarget(const TexObj& texture);
void ReadBackCopyTarget(const TexObj& texture);

// One command, kCmdCopyTex: left, top, width, height, format, flags (bit 0 box filter, bit 1 clear), address low
// and high words.
constexpr uint32_t kCopyFlagBox = 1;
constexpr uint32_t kCopyFlagClear = 2;
void* GetCopyDestination(const Command& command);
// The address a command carries in its first two words (copy targets and screen passes).
const void* GetCommandAddress(const Command& command, uint32_t word = 0);

// Depth as written = depth x scale + offset (offset in fractions of the
// depth range), for the draws that follow (kCmdSetZScaleOffset).
void SetZScaleOffset(float scale, float offset);

// Runs callback(argument) when execution reaches this point of the FIFO, with
// or without a backend. Work the CPU does in the GPU's place (the full-screen
// passes over a copy) runs here, so it sees exactly what the commands before
// it wrote, even while a breakpoint holds the FIFO behind the CPU.
void RunWhenReached(void (*callback)(void*), void* argument); // kCmdRunWhenReached
// True (and the call made) when the command is one of RunWhenReached's.
bool RunIfCallback(const Command& command);

// Writes width x height RGBA texels (rows, top first) into destination in the copy format; a backend's half of a copy.
void EncodeTexCopy(const uint8_t* rgba, const uint32_t* depth, uint32_t width, uint32_t height, ECopyFmt format,
                   void* destination);

} // namespace Gx
} // namespace Qorv
