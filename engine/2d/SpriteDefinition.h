#pragma once
// One rectangle of a sprite bank: a glyph of a font (character flag set) or
// an image. The texel rectangle is inclusive; the floats are normalised by
// the bank (glyphs in units of the font's line, images by their height).
#include <cstdint>

namespace Qorv {

struct SpriteDefinition
{
    uint8_t muCharacter = 0;
    int32_t miPage = 0;
    int32_t miId = 0;
    int32_t miLeft = 0;
    int32_t miTop = 0;
    int32_t miRight = 0;
    int32_t miBottom = 0;
    int32_t miDescent = 0; // texel rows below the baseline
    float mfHeight = 0.0f;
    float mfWidth = 0.0f;
    float mfAscent = 0.0f;
    float mfDescent = 0.0f;
};

} // namespace Qorv
