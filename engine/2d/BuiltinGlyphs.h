#pragma once
// The 5 x 7 pixel glyphs of printable ASCII (0x20 to 0x7E) that the system
// screens draw with and the data tools scale into disc fonts.
#include <cstdint>

namespace Qorv {

constexpr unsigned kBuiltinGlyphWidth = 5;
constexpr unsigned kBuiltinGlyphHeight = 7;

// Rows top to bottom; bit 4 is the left column.
extern const uint8_t kBuiltinAscii[95][kBuiltinGlyphHeight];

// The letters with tails (g, j, p, q, y) drawn again with their tails below
// the baseline: the 7 rows above it, where their bodies sit like the other
// lowercase letters, then kBuiltinDescenderHeight rows below it (the row a
// cell keeps clear under every other glyph). Null for any other code.
constexpr unsigned kBuiltinDescenderHeight = 1;
const uint8_t* BuiltinDescenderGlyph(unsigned code);

} // namespace Qorv
