/*
 * Turns glyph drawings or PNG frames into a bank, which is a metrics text plus a texture
 * dictionary. Both public builders check their source and reduce it to two parallel lists: RGBA
 * images, and definitions that hold an id, a kind and, for glyphs, a descent. writeBank then packs
 * the images, copies them onto pages and completes the definitions with their rectangles. The
 * result struct is filled only once everything has succeeded, so a failed build leaves it as it
 * was.
 */
#include "tools/lib/2d/BankBuilder.h"

#include "engine/2d/BuiltinGlyphs.h"
#include "platform/gx/PngFile.h"
#include "tools/lib/2d/AtlasPacker.h"
#include "tools/lib/2d/MetricsWriter.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace Qorv {
namespace Tools {

namespace {

// Rows run top to bottom without gaps, four bytes a texel. The page copy relies on rgba holding
// width * height * 4 bytes.
struct SImage
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Places the images on pages and writes both files; ids and kind per image.
bool writeBank(const std::string& name, int pageWidth, int pageHeight, uint32_t format,
               const std::vector<SImage>& images, const std::vector<SMetricsDefinition>& definitions, SBuiltBank& out,
               std::string& error)
{
    // MetricsWriter takes an empty base as the sign for a bare count line, which would lose the
    // page count and the name that leads to the rasters.
    if (name.empty())
    {
        error = "a bank needs a name";
        return false;
    }
    if (pageWidth <= 0 || pageHeight <= 0 || pageWidth > 1024 || pageHeight > 1024)
    {
        error = "page size " + std::to_string(pageWidth) + " x " + std::to_string(pageHeight) + " is out of range";
        return false;
    }
    // Sizes keep the image order, so images[i], placed[i] and definitions[i] all describe the same
    // entry.
    std::vector<std::pair<int, int>> sizes;
    for (const SImage& image : images)
        sizes.emplace_back(image.width, image.height);
    std::vector<SAtlasPlacement> placed;
    int pages = 0;
    if (!AtlasPacker(pageWidth, pageHeight).Pack(sizes, placed, pages))
    {
        error = "an image is empty or larger than a page of " + std::to_string(pageWidth) + " x " +
                std::to_string(pageHeight);
        return false;
    }
    // Pages start zeroed, which leaves the padding and unused areas fully transparent.
    std::vector<std::vector<uint8_t>> texels(pages, std::vector<uint8_t>(size_t(pageWidth) * pageHeight * 4, 0));
    MetricsWriter metrics(name, pages);
    for (size_t i = 0; i < images.size(); ++i)
    {
        const SImage& image = images[i];
        const SAtlasPlacement& at = placed[i];
        // Copies row by row because image and page differ in width. On a 256 texel wide page, an
        // image placed at (8, 2) starts at byte (2 * 256 + 8) * 4 = 2080.
        for (int y = 0; y < image.height; ++y)
            std::copy_n(image.rgba.begin() + size_t(y) * image.width * 4, size_t(image.width) * 4,
                        texels[at.page].begin() + (size_t(at.y + y) * pageWidth + at.x) * 4);
        SMetricsDefinition definition = definitions[i];
        definition.left = at.x;
        definition.top = at.y;
        // Right and bottom are inclusive: an image 6 wide at x 8 ends at 13.
        definition.right = at.x + image.width - 1;
        definition.bottom = at.y + image.height - 1;
        definition.page = at.page;
        metrics.Add(definition);
    }
    TextureDictionaryWriter dictionary;
    for (int page = 0; page < pages; ++page)
    {
        SRasterImage raster;
        // The name must match the base and page numbers given to the metrics, as pages are found
        // by name.
        raster.name = name + std::to_string(page);
        raster.width = uint32_t(pageWidth);
        raster.height = uint32_t(pageHeight);
        raster.rgba = std::move(texels[page]);
        raster.format = format;
        if (!dictionary.AddRaster(raster))
        {
            error = "page \"" + raster.name + "\" cannot be encoded in format " + std::to_string(format);
            return false;
        }
    }
    out.metrics = metrics.Text();
    out.dictionary = dictionary.Bytes();
    out.definitions = static_cast<int>(images.size());
    out.pages = pages;
    return true;
}

// White where set, transparent elsewhere.
SImage drawGlyph(const std::vector<std::string>& rows, int scale)
{
    // Takes its width from the first row and indexes the others by it, so the rows must be
    // non-empty and equally wide; BuildFont checks this first. Dividing by scale repeats each
    // source pixel: at scale 3, texels 0 to 2 read column 0.
    SImage image;
    image.width = static_cast<int>(rows.front().size()) * scale;
    image.height = static_cast<int>(rows.size()) * scale;
    image.rgba.assign(size_t(image.width) * image.height * 4, 0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = rows[y / scale][x / scale] == '#' ? 255 : 0;
        }
    return image;
}

// A built-in glyph's rows and descent: one row below the baseline, clear but
// for the tails of the letters that have them.
SGlyphSource builtinGlyph(unsigned code)
{
    // The table is indexed from the space character, so codes must lie in 0x20 to 0x7E unless a
    // tailed form exists.
    const uint8_t* tailed = BuiltinDescenderGlyph(code);
    const uint8_t* bits = tailed ? tailed : kBuiltinAscii[code - 0x20];
    const unsigned height = tailed ? kBuiltinGlyphHeight + kBuiltinDescenderHeight : kBuiltinGlyphHeight;
    SGlyphSource glyph;
    glyph.code = code;
    for (unsigned row = 0; row < height; ++row)
    {
        std::string line;
        // The leftmost pixel is the highest of the glyph's bits: with a width of 5, 0x11 reads as
        // "#...#".
        for (unsigned column = 0; column < kBuiltinGlyphWidth; ++column)
            line += (bits[row] >> (kBuiltinGlyphWidth - 1 - column)) & 1 ? '#' : '.';
        glyph.rows.push_back(line + '.');
    }
    // Tailed glyphs already include the row below the baseline. The others get a clear one, so
    // that a descent of 1 holds for both.
    if (!tailed)
        glyph.rows.emplace_back(kBuiltinGlyphWidth + 1, '.');
    glyph.descent = 1;
    return glyph;
}

// Used in messages before the code's range is checked, so the buffer has room for eight hex
// digits.
std::string glyphName(unsigned code)
{
    char text[16];
    std::snprintf(text, sizeof(text), "U+%04X", code);
    return text;
}

} // namespace

// Gathers the built-in and the listed glyphs, checks each one before drawing it, and passes the
// images on to writeBank. The first fault ends the build.
bool BuildFont(const SFontSource& source, SBuiltBank& out, std::string& error)
{
    if (source.scale < 1 || source.scale > 16)
    {
        error = "font scale " + std::to_string(source.scale) + " is out of range";
        return false;
    }
    std::vector<SGlyphSource> glyphs;
    if (source.builtinAscii)
        for (unsigned code = 0x20; code < 0x7F; ++code)
            glyphs.push_back(builtinGlyph(code));
    // Listed glyphs do not replace built-in ones: with builtinAscii set, a listed U+0041 is
    // reported as defined twice.
    glyphs.insert(glyphs.end(), source.glyphs.begin(), source.glyphs.end());

    std::set<unsigned> codes;
    std::vector<SImage> images;
    std::vector<SMetricsDefinition> definitions;
    for (const SGlyphSource& glyph : glyphs)
    {
        const std::string what = "glyph " + glyphName(glyph.code);
        if (glyph.code > 0xFFFF)
        {
            error = what + " is not a UTF-16 code unit";
            return false;
        }
        if (!codes.insert(glyph.code).second)
        {
            error = what + " is defined twice";
            return false;
        }
        if (glyph.rows.empty() || glyph.rows.front().empty())
        {
            error = what + " has no rows";
            return false;
        }
        for (const std::string& row : glyph.rows)
            if (row.size() != glyph.rows.front().size() || row.find_first_not_of("#.") != std::string::npos)
            {
                error = what + ": row \"" + row + "\" differs in width or holds other than '#' and '.'";
                return false;
            }
        // At least one row has to stay above the baseline, so 8 rows allow a descent of 0 to 7.
        if (glyph.descent < 0 || glyph.descent >= static_cast<int>(glyph.rows.size()))
        {
            error = what + ": descent " + std::to_string(glyph.descent) + " is not within its rows";
            return false;
        }
        images.push_back(drawGlyph(glyph.rows, source.scale));
        SMetricsDefinition definition;
        definition.id = static_cast<int>(glyph.code);
        definition.kind = 'C';
        // The source counts descent in rows, the metrics in texels: 1 row at scale 2 becomes 2.
        definition.descent = glyph.descent * source.scale;
        definitions.push_back(definition);
    }
    return writeBank(source.name, source.pageWidth, source.pageHeight, source.format, images, definitions, out, error);
}

// Reads one PNG per frame, even when several frames cut from the same file, and keeps the frames
// in source order for the packer.
bool BuildSpriteSheet(const SSpriteSheetSource& source, SBuiltBank& out, std::string& error)
{
    std::vector<SImage> images;
    std::vector<SMetricsDefinition> definitions;
    for (const SFrameSource& frame : source.frames)
    {
        std::vector<uint8_t> rgba;
        unsigned width = 0, height = 0;
        if (!Platform::ReadPng(frame.png.c_str(), rgba, width, height))
        {
            error = "frame " + std::to_string(frame.id) + ": cannot read " + frame.png;
            return false;
        }
        SImage image;
        if (frame.cut)
        {
            // A cut may touch the edge: x 48 with width 16 fits a PNG 64 wide.
            if (frame.x < 0 || frame.y < 0 || frame.width <= 0 || frame.height <= 0 ||
                frame.x + frame.width > int(width) || frame.y + frame.height > int(height))
            {
                error = "frame " + std::to_string(frame.id) + ": the cut lies outside " + frame.png;
                return false;
            }
            image.width = frame.width;
            image.height = frame.height;
            for (int y = 0; y < frame.height; ++y)
                image.rgba.insert(image.rgba.end(), rgba.begin() + (size_t(frame.y + y) * width + frame.x) * 4,
                                  rgba.begin() + (size_t(frame.y + y) * width + frame.x + frame.width) * 4);
        }
        else
        {
            image.width = int(width);
            image.height = int(height);
            image.rgba = std::move(rgba);
        }
        images.push_back(std::move(image));
        SMetricsDefinition definition;
        definition.id = frame.id;
        definition.kind = 'S';
        definitions.push_back(definition);
    }
    return writeBank(source.name, source.pageWidth, source.pageHeight, source.format, images, definitions, out, error);
}

} // namespace Tools
} // namespace Qorv
