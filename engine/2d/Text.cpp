/*
 * Turns a string into textured quads and draws them. ReserveBufferLength has to come before
 * SetString, because the string is copied into reserved storage and stays empty without it.
 * Setters that affect the quads only raise mbDirty; Render then calls RecalcVertices, which
 * measures in one pass, writes vertices in a second and leaves the per-page ranges that Render
 * draws. Position, scale and rotation stay out of the vertices and go into the world matrix at
 * each draw. The static measuring functions share the markup reader and line-break rules with the
 * layout.
 */
#include "engine/2d/Text.h"

#include "engine/2d/Lib2D.h"
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/text/ButtonNames.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/device/RenderState.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"
#include "platform/gx/Gx.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Qorv {

Memory::Token s2DTextToken(Memory::kScope, "lib_2d/text", Memory::kCategoryNone, 0);

// GetString hands out this terminator while no storage is reserved, so callers get an empty string
// and not a null pointer.
const unsigned short Text::skEmpty = 0;

namespace {

// Ordinary alpha blending: the result is source * a + destination * (1 - a), so a glyph at a
// quarter alpha leaves three quarters of what lies behind it.
BlendState sTextBlend = [] {
    BlendState s;
    s.mbEnabled = true;
    s.muSourceFactor = BlendFactor::kSrcAlpha;
    s.muDestinationFactor = BlendFactor::kInvSrcAlpha;
    return s;
}();
// Drops fragments whose alpha is exactly 0, which includes the transparent shadow quads the layout
// writes for units from U+F000 up.
AlphaTestState sTextAlphaTest = [] {
    AlphaTestState s;
    s.mbEnabled = true;
    s.muFunction = CompareFunction::kGreater;
    s.muReference = 0;
    return s;
}();

// A unit the font lacks falls back to the space glyph (32), so it still takes up width. Null comes
// back without a font, or when the font has no space glyph either, and callers then count the
// width as 0.
const SpriteDefinition* glyphOf(const SpriteBank* font, unsigned short c)
{
    if (!font)
        return nullptr;
    const SpriteDefinition* d = font->GetSpriteDefinition(c);
    return d ? d : font->GetSpriteDefinition(32);
}

float glyphWidth(const SpriteBank* font, unsigned short c)
{
    const SpriteDefinition* d = glyphOf(font, c);
    return d ? d->mfWidth : 0.0f;
}

// The binary search needs both tables below in ascending order; an entry added out of order could
// make lookups miss.
bool inList(unsigned short c, const unsigned short* list, size_t n)
{
    return std::binary_search(list, list + n, c);
}

// Must not begin a line (small kana, prolonged sound marks and the like).
constexpr unsigned short kNoStart[] = {
    0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x3095, 0x3096, 0x3098,
    0x3099, 0x309A, 0x309B, 0x309C, 0x309D, 0x309E, 0x30A0, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3,
    0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC, 0x30FD, 0x30FE, 0xA015, 0xFE54, 0xFE55,
    0xFF65, 0xFF67, 0xFF68, 0xFF69, 0xFF6A, 0xFF6B, 0xFF6C, 0xFF6D, 0xFF6E, 0xFF6F, 0xFF70, 0xFF9E, 0xFF9F};
// Closing punctuation, exclamation and question marks.
constexpr unsigned short kNeverBefore[] = {0x3001, 0x3002, 0xFE11, 0xFE12, 0xFE15, 0xFE16,
                                           0xFE50, 0xFE52, 0xFE56, 0xFE57, 0xFF61, 0xFF64};

// A markup unit at s[j]: size (U+F001 n, n per cent), colour (U+F002 rg b) and
// their resets. Moves j onto the unit's last operand and applies it to the
// scale and, when given, the colour (base for a reset). Every walk over a
// string (measuring a word, counting lines, the layout) reads markup here, so
// all three agree on the size of every glyph. False when s[j] is no markup.
bool readMarkup(const unsigned short* s, unsigned len, unsigned& j, float& scale, Color* color, const Color& base)
{
    // At or past len the unit reads as 0, which is no markup, so callers may pass j == len and
    // still reach their own end-of-string handling.
    switch (j < len ? s[j] : 0)
    {
        // The operand is a percentage: 150 gives a scale of 1.5. It replaces the current scale and
        // does not multiply it, so two size units in a row do not compound.
        case Text::kMarkupSize:
            if (j + 1 < len)
                scale = float(s[j + 1]) / 100.0f;
            ++j;
            return true;
        case Text::kMarkupSizeReset:
            scale = 1.0f;
            return true;
        // Red is the low byte and green the high byte of the first operand, blue the low byte of
        // the second. Operands 0x80FF and 0x0040 give red 255, green 128, blue 64. Alpha comes
        // from base, so markup cannot change the text's opacity.
        case Text::kMarkupColor:
            if (color && j + 2 < len)
                *color = Color(uint8_t(s[j + 1] & 0xFF), uint8_t(s[j + 1] >> 8), uint8_t(s[j + 2] & 0xFF), base.a);
            j += 2;
            return true;
        case Text::kMarkupColorReset:
            if (color)
                *color = base;
            return true;
        default:
            return false;
    }
}

void writeQuad(Vertex2D* v, float x, float y, float w, float h, float u0, float v0, float u1, float v1, const Color& c)
{
    // Corners top-left, top-right, bottom-left, bottom-right; the sprites' triangle order.
    const float px[4] = {x, x + w, x, x + w};
    const float py[4] = {y, y, y + h, y + h};
    const float pu[4] = {u0, u1, u0, u1};
    const float pv[4] = {v0, v0, v1, v1};
    // Two triangles: bottom-left, bottom-right, top-left, then bottom-right, top-right, top-left.
    // Both wind the same way.
    static constexpr int kOrder[6] = {2, 3, 0, 3, 1, 0};
    for (int i = 0; i < 6; ++i)
    {
        const int k = kOrder[i];
        v[i] = Vertex2D{px[k], py[k], -1.0f, Vertex2D::Pack(c.r, c.g, c.b, c.a), pu[k], pv[k]};
    }
}

} // namespace

Text::Text()
{
    lib_2d_init();
    mpBuffer = VertexBuffer::Create(VertexBuffer::kDynamic);
}

// Leaving the renderer comes first, so its list no longer holds this object while the storage
// goes. InternalReleaseResources still uses mpBuffer, so the reference is dropped last.
Text::~Text()
{
    RemoveFromRenderer();
    InternalReleaseResources();
    Memory::Free(mpButtonSource);
    Memory::Free(mpPageCounts);
    if (mpBuffer)
        mpBuffer->RemoveRef();
}

// Unit 0 counts as a newline, which lets the terminator close the last line through the same path
// as a real line end. Each unit ends a line by itself, so a carriage return followed by a line
// feed ends two.
bool Text::IsNewline(unsigned short c)
{
    return c == 0x0000 || c == 0x000A || c == 0x000C || c == 0x000D || c == 0x2028 || c == 0x2029;
}

// The no-break space U+00A0 is not in the set, so LineBreakAllowed refuses a break there and the
// words on both sides stay together.
bool Text::IsWhitespace(unsigned short c)
{
    return c == 0x0009 || c == 0x0020 || (c >= 0x2000 && c <= 0x200B) || c == 0x205F || c == 0x3000;
}

bool Text::LineBreakAllowed(const unsigned short* s, unsigned i)
{
    const unsigned short c = s[i];
    if (IsWhitespace(c))
        return true;
    // Up to U+2E80 only whitespace allows a break, which keeps Latin words whole. Above it a break
    // is allowed before a character unless one of the tests below forbids it.
    if (c <= 0x2E80)
        return false;
    if ((c >= 0xE000 && c <= 0xF8FF) || (c >= 0xFF00 && c <= 0xFF5D) || c >= 0xFFE0)
        return false;
    // Whitespace in front lifts the ban for this table, as the character then starts a new word.
    // The kNeverBefore table has no such exception.
    if (inList(c, kNoStart, sizeof(kNoStart) / sizeof(kNoStart[0])))
        return i > 0 && IsWhitespace(s[i - 1]);
    if (inList(c, kNeverBefore, sizeof(kNeverBefore) / sizeof(kNeverBefore[0])))
        return false;
    return true;
}

// Adds up the glyphs after s[i] up to the next newline or break opportunity, leaving out s[i]
// itself. The scale is a local copy, so size markup inside the word counts here without touching
// the caller's scale. Callers add this to the line so far to decide whether to break before the
// word and not in its middle.
float Text::ComputeRestOfWordLen(const SpriteBank* font, const unsigned short* s, unsigned len, unsigned i, float scale,
                                 float size, float spacing)
{
    float width = 0.0f;
    for (unsigned j = i + 1; j < len; ++j)
    {
        if (readMarkup(s, len, j, scale, nullptr, Color()))
            continue;
        const unsigned short c = s[j];
        if (IsNewline(c) || LineBreakAllowed(s, j))
            break;
        width += spacing + glyphWidth(font, c) * scale * size;
    }
    return width;
}

// Counts lines and raises maxWidth to the widest one. maxWidth is never reset here, so the caller
// sets its starting value. A null string has 0 lines, while an empty one has 1, closed by the
// terminator. A wrapWidth of 0 turns wrapping off.
unsigned Text::CalcLineCount(const SpriteBank* font, float size, const unsigned short* s, unsigned len, float& maxWidth,
                             float wrapWidth, float spacing)
{
    if (!s)
        return 0;
    bool buttons = false;
    for (unsigned j = 0; j < len && !buttons; ++j)
        buttons = ButtonNames::IsButton(s[j]);
    if (buttons)
    {
        // Measured as drawn: with the buttons' names (a text past the scratch is cut).
        unsigned short named[512];
        unsigned n = 0;
        for (unsigned j = 0; j < len && n + 1 < sizeof(named) / sizeof(named[0]); ++j)
        {
            if (!ButtonNames::IsButton(s[j]))
                named[n++] = s[j];
            // Copies the button's name in place of its unit. The cast keeps bytes above 127 from
            // being sign-extended into large 16-bit values.
            for (const char* name = ButtonNames::IsButton(s[j]) ? ButtonNames::NameOf(s[j]) : "";
                 *name && n + 1 < sizeof(named) / sizeof(named[0]); ++name)
                named[n++] = static_cast<unsigned char>(*name);
        }
        named[n] = 0;
        return CalcLineCount(font, size, named, n, maxWidth, wrapWidth, spacing);
    }
    float scale = 1.0f, line = 0.0f;
    unsigned lines = 0;
    for (unsigned j = 0; j <= len; ++j)
    {
        if (readMarkup(s, len, j, scale, nullptr, Color()))
            continue;
        const unsigned short c = j < len ? s[j] : 0;
        const bool newline = IsNewline(c);
        const float advance = newline ? 0.0f : spacing + glyphWidth(font, c) * size * scale;
        bool end = newline;
        // With glyphs 10 wide, no spacing and a wrap width of 45, "AB CD" breaks at the space: 20
        // + 10 + 20 is 50. The space opens the second line, so that line measures 30. A word with
        // no break opportunity inside is never split, however wide it is. The tolerance lets a
        // line that exactly fills the width stay whole despite rounding.
        if (!newline && wrapWidth != 0.0f && LineBreakAllowed(s, j) &&
            line + advance + ComputeRestOfWordLen(font, s, len, j, scale, size, spacing) > wrapWidth + kWrapTolerance)
            end = true;
        if (end)
        {
            maxWidth = std::max(maxWidth, line);
            ++lines;
            line = 0.0f;
            if (c == 0)
                break;
        }
        line += advance;
    }
    return lines;
}

bool Text::ReserveBufferLength(unsigned n)
{
    // The vertex count is compared as well as n, because switching the shadow changes
    // muVertsPerChar: 10 characters need 60 vertices without it and 120 with it. When nothing
    // differs the current string is kept.
    if (n == muReserved && muVertsPerChar * n == muReservedVertices && (n == 0 || mpString))
        return true;
    InternalReleaseResources();
    mbDirty = true;
    if (n == 0)
        return true;
    mpString = static_cast<unsigned short*>(Memory::Malloc(sizeof(unsigned short) * (n + 1), &s2DTextToken));
    // The layout ends at most one line per unit plus one at the terminator, so n characters give
    // up to n + 1 lines; the array has one entry more.
    mpLines = static_cast<SLine*>(Memory::Malloc(sizeof(SLine) * (n + 2), &s2DTextToken));
    const bool storage =
        mpBuffer && g_p2DVertexFormat && mpBuffer->Allocate(static_cast<int>(muVertsPerChar * n), g_p2DVertexFormat, 0);
    // A partial reservation is released as a whole, so the string, the line table and the vertices
    // exist together or not at all.
    if (!mpString || !mpLines || !storage)
    {
        InternalReleaseResources();
        return false;
    }
    mpString[0] = 0;
    muReserved = n;
    muReservedVertices = muVertsPerChar * n;
    return true;
}

// Frees the contents but keeps the VertexBuffer object for the next reservation. Page tables and
// mpButtonSource also survive. Zeroing muReserved stops ReserveBufferLength from taking its early
// return afterwards.
void Text::InternalReleaseResources()
{
    if (mpBuffer && mpBuffer->GetVertices())
        mpBuffer->Free();
    Memory::Free(mpString);
    Memory::Free(mpLines);
    mpString = nullptr;
    mpLines = nullptr;
    muLength = 0;
    muReserved = 0;
    muReservedVertices = 0;
}

// Keeps a private copy of a string that names buttons, because mpString holds only the spelt-out
// names and could not be spelt again from them. Do not pass the pointer from GetString:
// _copyString clears mpString before it reads its argument.
void Text::SetString(const unsigned short* text)
{
    Memory::Free(mpButtonSource);
    mpButtonSource = nullptr;
    if (!ButtonNames::HasButtons(text))
    {
        _copyString(text);
        return;
    }
    unsigned n = 0;
    while (text[n])
        ++n;
    mpButtonSource = static_cast<unsigned short*>(Memory::Malloc(sizeof(unsigned short) * (n + 1), &s2DTextToken));
    if (!mpButtonSource)
    {
        _copyString(nullptr);
        return;
    }
    std::memcpy(mpButtonSource, text, sizeof(unsigned short) * (n + 1));
    _renameButtons();
}

void Text::_renameButtons()
{
    muButtonSerial = ButtonNames::Serial();
    // With 8 units reserved and names that expand to 14, the reservation grows to 14; it is not
    // reduced here when names get shorter. Growing empties mpString, which the copy below refills.
    // A text with no reservation stays without one.
    const unsigned n = ButtonNames::ExpandedLength(mpButtonSource);
    // The names may be longer than the units the caller reserved for.
    if (n > muReserved && muReserved > 0 && !ReserveBufferLength(n))
        return;
    unsigned short* named =
        static_cast<unsigned short*>(Memory::Malloc(sizeof(unsigned short) * (n + 1), &s2DTextToken));
    if (!named)
    {
        _copyString(nullptr);
        return;
    }
    ButtonNames::Expand(mpButtonSource, named, n + 1);
    _copyString(named);
    Memory::Free(named);
}

void Text::_copyString(const unsigned short* text)
{
    mbDirty = true;
    muLength = 0;
    if (mpString)
        mpString[0] = 0;
    // The scan looks for at least one unit other than the four markup codes; without one the text
    // stays empty and Render skips it.
    bool visible = false;
    unsigned n = 0;
    for (; text && text[n]; ++n)
        visible = visible || !IsMarkup(text[n]);
    if (!visible || !mpString)
        return;
    // Never past the reservation: a longer string is cut there.
    n = std::min(n, muReserved);
    std::memcpy(mpString, text, sizeof(unsigned short) * n);
    mpString[n] = 0;
    muLength = n;
}

// The bank is held as a plain pointer and never released here, so it has to outlive its use by
// this text. Only a different pointer triggers a layout, not a change inside the same bank.
void Text::SetSpriteBank(const SpriteBank* bank)
{
    if (bank != mpFont)
        mbDirty = true;
    mpFont = bank;
}

void Text::SetFlags(unsigned flags)
{
    if ((muFlags | flags) != muFlags)
        mbDirty = true;
    muFlags |= flags;
}

void Text::ClearFlags(unsigned flags)
{
    if ((muFlags & ~flags) != muFlags)
        mbDirty = true;
    muFlags &= ~flags;
}

void Text::SetJustification(TextJustification justification)
{
    if (justification != meJustification)
        mbDirty = true;
    meJustification = justification;
}

void Text::SetAlignment(Sprite::SpriteXAlignment x, Sprite::SpriteYAlignment y)
{
    if (x != meXAlignment || y != meYAlignment)
        mbDirty = true;
    meXAlignment = x;
    meYAlignment = y;
}

void Text::SetLineHeight(float height)
{
    if (height != mfLineHeight)
        mbDirty = true;
    mfLineHeight = height;
}

// Colour is written into the vertices, so changing it needs a new layout, unlike moving or scaling
// the text.
void Text::SetColor(const Color& color)
{
    if (color != mColor)
        mbDirty = true;
    mColor = color;
}

void Text::SetLineWrapWidth(float width)
{
    if (width != mfWrapWidth)
        mbDirty = true;
    mfWrapWidth = width;
}

void Text::SetDisplayBoundWidth(float width)
{
    if (width != mfDisplayBoundWidth)
        mbDirty = true;
    mfDisplayBoundWidth = width;
}

// The flag and muVertsPerChar change together, since the layout writes two quads per character
// while the flag is set. muReserved is passed by value, so the release inside ReserveBufferLength
// can zero the member without losing the size. Set the string again after a switch.
void Text::SetDropShadowParams(bool on, const Color& color, float dx, float dy)
{
    if (on != ((muFlags & kFlagDropShadow) != 0))
    {
        muFlags ^= kFlagDropShadow;
        muVertsPerChar = on ? 12 : 6;
        ReserveBufferLength(muReserved);
    }
    if (color != mShadowColor || dx != mfShadowX || dy != mfShadowY)
        mbDirty = true;
    mShadowColor = color;
    mfShadowX = dx;
    mfShadowY = dy;
}

void Text::AddToRenderer(SpriteRenderer* renderer)
{
    if (renderer)
        renderer->Add(this);
}

void Text::RemoveFromRenderer()
{
    if (GetRenderer())
        GetRenderer()->Remove(this);
}

// Adds the position to the last layout's bounds. It runs no layout itself, so a pending change
// does not show yet, and scale and rotation are not included.
void Text::GetDisplayBoundsTopLeft(float& x, float& y) const
{
    x = mfX + mafBounds[0];
    y = mfY + mafBounds[1];
}

void Text::GetDisplayBoundsBottomRight(float& x, float& y) const
{
    x = mfX + mafBounds[2];
    y = mfY + mafBounds[3];
}

// Resizes the tables only when the font's page count changes, and does not clear them. The three
// arrays share one block, so mpPageCounts is the only pointer to free. With 3 pages the starts
// begin at element 3 and the running indices at element 6.
bool Text::_allocatePages(unsigned pages)
{
    if (pages == muPageCount && (pages == 0 || mpPageCounts))
        return true;
    Memory::Free(mpPageCounts);
    mpPageCounts = mpPageStarts = mpPageWritten = nullptr;
    muPageCount = 0;
    if (pages == 0)
        return true;
    // Counts, starts and the second pass's running index, in one block.
    mpPageCounts = static_cast<unsigned*>(Memory::Malloc(sizeof(unsigned) * pages * 3, &s2DTextToken));
    if (!mpPageCounts)
        return false;
    mpPageStarts = mpPageCounts + pages;
    mpPageWritten = mpPageStarts + pages;
    muPageCount = pages;
    return true;
}

// Both passes walk the string the same way (markup, the wrap test, newline
// handling), so they agree on every line; the first measures, the second
// writes the quads.
void Text::RecalcVertices()
{
    // Respelling comes before the dirty test because it raises mbDirty itself; a change of device
    // thus leads to a new layout without any setter being called.
    if (mpButtonSource && muButtonSerial != ButtonNames::Serial())
        _renameButtons();
    if (!mbDirty || !mpString || muLength == 0 || !mpFont || !mpLines)
        return;
    mbDirty = false;
    ++muLayouts;
    const unsigned short* s = mpString;
    const unsigned len = muLength;
    const bool shadow = (muFlags & kFlagDropShadow) != 0;
    // The shadow's x offset is added after every glyph, which makes room for the shadow before the
    // next one.
    const float spacing = shadow ? mfShadowX : 0.0f;
    // The narrower positive width wins: a wrap width of 300 with a display bound of 200 wraps at
    // 200. With neither set, the limit is large enough to act as no wrapping.
    float limit = kNoWrapLimit;
    if (mfWrapWidth > 0.0f)
        limit = mfWrapWidth;
    if (mfDisplayBoundWidth > 0.0f && mfDisplayBoundWidth < limit)
        limit = mfDisplayBoundWidth;
    if (!_allocatePages(unsigned(std::max(0, mpFont->GetNumPages()))))
        return;
    for (unsigned p = 0; p < muPageCount; ++p)
        mpPageCounts[p] = 0;
    float fontAscent = 0.0f, fontDescent = 0.0f;
    mpFont->GetCharacterProperties(fontAscent, fontDescent);
    const float ascent = fontAscent * mfLineHeight;

    Vertex2D* out = nullptr;
    unsigned capacity = 0;
    float offsetX = 0.0f, offsetY = 0.0f, width = 0.0f, endScale = 1.0f;
    unsigned lines = 0;
    for (int pass = 0; pass < 2; ++pass)
    {
        // Each pass starts from the same state; carrying over the scale or line position would
        // make the second pass break lines differently from the first.
        float scale = 1.0f, lineWidth = 0.0f, lineHeight = 0.0f, top = 0.0f, justifyX = 0.0f;
        Color color = mColor;
        unsigned line = 0;
        // In a block 200 wide, a line of 120 starts at 40 when centred and at 80 when
        // right-justified. The index test covers the call made after the last line, which has no
        // entry in mpLines.
        auto justify = [&](unsigned index) {
            const float w = index < lines ? mpLines[index].mfWidth : 0.0f;
            return meJustification == kJustifyCentre  ? (width - w) / 2
                   : meJustification == kJustifyRight ? width - w
                                                      : 0.0f;
        };
        if (pass == 1)
            justifyX = justify(0);
        for (unsigned j = 0; j <= len; ++j)
        {
            if (readMarkup(s, len, j, scale, &color, mColor))
                continue;
            const unsigned short c = j < len ? s[j] : 0;
            const float z = mfLineHeight * scale;
            // A line is as tall as its largest scale, so mixed sizes on one line do not run into
            // the line below.
            lineHeight = std::max(lineHeight, z);
            const SpriteDefinition* d = glyphOf(mpFont, c);
            const float advance = d ? d->mfWidth * z : 0.0f;
            const bool newline = IsNewline(c);
            if (newline ||
                (LineBreakAllowed(s, j) &&
                 lineWidth + advance + ComputeRestOfWordLen(mpFont, s, len, j, scale, mfLineHeight, spacing) >
                     limit + kWrapTolerance))
            {
                if (pass == 0)
                {
                    mpLines[line] = SLine{lineWidth, top};
                    width = std::max(width, lineWidth);
                }
                top += lineHeight;
                ++line;
                lineWidth = 0.0f;
                lineHeight = 0.0f;
                if (pass == 1)
                    justifyX = justify(line);
                if (c == 0)
                    break;
                // A newline or the whitespace at a wrap is dropped, so the new line starts flush.
                // Any other character, such as a kanji, falls through and becomes the first glyph
                // of the new line, whose height starts from its own size.
                if (newline || IsWhitespace(c))
                    continue;
                lineHeight = z;
            }
            const bool onPage = d && d->miPage >= 0 && unsigned(d->miPage) < muPageCount;
            if (pass == 0 && onPage)
                ++mpPageCounts[d->miPage];
            if (pass == 1 && onPage)
            {
                const unsigned page = unsigned(d->miPage);
                // Glyphs of one page are packed together in string order: with 6 vertices each and
                // a page starting at 18, its third glyph goes to 18 + 6 * 2 = 30.
                const unsigned at = mpPageStarts[page] + muVertsPerChar * mpPageWritten[page]++;
                if (at + muVertsPerChar <= capacity)
                {
                    const float x = justifyX + offsetX + lineWidth;
                    // Glyphs sit on a common baseline: the font's ascent sets it below the line's
                    // top, and each glyph rises from it by its own scaled ascent.
                    const float y = ascent + mpLines[line].mfTop + offsetY - d->mfAscent * z;
                    const float h = d->mfHeight * z;
                    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
                    const Texture* texture = mpFont->GetTexture(int(page));
                    const Raster* raster = texture ? texture->GetRaster() : nullptr;
                    if (raster && raster->GetWidth(0) && raster->GetHeight(0))
                    {
                        // Texel row 0 is the page's top, at v = 0.
                        const float tw = float(raster->GetWidth(0)), th = float(raster->GetHeight(0));
                        u0 = float(d->miLeft) / tw;
                        u1 = float(d->miRight) / tw;
                        v0 = float(d->miTop) / th;
                        v1 = float(d->miBottom) / th;
                    }
                    // Units from U+F000 up are tinted white, so the texture's own colours come
                    // through the modulate stage in Render. They keep the text's alpha, ignore
                    // colour markup and get a fully transparent shadow.
                    const bool icon = c >= 0xF000;
                    Vertex2D* v = out + at;
                    // The shadow quad comes first, so the glyph is drawn over it within the same
                    // draw call.
                    if (shadow)
                    {
                        writeQuad(v, x + mfShadowX, y + mfShadowY, advance, h, u0, v0, u1, v1,
                                  icon ? Color(255, 255, 255, 0) : mShadowColor);
                        v += 6;
                    }
                    writeQuad(v, x, y, advance, h, u0, v0, u1, v1, icon ? Color(255, 255, 255, mColor.a) : color);
                }
            }
            lineWidth += advance + spacing;
        }
        if (pass == 1)
            break;
        lines = line;
        endScale = scale;
        // A display bound replaces the measured width, so alignment and justification work against
        // the whole box even when every line is shorter.
        if (mfDisplayBoundWidth > 0.0f)
            width = mfDisplayBoundWidth;
        const float height = float(lines) * (mfLineHeight * endScale);
        // Alignment moves the block around the position: a block 200 wide aligned right gets -200,
        // so the position marks its right edge.
        offsetX = meXAlignment == Sprite::kAlignCentreX ? -width / 2
                  : meXAlignment == Sprite::kAlignRight ? -width
                                                        : 0.0f;
        offsetY = meYAlignment == Sprite::kAlignBottom    ? -height
                  : meYAlignment == Sprite::kAlignCentreY ? -height / 2
                                                          : 0.0f;
        mafBounds[0] = offsetX;
        mafBounds[1] = offsetY;
        mafBounds[2] = offsetX + width;
        mafBounds[3] = offsetY + height;
        muNumLines = lines;
        mfBlockWidth = width;
        // Counts become vertex offsets: pages with 3 and 2 glyphs at 6 vertices each start at 0
        // and 18. The running indices are cleared here for the second pass.
        unsigned start = 0;
        for (unsigned p = 0; p < muPageCount; ++p)
        {
            mpPageStarts[p] = start;
            mpPageWritten[p] = 0;
            start += mpPageCounts[p] * muVertsPerChar;
        }
        if (!mpBuffer || !mpBuffer->GetVertices())
            return;
        // The locked range allows for every unit being drawn; markup, newlines and dropped spaces
        // use less. The lock is held through the second pass and released after the loop.
        mpBuffer->Lock(0, static_cast<int>(muVertsPerChar * len), 5);
        out = Vertices2D(mpBuffer);
        capacity = mpBuffer->GetNumVertices();
    }
    mpBuffer->Unlock();
}

void Text::_setupRenderState()
{
    RenderContext* context = RenderContext::GetCurrent();
    if (!context)
        return;
    // Both states are shared by every text, and are flagged as modified before each use so that
    // they are applied again.
    sTextBlend.mbModified = true;
    context->SetBlendState(&sTextBlend);
    sTextAlphaTest.mbModified = true;
    context->SetAlphaTestState(&sTextAlphaTest);
    // Scale, then turn about z, then move to the position (row vectors).
    const float c = std::cos(mfRotation), s = std::sin(mfRotation);
    // A squeeze narrows what comes out across, after the turn.
    const float k = GetSqueeze();
    // The squeeze multiplies only the x column. At scale 2 and squeeze 0.5 with no turn, x is
    // scaled by 1 and y by 2; after a quarter turn it is the glyphs' height that is halved,
    // because it now runs across.
    const Matrix4 world(mfScaleX * c * k, mfScaleX * s, 0, 0, -mfScaleY * s * k, mfScaleY * c, 0, 0, 0, 0, 1, 0,
                        Squeezed(mfX), mfY, 0, 1);
    context->GetMatrix(RenderContext::kMatrixWorld) = world;
    context->SetWorldMatrix(world);
}

void Text::Render()
{
    if (IsHidden() || !mpString || muLength == 0)
        return;
    // The layout may clear the string or fail to run, so the checks follow it. mbDirty is still
    // set when there is no font or respelling emptied the text, and nothing is drawn then.
    RecalcVertices();
    RenderContext* context = RenderContext::GetCurrent();
    if (!context || !mpBuffer || !mpBuffer->GetVertices() || mbDirty)
        return;
    _setupRenderState();
    for (unsigned p = 0; p < muPageCount; ++p)
    {
        if (mpPageCounts[p] == 0)
            continue;
        Texture* texture = mpFont ? mpFont->GetTexture(int(p)) : nullptr;
        const Raster* raster = texture ? texture->GetRaster() : nullptr;
        if (!raster || !raster->GetWidth(0) || !raster->GetHeight(0))
            continue;
        // Filter and wrap settings live in the texture itself, so they are written before binding,
        // and DispatchState follows before the direct Gx calls.
        TextureState& state = texture->GetState();
        state.muMinFilter = kFilterLinear;
        state.muMagFilter = kFilterLinear;
        state.muWrapS = kTextureWrapRepeat;
        state.muWrapT = kTextureWrapRepeat;
        state.mbModified = true;
        Texture::Bind(texture, 0);
        context->DispatchState(false);
        Gx::SetNumChans(1);
        Gx::SetChanCtrl(Gx::kChannelColor0A0, false, Gx::kSrcRegister, Gx::kSrcVertex, 0, Gx::kDiffuseNone,
                        Gx::kAttnNone);
        Gx::SetNumTexGens(1);
        Gx::SetTexCoordGen(0, Gx::kIdentityTexMtx);
        Gx::SetNumTevStages(1);
        Gx::SetTevOrder(0, 0, 0, Gx::kChannelColor0A0);
        // Multiplies the texture by the vertex colour, which is how the text's colour and alpha
        // reach the glyphs.
        Gx::SetTevOp(0, Gx::kTevModulate);
        RenderInternals::suNumTevStages = 1;
        // mpPageStarts is already in vertices, while mpPageCounts is in characters and needs the
        // factor.
        mpBuffer->RenderPrimitive(PRIMITIVE_TRIANGLES, static_cast<int>(mpPageStarts[p]),
                                  static_cast<int>(mpPageCounts[p] * muVertsPerChar));
    }
    // Puts the identity back in both the stored and the applied matrix, so later draws do not
    // inherit this text's placement.
    context->GetMatrix(RenderContext::kMatrixWorld) = Matrix4::IDENTITY;
    context->SetWorldMatrix(Matrix4::IDENTITY);
}

} // namespace Qorv
