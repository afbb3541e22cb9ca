#pragma once
// The program's built-in bitmap font: 5 x 7 glyphs in 6 x 10 cells (room for
// accents above, and a cedilla or a tail below), covering ASCII and the Latin-1 letters
// of the supported languages. The system screens draw with it because it
// needs nothing from the disc. One sheet of 16 x 16 cells, indexed by the
// 8-bit character code, lives in engine memory as a texture.
#include <cstdint>

namespace Qorv {
namespace Gx {
struct TexObj;
}
} // namespace Qorv

class CSystemFont
{
public:
    static constexpr unsigned kCellWidth = 6;
    static constexpr unsigned kCellHeight = 10;
    static constexpr unsigned kSheetWidth = kCellWidth * 16;
    static constexpr unsigned kSheetHeight = kCellHeight * 16;

    // Builds the sheet once; false when its memory cannot be had.
    static bool Init();
    static const Qorv::Gx::TexObj* GetTexture();

    // Texture coordinates of a character's cell.
    static void GetCell(uint8_t code, float& u0, float& v0, float& u1, float& v1);
    // Whether a pixel of a cell is set (tests and layout).
    static bool IsPixelSet(uint8_t code, unsigned x, unsigned y);

    // One 8-bit character for a code point: Latin-1 as is, common typographic
    // marks to their plain forms, anything else '?'.
    static uint8_t ToAnsi(uint32_t codePoint);
    // UTF-8 text to the font's 8-bit characters, at most capacity - 1 of them, terminated.
    static void UTF8ToAnsi(char* dst, const char* src, unsigned capacity);
};
