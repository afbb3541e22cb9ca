/*
 * Converts RGBA images into tiled Wii texture data and collects them into a raster dictionary.
 * AddRaster plans the mip levels with Levels, shrinks the image level by level, builds a palette
 * if the format needs one, and encodes each level with EncodeLevel. The results go through
 * AddRawPalette and AddRawRaster into two separate byte buffers with their counts, which Bytes
 * joins behind a header. A palette must be added before the raster that refers to it, since the
 * reference is its 1-based position.
 */
#include "tools/lib/gfx/TextureDictionaryWriter.h"

#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "platform/gx/GxTexture.h"
#include "platform/gx/PngFile.h"
#include "tools/lib/io/DiscBytes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace Qorv {
namespace Tools {

namespace {

// The size of a hardware tile in texels and the bytes it takes.
struct STile
{
    uint32_t width, height, bytes;
};

STile tileOf(uint32_t hwFormat)
{
    switch (hwFormat)
    {
        case kHwTexI4:
        case kHwTexCI4:
        case kHwTexCMPR:
            return {8, 8, 32};
        case kHwTexI8:
        case kHwTexIA4:
        case kHwTexCI8:
            return {8, 4, 32};
        case kHwTexRGBA8:
            return {4, 4, 64};
        // The remaining formats are treated as 16 bits per texel: 16 texels of 2 bytes make 32.
        default:
            return {4, 4, 32};
    }
}

uint8_t intensity(const uint8_t* p)
{
    // The weights add up to 100, so a grey texel keeps its exact value; the A8 path in AddRaster
    // relies on this.
    return static_cast<uint8_t>((30 * p[0] + 59 * p[1] + 11 * p[2]) / 100);
}

// The nearest value of `bits` bits to an 8-bit channel.
uint32_t nearest(uint8_t value, uint32_t bits)
{
    const uint32_t top = (1u << bits) - 1;
    // Adding 127 rounds to the nearest step instead of down: 128 in 5 bits gives (3968 + 127) /
    // 255 = 16.
    return (value * top + 127) / 255;
}

uint16_t rgb565(const uint8_t* p)
{
    return static_cast<uint16_t>(nearest(p[0], 5) << 11 | nearest(p[1], 6) << 5 | nearest(p[2], 5));
}

uint16_t rgb5a3(const uint8_t* p)
{
    // The top bit selects between two layouts: opaque with 5 bits per colour, or 3 bits of alpha
    // with 4 bits per colour. Alpha of 237 and above rounds to 7 and takes the opaque layout.
    if (nearest(p[3], 3) == 7)
        return static_cast<uint16_t>(0x8000 | nearest(p[0], 5) << 10 | nearest(p[1], 5) << 5 | nearest(p[2], 5));
    return static_cast<uint16_t>(nearest(p[3], 3) << 12 | nearest(p[0], 4) << 8 | nearest(p[1], 4) << 4 |
                                 nearest(p[2], 4));
}

void put16(uint8_t* at, uint16_t value)
{
    // The high byte goes first whatever the byte order of the host.
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

// The palette entry of a colour in a palette format.
uint16_t paletteEntry(const uint8_t* p, uint32_t paletteFormat)
{
    switch (paletteFormat)
    {
        case ColorFormat::kA8I8:
            return static_cast<uint16_t>(p[3] << 8 | intensity(p));
        case ColorFormat::kRGB5A3:
            return rgb5a3(p);
        default:
            return rgb565(p);
    }
}

void expand565(uint16_t v, int c[3])
{
    // The top bits of each channel are repeated in its low bits, so that 0 stays 0 and 31 becomes
    // 255 rather than 248.
    c[0] = (v >> 11) << 3 | (v >> 13);
    c[1] = ((v >> 5) & 0x3F) << 2 | ((v >> 9) & 3);
    c[2] = (v & 0x1F) << 3 | ((v & 0x1F) >> 2);
}

// One 4 x 4 block of CMPR: end points from the darkest and brightest texels.
void encodeCmprBlock(const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t x0, uint32_t y0, uint8_t* out)
{
    const uint8_t* texels[16];
    bool transparent = false;
    // An index of -1 means that no opaque texel has been found. The largest brightness is 255,000,
    // well below the starting value of loY.
    int lo = -1, hi = -1, loY = 1 << 30, hiY = -1;
    for (uint32_t i = 0; i < 16; ++i)
    {
        // Blocks that reach past the image repeat its last column and row, so the padding brings
        // in no foreign colours.
        const uint32_t x = std::min(x0 + i % 4, width - 1), y = std::min(y0 + i / 4, height - 1);
        texels[i] = rgba + (static_cast<size_t>(y) * width + x) * 4;
        // Mostly transparent texels are kept out of the search, so their hidden colour cannot
        // become an end point.
        if (texels[i][3] < 128)
        {
            transparent = true;
            continue;
        }
        const int l = 299 * texels[i][0] + 587 * texels[i][1] + 114 * texels[i][2];
        if (l < loY)
            loY = l, lo = static_cast<int>(i);
        if (l > hiY)
            hiY = l, hi = static_cast<int>(i);
    }
    // lo and hi are set together, so testing one is enough. A block without opaque texels gets 0
    // for both, which selects the mode with transparency.
    uint16_t c0 = lo >= 0 ? rgb565(texels[hi]) : 0, c1 = lo >= 0 ? rgb565(texels[lo]) : 0;
    // Four colours need c0 > c1; three and transparency c0 <= c1.
    if ((transparent && c0 > c1) || (!transparent && c0 < c1))
        std::swap(c0, c1);
    int palette[4][3];
    expand565(c0, palette[0]);
    expand565(c1, palette[1]);
    // Equal end points also land in three-colour mode, even for an opaque block. That does no
    // harm, because index 3 is not offered to opaque texels below.
    const bool four = c0 > c1;
    for (int c = 0; c < 3; ++c)
    {
        palette[2][c] = four ? (2 * palette[0][c] + palette[1][c]) / 3 : (palette[0][c] + palette[1][c]) / 2;
        palette[3][c] = four ? (palette[0][c] + 2 * palette[1][c]) / 3 : 0;
    }
    put16(out, c0);
    put16(out + 2, c1);
    for (uint32_t row = 0; row < 4; ++row)
    {
        uint8_t bits = 0;
        for (uint32_t col = 0; col < 4; ++col)
        {
            const uint8_t* p = texels[row * 4 + col];
            uint32_t best = 0;
            if (!four && p[3] < 128)
                best = 3;
            else
            {
                int bestError = 1 << 30;
                // Compares squared distances over red, green and blue. On a tie the lowest index
                // wins, as the comparison below is strict.
                for (uint32_t k = 0; k < (four ? 4u : 3u); ++k)
                {
                    int error = 0;
                    for (int c = 0; c < 3; ++c)
                        error += (p[c] - palette[k][c]) * (p[c] - palette[k][c]);
                    if (error < bestError)
                        bestError = error, best = k;
                }
            }
            // Two bits per texel with the leftmost in the highest bits: column 0 is shifted by 6,
            // column 3 by 0.
            bits = static_cast<uint8_t>(bits | best << (6 - 2 * col));
        }
        out[4 + row] = bits;
    }
}

std::vector<uint8_t> halve(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height)
{
    // A side of 1 stays 1, so a narrow image can still shrink along its other side.
    const uint32_t w = std::max(width / 2, 1u), h = std::max(height / 2, 1u);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (uint32_t c = 0; c < 4; ++c)
            {
                uint32_t sum = 0;
                for (uint32_t k = 0; k < 4; ++k)
                {
                    // Takes the 2 x 2 source texels of each result texel. The clamp matters for a
                    // side of 1, where the same row or column is read twice.
                    const uint32_t sx = std::min(2 * x + k % 2, width - 1), sy = std::min(2 * y + k / 2, height - 1);
                    sum += rgba[(static_cast<size_t>(sy) * width + sx) * 4 + c];
                }
                // Adding 2 before dividing by 4 rounds to nearest. Alpha is averaged like the
                // colours, without weighting them by it.
                out[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
    return out;
}

} // namespace

// Works out the size and place of each mip level. The table is empty for an unknown format, for no
// levels asked and for an image with a side of 0 or 1.
std::vector<SRasterLevel> TextureDictionaryWriter::Levels(uint32_t width, uint32_t height, uint32_t levels,
                                                          uint32_t format, uint32_t* totalSize)
{
    std::vector<SRasterLevel> table;
    if (totalSize)
        *totalSize = 0;
    if (format >= ColorFormat::kCount)
        return table;
    // Counts how often the shorter side can be halved before it reaches 1, so levels with a side
    // of 1 are left out: 64 x 16 allows at most 4 levels, the last being 8 x 2.
    uint32_t m = std::min(width, height), cap = 0;
    while (m > 1)
        m /= 2, ++cap;
    uint32_t count = std::min(levels, cap);
    if (format == ColorFormat::kCompressed)
    {
        // Compressed levels need both sides to be at least 8, so 64 x 16 gets two levels, 64 x 16
        // and 32 x 8.
        uint32_t fit = 0;
        for (uint32_t w = width, h = height; w >= 8 && h >= 8; w /= 2, h /= 2)
            ++fit;
        count = std::min(count, fit);
    }
    const uint32_t bits = suiFormatInfo[format] & kFormatBitsMask;
    uint32_t tileWidth = 4, tileHeight = 4;
    if (format != ColorFormat::kCompressed)
        GetWiiTileDimensions(tileWidth, tileHeight, bits);
    uint32_t offset = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t w = width >> i, h = height >> i;
        const uint32_t tilesX = std::max(w / tileWidth, 1u), tilesY = std::max(h / tileHeight, 1u);
        // Compressed data is counted in 4 x 4 blocks of 8 bytes; other formats use 32-byte tiles,
        // or 64-byte ones at 32 bits per texel.
        const uint32_t bytes =
            format == ColorFormat::kCompressed ? tilesX * tilesY * 8 : tilesX * tilesY * (bits == 32 ? 64 : 32);
        table.push_back({w, h, offset, bytes});
        // Every level starts on a multiple of 32. A 12 x 8 compressed level takes 3 * 2 * 8 = 48
        // bytes and moves the offset by 64. The total includes this padding.
        offset = (offset + bytes + 31) & ~31u;
    }
    if (totalSize)
        *totalSize = offset;
    return table;
}

// Gate for AddRaster: a new format must be listed here and also be handled by EncodeLevel for its
// hardware format.
bool TextureDictionaryWriter::CanEncode(uint32_t format)
{
    switch (format)
    {
        case ColorFormat::kR8G8B8A8:
        case ColorFormat::kX8B8G8R8:
        case ColorFormat::kA8B8G8R8:
        case ColorFormat::kA2R10G10B10:
        case ColorFormat::kX8R8G8B8:
        case ColorFormat::kA8R8G8B8:
        case ColorFormat::kR5G6B5:
        case ColorFormat::kR5G6B5SeparateAlpha:
        case ColorFormat::kRGB5A3:
        case ColorFormat::kI8:
        case ColorFormat::kA8:
        case ColorFormat::kA8I8:
        case ColorFormat::kPalette4:
        case ColorFormat::kPalette8:
        case ColorFormat::kPalette16:
        case ColorFormat::kCompressed:
            return true;
        default:
            return false;
    }
}

std::vector<uint8_t> TextureDictionaryWriter::EncodeLevel(const uint8_t* rgba, uint32_t width, uint32_t height,
                                                          uint32_t hwFormat, const uint16_t* indices)
{
    // The indices are read for the CI formats alone and must then hold one entry per texel; for
    // others they may be null. Tile counts are rounded up so that partial tiles at the right and
    // bottom are included.
    const STile tile = tileOf(hwFormat);
    const uint32_t tilesX = (width + tile.width - 1) / tile.width;
    const uint32_t tilesY = (height + tile.height - 1) / tile.height;
    std::vector<uint8_t> out(static_cast<size_t>(tilesX) * tilesY * tile.bytes, 0);
    uint8_t* at = out.data();
    for (uint32_t ty = 0; ty < tilesY; ++ty)
        for (uint32_t tx = 0; tx < tilesX; ++tx, at += tile.bytes)
        {
            if (hwFormat == kHwTexCMPR)
            {
                for (uint32_t b = 0; b < 4; ++b)
                {
                    // An 8 x 8 tile holds four blocks in the order top left, top right, bottom
                    // left, bottom right: b = 2 gives column 0, row 4.
                    const uint32_t x0 = tx * 8 + (b & 1) * 4, y0 = ty * 8 + (b >> 1) * 4;
                    // Blocks wholly outside the image stay zero; without this test the clamping in
                    // encodeCmprBlock would fill them with edge texels.
                    if (x0 < width && y0 < height)
                        encodeCmprBlock(rgba, width, height, x0, y0, at + b * 8);
                }
                continue;
            }
            for (uint32_t j = 0; j < tile.height; ++j)
                for (uint32_t i = 0; i < tile.width; ++i)
                {
                    const uint32_t x = tx * tile.width + i, y = ty * tile.height + j;
                    // Texels of a partial tile that lie outside the image keep the zeros the
                    // buffer was created with.
                    if (x >= width || y >= height)
                        continue;
                    const size_t pixel = static_cast<size_t>(y) * width + x;
                    const uint8_t* p = rgba + pixel * 4;
                    const uint32_t n = j * tile.width + i;
                    switch (hwFormat)
                    {
                        case kHwTexCI4:
                            // Two texels share a byte, the even one in the high half, so the value
                            // is merged with what is already there.
                            at[n / 2] = static_cast<uint8_t>(at[n / 2] | (indices[pixel] & 0xF) << ((n & 1) ? 0 : 4));
                            break;
                        case kHwTexCI8:
                            at[n] = static_cast<uint8_t>(indices[pixel]);
                            break;
                        case kHwTexCI14:
                            // The index has 14 bits, which matches the limit of 16,384 entries in
                            // AddRaster.
                            put16(at + n * 2, static_cast<uint16_t>(indices[pixel] & 0x3FFF));
                            break;
                        case kHwTexI8:
                            at[n] = intensity(p);
                            break;
                        case kHwTexIA8:
                            at[n * 2] = p[3];
                            at[n * 2 + 1] = intensity(p);
                            break;
                        case kHwTexRGB565:
                            put16(at + n * 2, rgb565(p));
                            break;
                        case kHwTexRGB5A3:
                            put16(at + n * 2, rgb5a3(p));
                            break;
                        case kHwTexRGBA8:
                            // The tile is split in two halves: 32 bytes of alpha and red pairs,
                            // then 32 bytes of green and blue pairs.
                            at[n * 2] = p[3];
                            at[n * 2 + 1] = p[0];
                            at[32 + n * 2] = p[1];
                            at[32 + n * 2 + 1] = p[2];
                            break;
                        default:
                            break;
                    }
                }
        }
    return out;
}

std::string TextureDictionaryWriter::I8HashName(const std::string& name)
{
    char out[Raster::kNameSize];
    Raster::GenerateI8HashName(out, name.c_str());
    return out;
}

// Everything that can fail comes before the first append, so a false return leaves the dictionary
// as it was.
bool TextureDictionaryWriter::AddRaster(const SRasterImage& image)
{
    // The name must leave room for its terminator in the fixed-size field, and the pixels must be
    // exactly four bytes per texel, since the code below indexes them unchecked.
    if (!CanEncode(image.format) || image.name.size() >= Raster::kNameSize ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
        return false;
    uint32_t total = 0;
    const std::vector<SRasterLevel> levels = Levels(image.width, image.height, image.levels, image.format, &total);
    if (levels.empty())
        return false;
    const auto format = static_cast<ColorFormat::Format>(image.format);
    uint32_t hwFormat = ColorFormatInfo::GetTextureFormat(format);
    // Alpha alone is kept as intensity.
    std::vector<std::vector<uint8_t>> chain{image.rgba};
    // Each level is made from the one before it, not from the full image.
    for (size_t i = 1; i < levels.size(); ++i)
        chain.push_back(halve(chain.back(), levels[i - 1].width, levels[i - 1].height));
    // With alpha copied into all three colours, the intensity calculation in EncodeLevel returns
    // the alpha value itself.
    if (format == ColorFormat::kA8)
        for (std::vector<uint8_t>& level : chain)
            for (size_t p = 0; p < level.size(); p += 4)
                level[p] = level[p + 1] = level[p + 2] = level[p + 3];
    const bool indexed =
        format == ColorFormat::kPalette4 || format == ColorFormat::kPalette8 || format == ColorFormat::kPalette16;
    std::vector<uint16_t> entries;
    std::vector<std::vector<uint16_t>> indexChain;
    if (indexed)
    {
        const size_t limit = format == ColorFormat::kPalette4 ? 16 : format == ColorFormat::kPalette8 ? 256 : 16384;
        // One palette serves all levels. Colours are compared after conversion to the palette
        // format, so those that become the same entry share an index.
        std::map<uint16_t, uint16_t> lookup;
        for (const std::vector<uint8_t>& level : chain)
        {
            std::vector<uint16_t> indices(level.size() / 4);
            for (size_t p = 0; p < indices.size(); ++p)
            {
                const uint16_t entry = paletteEntry(&level[p * 4], image.paletteFormat);
                auto found = lookup.find(entry);
                if (found == lookup.end())
                {
                    // Colours are not reduced to fit. Blends made by halve count too, so an image
                    // of 16 colours can still fail as kPalette4 when it has several levels.
                    if (entries.size() == limit)
                        return false;
                    found = lookup.emplace(entry, static_cast<uint16_t>(entries.size())).first;
                    entries.push_back(entry);
                }
                indices[p] = found->second;
            }
            indexChain.push_back(std::move(indices));
        }
    }
    // The zeros remain in the alignment gaps between levels.
    std::vector<uint8_t> pixels(total, 0);
    for (size_t i = 0; i < levels.size(); ++i)
    {
        const std::vector<uint8_t> bytes = EncodeLevel(chain[i].data(), levels[i].width, levels[i].height, hwFormat,
                                                       indexed ? indexChain[i].data() : nullptr);
        // EncodeLevel rounds tile counts up and Levels rounds them down, so the smaller size is
        // copied to stay within the level's share of the buffer.
        std::memcpy(pixels.data() + levels[i].offset, bytes.data(), std::min<size_t>(bytes.size(), levels[i].bytes));
    }
    uint32_t paletteIndex = 0;
    if (indexed)
    {
        std::vector<uint8_t> raw(entries.size() * 2);
        for (size_t e = 0; e < entries.size(); ++e)
            put16(&raw[e * 2], entries[e]);
        AddRawPalette(static_cast<uint32_t>(entries.size()), image.paletteFormat, raw);
        // AddRawPalette has just raised the count, so the count is now the 1-based position of the
        // new palette; 0 stands for none.
        paletteIndex = muPaletteCount;
    }
    // The record gets the level count as asked for, while the pixels hold just the levels that
    // Levels granted.
    AddRawRaster(image.name, image.width, image.height, image.levels, image.format, image.flags, pixels, paletteIndex);
    return true;
}

bool TextureDictionaryWriter::AddPng(const std::string& name, const std::string& path, uint32_t format, uint32_t levels)
{
    SRasterImage image;
    image.name = name;
    image.format = format;
    image.levels = levels;
    unsigned int width = 0, height = 0;
    if (!Platform::ReadPng(path.c_str(), image.rgba, width, height))
        return false;
    image.width = width;
    image.height = height;
    // The separate-alpha format needs a second raster for the mask, so it takes the path that adds
    // both.
    return format == ColorFormat::kR5G6B5SeparateAlpha ? AddRasterWithAlphaMask(image) : AddRaster(image);
}

bool TextureDictionaryWriter::AddRasterWithAlphaMask(const SRasterImage& image)
{
    SRasterImage mask = image;
    mask.name = I8HashName(image.name);
    mask.format = ColorFormat::kI8;
    // The I8 mask is encoded from the colours, so alpha is moved into them first.
    for (size_t p = 0; p + 3 < mask.rgba.size(); p += 4)
        mask.rgba[p] = mask.rgba[p + 1] = mask.rgba[p + 2] = mask.rgba[p + 3];
    SRasterImage colour = image;
    colour.format = ColorFormat::kR5G6B5SeparateAlpha;
    // The mask may already be in when the colour raster is refused, for instance for too long a
    // name. Restoring the copy keeps the pair complete or absent; it duplicates all data collected
    // so far.
    const TextureDictionaryWriter before = *this;
    if (AddRaster(mask) && AddRaster(colour))
        return true;
    *this = before;
    return false;
}

void TextureDictionaryWriter::AddRawPalette(uint32_t count, uint32_t format, const std::vector<uint8_t>& entries)
{
    DiscBytes out;
    // The count is written as given and is not checked against the size of the entries.
    out.PutU32(count);
    out.PutU32(format);
    out.PutBytes(entries);
    mPalettes.insert(mPalettes.end(), out.Bytes().begin(), out.Bytes().end());
    ++muPaletteCount;
}

void TextureDictionaryWriter::AddRawRaster(const std::string& name, uint32_t width, uint32_t height, uint32_t levels,
                                           uint32_t format, uint32_t flags, const std::vector<uint8_t>& pixels,
                                           uint32_t paletteIndex)
{
    DiscBytes out;
    char field[Raster::kNameSize] = {};
    // The field starts zeroed and its last byte is not written, so the name stays terminated.
    // Longer names are cut here, whereas AddRaster refuses them.
    std::strncpy(field, name.c_str(), sizeof(field) - 1);
    out.PutBytes(field, sizeof(field));
    for (uint32_t value : {width, height, levels, format, flags, 0u, 0u})
        out.PutU32(value);
    // No byte size is stored with the pixels, so their length has to follow from the dimensions,
    // levels and format written above.
    out.PutBytes(pixels);
    out.PutU32(paletteIndex);
    mRasters.insert(mRasters.end(), out.Bytes().begin(), out.Bytes().end());
    ++muRasterCount;
}

std::vector<uint8_t> TextureDictionaryWriter::Bytes(uint32_t version1, uint32_t version2) const
{
    DiscBytes out;
    out.PutBytes("QORV", 4);
    out.PutBytes(RasterDictionaryFile::kFileType, 4);
    out.PutU32(version1);
    out.PutU32(version2);
    out.PutU32(muRasterCount);
    out.PutU32(muPaletteCount);
    // All palettes come before all rasters, whatever the order in which they were added; this is
    // why they are collected in separate buffers.
    out.PutBytes(mPalettes);
    out.PutBytes(mRasters);
    return out.Bytes();
}

} // namespace Tools
} // namespace Qorv
