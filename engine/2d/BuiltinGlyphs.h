#pragma once
// The 5 x 7 pixel glyphs of printable ASCII (0x20 to 0x7E) that the system
// screens draw with and the data tools scale into disc fonts.
#include <cstdint>

namespace Qorv {

constexpr unsigned kBuiltinGlyphWidth = 5;
constexpr unsigned kBuiltinGlyphHeight = 7;

// Rows top to bottom; bit 4 is the left column.
extern const uint8_t kBuiltinAscii[95][kBuiltinGlyphHeight];

} // namespace Qorv
