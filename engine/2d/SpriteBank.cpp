/*
 * Turns a metrics text into a table of rectangles on texture pages and copies them onto sprites.
 * Create destroys what the bank held, reads the header line, builds the page table, then fills the
 * definitions and indexes them by id; a second pass scales the texel sizes, since the line height
 * is known only after the last glyph. A lookup goes from the id through the tree to an index, then
 * to the definition, whose page number picks the texture. The bank holds a reference to each of
 * its pages until Destroy.
 */
#include "engine/2d/SpriteBank.h"

#include "engine/2d/Lib2D.h"
#include "engine/2d/Sprite.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/gfx/texture/Texture.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Qorv {

namespace {

constexpr int kMaxPages = 256;
constexpr unsigned kBaseNameSize = 64;

bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Reads the fields of one line as "%d %c %d ..." would, never past `end`.
struct LineScanner
{
    const char* p;
    const char* end;

    void skipSpace()
    {
        while (p < end && isSpace(*p))
            ++p;
    }
    // A decimal integer, saturated to the 32-bit range.
    bool readInt(int32_t& out)
    {
        skipSpace();
        const char* q = p;
        bool negative = false;
        if (q < end && (*q == '+' || *q == '-'))
            negative = *q++ == '-';
        // A sign with no digit after it is not a number: p stays at the sign and out keeps its
        // value.
        if (q >= end || *q < '0' || *q > '9')
            return false;
        int64_t value = 0;
        while (q < end && *q >= '0' && *q <= '9')
        {
            // Holding the value at 2^32 keeps the multiplication inside 64 bits however many
            // digits follow; the clamp below then turns 4294967296 into 2147483647.
            value = std::min<int64_t>(value * 10 + (*q - '0'), int64_t(1) << 32);
            ++q;
        }
        value = negative ? -value : value;
        out = int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
        p = q;
        return true;
    }
    bool readChar(char& out)
    {
        skipSpace();
        if (p >= end)
            return false;
        out = *p++;
        return true;
    }
    // A word of at most size - 1 characters (the rest is skipped).
    bool readWord(char* out, unsigned size)
    {
        skipSpace();
        unsigned n = 0;
        while (p < end && !isSpace(*p))
        {
            if (n + 1 < size)
                out[n++] = *p;
            ++p;
        }
        out[n] = '\0';
        return n > 0;
    }
};

// The next non-empty line from *cursor; false at the end of the text.
bool nextLine(const char*& cursor, const char*& begin, const char*& end)
{
    // Skipping a whole run makes CR LF one break and drops empty lines; a line of only spaces is
    // still returned.
    while (*cursor && isBreak(*cursor))
        ++cursor;
    if (!*cursor)
        return false;
    begin = cursor;
    while (*cursor && !isBreak(*cursor))
        ++cursor;
    end = cursor;
    return true;
}

unsigned countLines(const char* text)
{
    unsigned n = 0;
    const char *b, *e;
    while (nextLine(text, b, e))
        ++n;
    return n;
}

} // namespace

SpriteBank::SpriteBank() : mTree(g_p2DToken)
{}

SpriteBank::~SpriteBank()
{
    Destroy();
}

// Drops the one reference Create took on each page and puts the fields back to their starting
// values, so a second call finds no page to release.
void SpriteBank::Destroy()
{
    for (int i = 0; i < miPageCount; ++i)
        if (mpPages[i])
            mpPages[i]->RemoveRef();
    Memory::Free(mpPages);
    Memory::Free(mpDefinitions);
    mTree.RemoveAll();
    mpPages = nullptr;
    mpDefinitions = nullptr;
    miPageCount = 0;
    miDefinitionCount = 0;
    mfLineAscent = mfLineDescent = 0.0f;
    mbCreated = false;
}

int SpriteBank::Create(const char* metrics, Texture** pages, int pageCount)
{
    Destroy();
    const char* cursor = metrics ? metrics : "";
    const char *begin = nullptr, *end = nullptr;
    int32_t declared = 0, namedPages = 0;
    char base[kBaseNameSize] = {};
    if (nextLine(cursor, begin, end))
    {
        // "!120 2 font" gives declared 120, namedPages 2 and base "font". A plain "120" names no
        // pages, so they can then come only from the caller.
        LineScanner first{begin, end};
        if (begin < end && *begin == '!')
        {
            ++first.p;
            if (first.readInt(declared) && first.readInt(namedPages))
                first.readWord(base, kBaseNameSize);
        }
        else
            first.readInt(declared);
    }
    // A count can only be met by the lines that follow; more is a corrupt header.
    const unsigned available = countLines(cursor);
    // A header of 500 with 20 lines after it allocates 20 definitions; a negative count allocates
    // none.
    const int count = std::clamp<int32_t>(declared, 0, int32_t(std::min<unsigned>(available, INT32_MAX)));

    // Pages: the caller's table, else the rasters the first line names.
    if (pages && pageCount > 0)
    {
        mpPages = static_cast<Texture**>(Memory::Malloc(sizeof(Texture*) * unsigned(pageCount), g_p2DToken));
        if (!mpPages)
            return 0;
        for (int i = 0; i < pageCount; ++i)
        {
            // Null entries are kept so that the page numbers in the text still match the table.
            mpPages[i] = pages[i];
            if (pages[i])
                pages[i]->AddRef();
        }
        // Set once the table is filled, because Destroy walks this many entries.
        miPageCount = pageCount;
    }
    else if (!pages && namedPages > 0 && base[0])
    {
        const int n = std::min(namedPages, kMaxPages);
        mpPages = static_cast<Texture**>(Memory::Malloc(sizeof(Texture*) * unsigned(n), g_p2DToken));
        if (!mpPages)
            return 0;
        RasterManager* rasters = RasterManager::GetInstance();
        for (int i = 0; i < n; ++i)
        {
            char name[kBaseNameSize + 12];
            std::snprintf(name, sizeof(name), "%s%d", base, i);
            mpPages[i] = Texture::Create();
            if (mpPages[i] && rasters)
                mpPages[i]->SetRaster(rasters->FindRaster(name, nullptr));
        }
        miPageCount = n;
    }

    if (count > 0)
    {
        mpDefinitions =
            static_cast<SpriteDefinition*>(Memory::Malloc(sizeof(SpriteDefinition) * unsigned(count), g_p2DToken));
        if (!mpDefinitions)
        {
            Destroy();
            return 0;
        }
        // The storage is raw. Constructing each entry gives defaults to those that no line fills,
        // which GetDefinitionAt can still return.
        for (int i = 0; i < count; ++i)
            new (&mpDefinitions[i]) SpriteDefinition();
    }
    miDefinitionCount = count;

    int accepted = 0;
    int32_t previousDescent = 0;
    float lineAscent = 0.0f, lineDescent = 0.0f;
    while (nextLine(cursor, begin, end))
    {
        LineScanner line{begin, end};
        int32_t id = 0, rect[4] = {}, descent = 0, page = 0;
        char kind = 0;
        int fields = 0;
        // Reading stops at the first field that fails, and fields counts those before it: "65 C 0
        // 0 7 15 4" gives 7, so the descent is 4 and the page 0.
        if (line.readInt(id) && ++fields && line.readChar(kind) && ++fields && line.readInt(rect[0]) && ++fields &&
            line.readInt(rect[1]) && ++fields && line.readInt(rect[2]) && ++fields && line.readInt(rect[3]) &&
            ++fields && line.readInt(descent) && ++fields && line.readInt(page))
            ++fields;
        if (fields < 6)
            continue;
        if (fields == 6)
            descent = previousDescent;
        if (fields < 8)
            page = 0;
        // A rectangle turned inside out or a page the bank lacks defines nothing.
        if (rect[2] < rect[0] || rect[3] < rect[1] || page < 0 || (miPageCount > 0 && page >= miPageCount))
            continue;
        // Set only by lines that pass the checks above, so a rejected line does not hand its
        // descent on.
        previousDescent = descent;
        if (accepted >= count)
        {
            ++accepted; // counted for the warning, not kept
            continue;
        }
        SpriteDefinition& d = mpDefinitions[accepted];
        if (kind > 'Z')
            kind = char(kind - 32);
        d.muCharacter = kind == 'C' ? 1 : 0;
        d.miPage = page;
        d.miId = id;
        d.miLeft = rect[0];
        d.miTop = rect[1];
        d.miRight = rect[2];
        d.miBottom = rect[3];
        d.miDescent = descent;
        // Both edges are inclusive: rows 0 to 15 make 16. The 64-bit subtraction keeps extreme
        // coordinates from overflowing.
        d.mfHeight = float(int64_t(rect[3]) - rect[1] + 1);
        // The id is cut to 16 bits just as GetSpriteDefinition cuts it, so 65601 is filed under
        // 65; miId keeps the full number.
        mTree.Add(int16_t(uint16_t(id)), accepted, false);
        if (d.muCharacter)
        {
            d.mfDescent = float(descent);
            d.mfAscent = d.mfHeight - float(descent);
            lineDescent = std::max(lineDescent, d.mfDescent);
            lineAscent = std::max(lineAscent, d.mfAscent);
        }
        ++accepted;
    }
    // Compared with the header's own number, so too few and too many usable lines both warn;
    // Create still succeeds.
    if (accepted != declared)
        Log::Warning("2D", "%s", kCountWarning);

    // The highest ascent and the deepest descent may come from different glyphs. With 12 and 4 the
    // line is 16, and a glyph of 8 rows with no descent gets height 0.5 and ascent 0.5.
    const float line = lineAscent + lineDescent;
    for (int i = 0; i < std::min(accepted, count); ++i)
    {
        SpriteDefinition& d = mpDefinitions[i];
        const float texelWidth = float(int64_t(d.miRight) - d.miLeft + 1);
        if (d.muCharacter)
        {
            if (line > 0.0f)
            {
                d.mfHeight /= line;
                d.mfWidth = texelWidth / line;
                // A descent larger than the glyph's height would give a negative ascent, which
                // stops at 0.
                d.mfAscent = std::max(0.0f, d.mfAscent / line);
                d.mfDescent = std::max(0.0f, d.mfDescent / line);
            }
        }
        else
        {
            // Saved because mfHeight becomes 1 before the last two divisions. An image 32 wide and
            // 16 high gets width 2. The divisor is at least 1, as inverted rectangles were
            // rejected.
            const float texelHeight = d.mfHeight;
            d.mfWidth = texelWidth / texelHeight;
            d.mfHeight = 1.0f;
            d.mfAscent = (texelHeight - float(d.miDescent)) / texelHeight;
            d.mfDescent = float(d.miDescent) / texelHeight;
        }
    }
    if (line > 0.0f)
    {
        lineAscent /= line;
        lineDescent /= line;
    }
    mfLineAscent = lineAscent;
    mfLineDescent = lineDescent;
    mbCreated = true;
    return 1;
}

Texture* SpriteBank::GetTexture(int page) const
{
    // A bank without pages accepts definitions with a page number of 0 or more; this check gives
    // their sprites a null texture.
    return page >= 0 && page < miPageCount ? mpPages[page] : nullptr;
}

const SpriteDefinition* SpriteBank::GetSpriteDefinition(unsigned id) const
{
    int32_t index = -1;
    if (!mbCreated || !mTree.Find(int16_t(uint16_t(id)), index))
        return nullptr;
    return GetDefinitionAt(index);
}

int SpriteBank::SetSpriteFromDef(Sprite* sprite, const SpriteDefinition* definition) const
{
    if (!sprite || !definition)
        return 0;
    sprite->SetTexture(GetTexture(definition->miPage));
    sprite->SetSourceTopLeft(float(definition->miLeft), float(definition->miTop));
    sprite->SetSourceBottomRight(float(definition->miRight), float(definition->miBottom));
    return 1;
}

int SpriteBank::InitSprite(unsigned id, Sprite* sprite) const
{
    const SpriteDefinition* definition = GetSpriteDefinition(id);
    return definition ? SetSpriteFromDef(sprite, definition) : 0;
}

} // namespace Qorv
