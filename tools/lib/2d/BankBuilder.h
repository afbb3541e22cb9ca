#pragma once
// Builds fonts and sprite sheets from readable sources: the pages as a
// texture dictionary (rasters "<name>0", "<name>1", ... top row first) and
// the metrics text naming them ("!count pages name"), through the metrics
// and texture-dictionary writers. The same source always gives the same bytes.
//
// Fonts: glyphs drawn as rows of '#' (set) and '.' (clear), each source pixel
// a scale x scale block, keyed by UTF-16 code unit, optionally with the
// built-in 5 x 7 ASCII set (one column of spacing right of each glyph, one
// row below it as descent, where g, j, p, q and y hang their tails). Set texels are opaque white, the rest transparent,
// so a text's colour tints them.
//
// Sprite sheets: frames from PNG files (whole, or a rectangle cut from one),
// keyed by id, packed in the order given.
#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

struct SGlyphSource
{
    unsigned code = 0;
    std::vector<std::string> rows; // top to bottom, all of one width
    int descent = 0;               // source rows below the baseline
};

struct SFontSource
{
    std::string name;
    int scale = 1;
    bool builtinAscii = false;
    int pageWidth = 256, pageHeight = 256;
    uint32_t format = 27; // IA8
    std::vector<SGlyphSource> glyphs;
};

struct SFrameSource
{
    int id = 0;
    std::string png;
    bool cut = false; // take the rectangle (x, y, width, height) of the PNG
    int x = 0, y = 0, width = 0, height = 0;
};

struct SSpriteSheetSource
{
    std::string name;
    int pageWidth = 256, pageHeight = 256;
    uint32_t format = 0; // RGBA8
    std::vector<SFrameSource> frames;
};

struct SBuiltBank
{
    std::string metrics;
    std::vector<uint8_t> dictionary;
    int definitions = 0;
    int pages = 0;
};

// False with a message for a bad glyph (uneven or foreign rows, a descent
// beyond its rows, a repeated code, a code beyond 16 bits), a glyph larger
// than a page, an unreadable PNG or a cut outside it, or a page the
// dictionary cannot encode.
bool BuildFont(const SFontSource& source, SBuiltBank& out, std::string& error);
bool BuildSpriteSheet(const SSpriteSheetSource& source, SBuiltBank& out, std::string& error);

} // namespace Tools
} // namespace Qorv
