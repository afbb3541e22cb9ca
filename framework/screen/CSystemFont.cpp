/*
 * Builds every character from 5-bit row patterns along one path: glyphOf picks the rows and
 * accent, cellRows merges them into ten cell rows, and drawCell writes those into the sheet as
 * RGBA pixels. Init runs that path for all 256 codes, and until it succeeds GetTexture returns
 * null. IsPixelSet works the rows out afresh and GetCell is plain arithmetic, so neither needs the
 * sheet. UTF8ToAnsi and ToAnsi turn text into the codes that index the cells.
 */
#include "framework/screen/CSystemFont.h"

#include "engine/2d/BuiltinGlyphs.h"
#include "engine/core/memory/Memory.h"
#include "platform/gx/Gx.h"

#include <cstring>

namespace {

// The values index kAccentRows, so the two must keep the same order.
enum EAccent : uint8_t
{
    kNone,
    kGrave,
    kAcute,
    kCircumflex,
    kTilde,
    kDiaeresis,
    kRing,
    kCedilla
};

// Two rows per accent, bit 0x10 being the leftmost of five pixels: the diaeresis's 0x0A lights
// columns 1 and 3. The cedilla has no rows here because cellRows puts it below the glyph.
const uint8_t kAccentRows[8][2] = {{0, 0},       {0x08, 0x04}, {0x02, 0x04}, {0x04, 0x0A},
                                   {0x05, 0x0A}, {0x00, 0x0A}, {0x04, 0x0A}, {0, 0}};

// Latin-1 0xC0-0xFF as a base character and an accent.
const char kLatinBase[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPBaaaaaaaceeeeiiiidnooooo/ouuuuypy";
// Runs parallel to kLatinBase: 0xE9 is index 41, which gives 'e' with kAcute.
const uint8_t kLatinAccent[64] = {
    kGrave, kAcute, kCircumflex, kTilde,      kDiaeresis,  kRing,  kNone,       kCedilla,
    kGrave, kAcute, kCircumflex, kDiaeresis,  kGrave,      kAcute, kCircumflex, kDiaeresis,
    kNone,  kTilde, kGrave,      kAcute,      kCircumflex, kTilde, kDiaeresis,  kNone,
    kNone,  kGrave, kAcute,      kCircumflex, kDiaeresis,  kAcute, kNone,       kNone,
    kGrave, kAcute, kCircumflex, kTilde,      kDiaeresis,  kRing,  kNone,       kCedilla,
    kGrave, kAcute, kCircumflex, kDiaeresis,  kGrave,      kAcute, kCircumflex, kDiaeresis,
    kNone,  kTilde, kGrave,      kAcute,      kCircumflex, kTilde, kDiaeresis,  kNone,
    kNone,  kGrave, kAcute,      kCircumflex, kDiaeresis,  kAcute, kNone,       kDiaeresis,
};

// The top two rows are empty, so an accent takes the place of the dot.
const uint8_t kDotlessI[7] = {0x00, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E};
const uint8_t kSharpS[7] = {0x0C, 0x12, 0x12, 0x1C, 0x12, 0x12, 0x1C};
const uint8_t kInvertedExclamation[7] = {0x04, 0x00, 0x04, 0x04, 0x04, 0x04, 0x04};
const uint8_t kInvertedQuestion[7] = {0x04, 0x00, 0x04, 0x08, 0x10, 0x11, 0x0E};
const uint8_t kDegree[7] = {0x0C, 0x12, 0x0C, 0x00, 0x00, 0x00, 0x00};

Qorv::Memory::Token gFontToken(Qorv::Memory::kPermanent, "DiscErrorScreenAsset", 0, 0);

uint8_t* gpSheet = nullptr;
Qorv::Gx::TexObj gTexture;

struct SGlyph
{
    const uint8_t* mpRows; // 7 rows, drawn from cell row 2
    EAccent meAccent;
    bool mbLowerAccent; // a lower-case letter: the accent sits in its empty top rows
};

// A letter with a tail (g, j, p, q, y, and y with an accent) hangs it in the
// cell's bottom row, under the baseline, where a cedilla goes.
const uint8_t* tailOf(uint8_t code)
{
    if (code >= 0xC0)
        code = static_cast<uint8_t>(kLatinBase[code - 0xC0]);
    return Qorv::BuiltinDescenderGlyph(code);
}

SGlyph glyphOf(uint8_t code)
{
    if (code >= 0x20 && code < 0x7F)
        return {Qorv::kBuiltinAscii[code - 0x20], kNone, false};
    switch (code)
    {
        case 0xA1:
            return {kInvertedExclamation, kNone, false};
        case 0xBF:
            return {kInvertedQuestion, kNone, false};
        case 0xB0:
            return {kDegree, kNone, false};
        case 0xAB:
            return {Qorv::kBuiltinAscii['<' - 0x20], kNone, false};
        case 0xBB:
            return {Qorv::kBuiltinAscii['>' - 0x20], kNone, false};
        case 0xDF:
            return {kSharpS, kNone, false};
        default:
            break;
    }
    // Codes without a glyph, such as control codes and 0xA0, get null rows and so a blank cell.
    if (code < 0xC0)
        return {nullptr, kNone, false};
    const unsigned index = code - 0xC0;
    const char base = kLatinBase[index];
    const bool lower = code >= 0xE0;
    const EAccent accent = static_cast<EAccent>(kLatinAccent[index]);
    if (base == 'i' && accent != kNone)
        return {kDotlessI, accent, true};
    return {Qorv::kBuiltinAscii[base - 0x20], accent, lower};
}

// Cell rows 0-9 of a character: accent rows, glyph rows 2-8, cedilla and tail row 9.
void cellRows(uint8_t code, uint8_t rows[CSystemFont::kCellHeight])
{
    std::memset(rows, 0, CSystemFont::kCellHeight);
    const SGlyph glyph = glyphOf(code);
    if (!glyph.mpRows)
        return;
    const uint8_t* tailed = tailOf(code);
    // The tailed rows replace the whole glyph, not just its bottom. 7 + kBuiltinDescenderHeight
    // may be at most 8, or the loop would write past the cell's last row.
    if (tailed && glyph.mpRows != kDotlessI)
        for (unsigned r = 0; r < 7 + Qorv::kBuiltinDescenderHeight; ++r)
            rows[2 + r] = tailed[r];
    else
        for (unsigned r = 0; r < 7; ++r)
            rows[2 + r] = glyph.mpRows[r];
    if (glyph.meAccent == kCedilla)
        rows[9] = 0x04;
    else if (glyph.meAccent != kNone)
    {
        // Capitals fill rows 2-8, so their accent goes in rows 0 and 1. The OR keeps whatever the
        // glyph already has in the accent's rows.
        const unsigned top = glyph.mbLowerAccent ? 2 : 0;
        rows[top] |= kAccentRows[glyph.meAccent][0];
        rows[top + 1] |= kAccentRows[glyph.meAccent][1];
    }
}

void drawCell(uint8_t code)
{
    uint8_t rows[CSystemFont::kCellHeight];
    cellRows(code, rows);
    // 'A' is 0x41, so column 1 and row 4: its cell starts at pixel (6, 40).
    const unsigned cellX = (code % 16) * CSystemFont::kCellWidth;
    const unsigned cellY = (code / 16) * CSystemFont::kCellHeight;
    for (unsigned y = 0; y < CSystemFont::kCellHeight; ++y)
    {
        for (unsigned x = 0; x < CSystemFont::kCellWidth; ++x)
        {
            // Column 5 stays clear as the gap between letters; the shape is held in alpha alone.
            const bool set = x < 5 && (rows[y] & (0x10 >> x));
            uint8_t* pixel = gpSheet + ((cellY + y) * CSystemFont::kSheetWidth + cellX + x) * 4;
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = set ? 255 : 0;
        }
    }
}

} // namespace

bool CSystemFont::Init()
{
    // A failed allocation leaves gpSheet null, so a later call tries again.
    if (gpSheet)
        return true;
    gpSheet = static_cast<uint8_t*>(Qorv::Memory::Malloc(kSheetWidth * kSheetHeight * 4, &gFontToken, 32));
    if (!gpSheet)
        return false;
    for (unsigned code = 0; code < 256; ++code)
        drawCell(static_cast<uint8_t>(code));
    Qorv::Gx::InitTexObj(gTexture, gpSheet, kSheetWidth, kSheetHeight);
    return true;
}

const Qorv::Gx::TexObj* CSystemFont::GetTexture()
{
    return gpSheet ? &gTexture : nullptr;
}

void CSystemFont::GetCell(uint8_t code, float& u0, float& v0, float& u1, float& v1)
{
    // For 'A' this gives u from 0.0625 to 0.125 and v from 0.25 to 0.3125.
    u0 = static_cast<float>((code % 16) * kCellWidth) / kSheetWidth;
    v0 = static_cast<float>((code / 16) * kCellHeight) / kSheetHeight;
    u1 = u0 + static_cast<float>(kCellWidth) / kSheetWidth;
    v1 = v0 + static_cast<float>(kCellHeight) / kSheetHeight;
}

bool CSystemFont::IsPixelSet(uint8_t code, unsigned x, unsigned y)
{
    if (x >= 5 || y >= kCellHeight)
        return false;
    uint8_t rows[kCellHeight];
    cellRows(code, rows);
    return (rows[y] & (0x10 >> x)) != 0;
}

uint8_t CSystemFont::ToAnsi(uint32_t codePoint)
{
    // Newline is the one control code kept; 0x7F-0x9F end up as '?', as does the 0xFFFD that
    // UTF8ToAnsi uses for broken input.
    if (codePoint == '\n' || (codePoint >= 0x20 && codePoint < 0x7F) || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<uint8_t>(codePoint);
    switch (codePoint)
    {
        case 0x2018:
        case 0x2019:
            return '\'';
        case 0x201C:
        case 0x201D:
            return '"';
        case 0x2013:
        case 0x2014:
            return '-';
        case 0x2026:
            return '.';
        case 0x0152:
            return 'O';
        case 0x0153:
            return 'o';
        default:
            return '?';
    }
}

void CSystemFont::UTF8ToAnsi(char* dst, const char* src, unsigned capacity)
{
    if (!dst || capacity == 0)
        return;
    unsigned count = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(src ? src : "");
    // Keeps one byte free for the terminator, so a capacity of 1 gives an empty string.
    while (*p && count + 1 < capacity)
    {
        uint32_t codePoint = *p++;
        // The lead byte tells how many continuation bytes follow, and the mask below keeps its
        // payload bits: for 0xC3 0xA9, more is 1, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is 0xE9.
        int more = codePoint >= 0xF0 ? 3 : codePoint >= 0xE0 ? 2 : codePoint >= 0xC0 ? 1 : 0;
        if (codePoint >= 0x80 && more == 0)
            codePoint = 0xFFFD; // a stray continuation byte
        else if (more)
            codePoint &= 0x3Fu >> more;
        // Stops at the first byte that is not a continuation. The terminator is not one either, so
        // a cut-off sequence never reads past the end, and the next character is still decoded.
        for (; more > 0 && (*p & 0xC0) == 0x80; --more)
            codePoint = (codePoint << 6) | (*p++ & 0x3Fu);
        if (more > 0)
            codePoint = 0xFFFD; // cut short
        dst[count++] = static_cast<char>(ToAnsi(codePoint));
    }
    dst[count] = '\0';
}
