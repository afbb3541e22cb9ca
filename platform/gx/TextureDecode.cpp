/*
 * Decodes one level of a tiled texture into plain rows of RGBA8. DecodeTexLevel checks the
 * arguments and the size first, then walks the tiles in memory order. A CMPR tile goes to
 * decodeCmprBlock as four blocks, other tiles go texel by texel through decodeTexel, and both
 * kinds of result reach the output through put. Colour-index texels take their colour from the
 * palette by way of lookup and DecodeTlutEntry. Nothing is kept between calls, and the caller
 * provides width * height * 4 bytes for the output.
 */
#include "platform/gx/TextureDecode.h"

#include <cstring>

namespace Qorv {
namespace Gx {

namespace {

uint16_t be16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Repeats the top bits in the freed low bits so that the largest value reaches 255: with 5 bits,
// 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132. One repeat fills the byte only from 4 bits
// upwards.
uint8_t expand(uint32_t value, uint32_t bits)
{
    value <<= 8 - bits;
    return static_cast<uint8_t>(value | value >> bits);
}

struct STiling
{
    uint32_t muWidth, muHeight, muBytes;
};

// Gives the tile's size in texels and bytes. It fails for kTfLinearRGBA8, which has no tiles, and
// for unknown formats. Keep the sizes in step with GetTexLevelSize, which callers can use to size
// the image.
bool tiling(uint32_t format, STiling& t)
{
    switch (format)
    {
        case kTfI4:
        case kTfCI4:
        case kTfCMPR:
            t = {8, 8, 32};
            return true;
        case kTfI8:
        case kTfIA4:
        case kTfCI8:
            t = {8, 4, 32};
            return true;
        case kTfIA8:
        case kTfRGB565:
        case kTfRGB5A3:
        case kTfCI14:
            t = {4, 4, 32};
            return true;
        case kTfRGBA8:
            t = {4, 4, 64};
            return true;
        default:
            return false;
    }
}

void put(uint8_t* rgba, uint32_t width, uint32_t height, uint32_t x, uint32_t y, const uint8_t texel[4])
{
    // Tiles at the right and bottom edge can reach past the image; their padding texels are
    // dropped here instead of spilling into the next row or past the buffer.
    if (x < width && y < height)
        std::memcpy(rgba + (static_cast<size_t>(y) * width + x) * 4, texel, 4);
}

void lookup(const TlutObj& tlut, uint32_t index, uint8_t texel[4])
{
    // An index past the end of the palette, or a palette without entries, gives transparent black
    // instead of reading out of bounds.
    if (index >= tlut.muCount || !tlut.mpEntries)
    {
        std::memset(texel, 0, 4);
        return;
    }
    DecodeTlutEntry(tlut.mpEntries + index * 2, tlut.meFormat, texel);
}

// One texel of a non-CMPR tile; tile points at its first byte, (i, j) is the texel inside it.
void decodeTexel(const uint8_t* tile, uint32_t format, const STiling& t, uint32_t i, uint32_t j, const TlutObj* tlut,
                 uint8_t texel[4])
{
    // Texels run row by row inside the tile. In kTfI4, texel (3, 1) has n = 11 and is the low half
    // of byte 5, as even texels take the high half.
    const uint32_t n = j * t.muWidth + i;
    switch (format)
    {
        case kTfI4:
        {
            const uint8_t byte = tile[n / 2];
            const uint8_t v = expand((n & 1) ? (byte & 0xF) : (byte >> 4), 4);
            // The intensity also serves as alpha, so black texels are fully transparent.
            texel[0] = texel[1] = texel[2] = texel[3] = v;
            break;
        }
        case kTfCI4:
        {
            const uint8_t byte = tile[n / 2];
            lookup(*tlut, (n & 1) ? (byte & 0xF) : (byte >> 4), texel);
            break;
        }
        case kTfI8:
            texel[0] = texel[1] = texel[2] = texel[3] = tile[n];
            break;
        case kTfIA4:
            // Intensity is in the low four bits and alpha in the high four: 0xF0 is opaque black.
            texel[0] = texel[1] = texel[2] = expand(tile[n] & 0xF, 4);
            texel[3] = expand(tile[n] >> 4, 4);
            break;
        case kTfCI8:
            lookup(*tlut, tile[n], texel);
            break;
        case kTfIA8:
            texel[3] = tile[n * 2];
            texel[0] = texel[1] = texel[2] = tile[n * 2 + 1];
            break;
        case kTfRGB565:
            DecodeRGB565(be16(tile + n * 2), texel);
            break;
        case kTfRGB5A3:
            DecodeRGB5A3(be16(tile + n * 2), texel);
            break;
        case kTfCI14:
            // Only the low 14 bits are the index; the top two are ignored.
            lookup(*tlut, be16(tile + n * 2) & 0x3FFFu, texel);
            break;
        case kTfRGBA8:
            // Alpha and red in the first 32 bytes, green and blue in the second.
            texel[3] = tile[n * 2];
            texel[0] = tile[n * 2 + 1];
            texel[1] = tile[32 + n * 2];
            texel[2] = tile[32 + n * 2 + 1];
            break;
        default:
            break;
    }
}

// A 4 x 4 block: two big-endian RGB565 end points, then a row byte each, the first texel in the top bits.
void decodeCmprBlock(const uint8_t* block, uint8_t* rgba, uint32_t width, uint32_t height, uint32_t x0, uint32_t y0)
{
    const uint16_t c0 = be16(block), c1 = be16(block + 2);
    uint8_t palette[4][4];
    DecodeRGB565(c0, palette[0]);
    DecodeRGB565(c1, palette[1]);
    for (int c = 0; c < 3; ++c)
    {
        // The order of the raw end points selects the mode. With the first one larger, the block
        // has two blends at thirds: 255 and 0 give 170 and 85. Otherwise it has one halfway blend,
        // 127 here, and the fourth entry is transparent black.
        if (c0 > c1)
        {
            palette[2][c] = static_cast<uint8_t>((2 * palette[0][c] + palette[1][c]) / 3);
            palette[3][c] = static_cast<uint8_t>((palette[0][c] + 2 * palette[1][c]) / 3);
        }
        else
        {
            palette[2][c] = static_cast<uint8_t>((palette[0][c] + palette[1][c]) / 2);
            palette[3][c] = 0;
        }
    }
    palette[2][3] = 255;
    palette[3][3] = c0 > c1 ? 255 : 0;
    for (uint32_t row = 0; row < 4; ++row)
    {
        const uint8_t bits = block[4 + row];
        // Each texel takes two bits from the top down: a row byte of 0x1B picks palette entries 0,
        // 1, 2 and 3.
        for (uint32_t col = 0; col < 4; ++col)
            put(rgba, width, height, x0 + col, y0 + row, palette[(bits >> (6 - 2 * col)) & 3]);
    }
}

} // namespace

void DecodeRGB565(uint16_t value, uint8_t rgba[4])
{
    rgba[0] = expand(value >> 11, 5);
    rgba[1] = expand((value >> 5) & 0x3F, 6);
    rgba[2] = expand(value & 0x1F, 5);
    rgba[3] = 255;
}

void DecodeRGB5A3(uint16_t value, uint8_t rgba[4])
{
    // The top bit chooses the layout: set means opaque with 5 bits a colour, clear means 3 bits of
    // alpha and 4 bits a colour.
    if (value & 0x8000)
    {
        rgba[0] = expand((value >> 10) & 0x1F, 5);
        rgba[1] = expand((value >> 5) & 0x1F, 5);
        rgba[2] = expand(value & 0x1F, 5);
        rgba[3] = 255;
        return;
    }
    rgba[0] = expand((value >> 8) & 0xF, 4);
    rgba[1] = expand((value >> 4) & 0xF, 4);
    rgba[2] = expand(value & 0xF, 4);
    const uint32_t a = (value >> 12) & 7;
    // Three bits have to be repeated twice to fill the byte, which expand does not do: 7 would
    // stop at 252. Here 7 gives 255 and 5 gives 160 | 20 | 2 = 182.
    rgba[3] = static_cast<uint8_t>(a << 5 | a << 2 | a >> 1);
}

void DecodeTlutEntry(const uint8_t* entry, uint32_t tlutFormat, uint8_t rgba[4])
{
    const uint16_t value = be16(entry);
    switch (tlutFormat)
    {
        case kTlIA8:
            // Alpha is the first byte in memory and intensity the second, as in kTfIA8 texels.
            rgba[3] = entry[0];
            rgba[0] = rgba[1] = rgba[2] = entry[1];
            break;
        case kTlRGB565:
            DecodeRGB565(value, rgba);
            break;
        case kTlRGB5A3:
            DecodeRGB5A3(value, rgba);
            break;
        default:
            std::memset(rgba, 0, 4);
            break;
    }
}

// The checks come before the first write, so rgba is untouched when this returns false. A palette
// is needed only for the colour-index formats.
bool DecodeTexLevel(const uint8_t* image, uint32_t available, uint32_t width, uint32_t height, uint32_t format,
                    const TlutObj* tlut, uint8_t* rgba)
{
    if (!image || width == 0 || height == 0)
        return false;
    if (format == kTfLinearRGBA8)
    {
        // The 64-bit product keeps a very large size from wrapping round and passing the check.
        const uint64_t bytes = static_cast<uint64_t>(width) * height * 4;
        if (bytes > available)
            return false;
        std::memcpy(rgba, image, bytes);
        return true;
    }
    STiling t;
    if (!tiling(format, t))
        return false;
    const bool indexed = format == kTfCI4 || format == kTfCI8 || format == kTfCI14;
    // lookup takes the palette by reference, so a null pointer has to be refused before any texel
    // is decoded.
    if (indexed && !tlut)
        return false;
    const uint32_t tilesX = (width + t.muWidth - 1) / t.muWidth;
    const uint32_t tilesY = (height + t.muHeight - 1) / t.muHeight;
    // The whole tiled size is checked once, padding included, so the loops below need no bounds
    // checks on the image.
    if (static_cast<uint64_t>(tilesX) * tilesY * t.muBytes > available)
        return false;
    const uint8_t* tile = image;
    for (uint32_t ty = 0; ty < tilesY; ++ty)
    {
        // The tile pointer advances in the loop header so that the continue of the CMPR branch
        // moves it on as well.
        for (uint32_t tx = 0; tx < tilesX; ++tx, tile += t.muBytes)
        {
            if (format == kTfCMPR)
            {
                // A CMPR tile holds four 8-byte blocks in the order top left, top right, bottom
                // left, bottom right: b = 2 is placed at offset (0, 4).
                for (uint32_t b = 0; b < 4; ++b)
                    decodeCmprBlock(tile + b * 8, rgba, width, height, tx * 8 + (b & 1) * 4, ty * 8 + (b >> 1) * 4);
                continue;
            }
            for (uint32_t j = 0; j < t.muHeight; ++j)
            {
                for (uint32_t i = 0; i < t.muWidth; ++i)
                {
                    uint8_t texel[4] = {0, 0, 0, 0};
                    decodeTexel(tile, format, t, i, j, tlut, texel);
                    put(rgba, width, height, tx * t.muWidth + i, ty * t.muHeight + j, texel);
                }
            }
        }
    }
    return true;
}

} // namespace Gx
} // namespace Qorv
