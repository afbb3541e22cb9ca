/*
 * Fills texture and palette objects, passes them through the FIFO as raw bytes, and works out
 * image sizes. A Load function writes the unit or slot followed by the object's bytes, and the
 * matching GetLoaded function reads that layout back while the command executes. Both sides depend
 * on the same word counts. Initialisation has to come before the filter and LOD setters, since it
 * resets the whole object, and all settings must be made before the load that should carry them.
 */
#include "platform/gx/GxTexture.h"

#include <cstring>
#include <type_traits>

namespace Qorv {
namespace Gx {

namespace {

// The division is exact: the header asserts that both objects are a multiple of four bytes.
constexpr uint32_t kTexObjWords = sizeof(TexObj) / 4;
constexpr uint32_t kTlutWords = sizeof(TlutObj) / 4;

void initImage(TexObj& texture, const void* image, uint16_t width, uint16_t height, uint32_t format, ETexWrap wrapS,
               ETexWrap wrapT, bool mipMap, uint32_t byteSize)
{
    // The reset drops filters, LOD settings and the palette slot left from an earlier use of the
    // same object.
    texture = TexObj();
    texture.mpPixels = static_cast<const uint8_t*>(image);
    texture.muWidth = width;
    texture.muHeight = height;
    texture.meFormat = format;
    texture.muByteSize = byteSize;
    texture.meWrapS = static_cast<uint8_t>(wrapS);
    texture.meWrapT = static_cast<uint8_t>(wrapT);
    texture.mbMipMap = mipMap ? 1 : 0;
    // The hardware's defaults: linear, trilinear when mip-mapped, every level.
    texture.meMinFilter = mipMap ? kLinMipLin : kLinear;
    texture.meMagFilter = kLinear;
    // Without mip levels the limit of 0 holds sampling to the first level.
    texture.mfMaxLod = mipMap ? 10.0f : 0.0f;
    // A serial is taken at each initialisation, so the version can start again at 1 even when the
    // object is reused for another image.
    texture.muSerial = NextTextureSerial();
    texture.muVersion = 1;
}

} // namespace

void InitTexObj(TexObj& texture, const void* image, uint16_t width, uint16_t height, ETexFmt format, ETexWrap wrapS,
                ETexWrap wrapT, bool mipMap, uint32_t byteSize)
{
    initImage(texture, image, width, height, format, wrapS, wrapT, mipMap, byteSize);
}

void InitTexObjCI(TexObj& texture, const void* image, uint16_t width, uint16_t height, ETexFmt format, ETexWrap wrapS,
                  ETexWrap wrapT, bool mipMap, uint32_t tlutSlot, uint32_t byteSize)
{
    initImage(texture, image, width, height, format, wrapS, wrapT, mipMap, byteSize);
    // This has to follow initImage, which would reset the slot. A slot of 16 or more falls back to
    // 0, so the stored number can index the palette slots directly.
    texture.muTlutSlot = static_cast<uint8_t>(tlutSlot < kMaxTlutSlots ? tlutSlot : 0);
}

void InitTexObjFilter(TexObj& texture, ETexFilter minFilter, ETexFilter magFilter)
{
    // Values past the last filter mode fall back to kLinear.
    texture.meMinFilter = static_cast<uint8_t>(minFilter <= kLinMipLin ? minFilter : kLinear);
    // Magnification has no mip level to choose: only near or linear.
    texture.meMagFilter = static_cast<uint8_t>(magFilter == kNear ? kNear : kLinear);
}

void InitTexObjMinLOD(TexObj& texture, float minLod)
{
    texture.mfMinLod = minLod;
}

void InitTexObjMaxLOD(TexObj& texture, float maxLod)
{
    texture.mfMaxLod = maxLod;
}

void InitTexObjLODBias(TexObj& texture, float bias)
{
    texture.mfLodBias = bias;
}

void InitTlutObj(TlutObj& tlut, const void* entries, ETlutFmt format, uint16_t count)
{
    tlut.mpEntries = static_cast<const uint8_t*>(entries);
    tlut.meFormat = format;
    tlut.muCount = count;
}

// The command holds a copy, so later changes to the object do not alter it. Only the pointer to
// the pixels is copied, not the pixels. Nothing is recorded when ReserveCommand gives no space.
void LoadTexObj(const TexObj& texture, uint32_t unit)
{
    if (uint32_t* at = ReserveCommand(kCmdLoadTexObj, 1 + kTexObjWords))
    {
        at[0] = unit;
        std::memcpy(at + 1, &texture, sizeof(TexObj));
    }
}

void LoadTlut(const TlutObj& tlut, uint32_t slot)
{
    if (uint32_t* at = ReserveCommand(kCmdLoadTlut, 1 + kTlutWords))
    {
        at[0] = slot;
        std::memcpy(at + 1, &tlut, sizeof(TlutObj));
    }
}

// The payload is recognised by its length alone, not by the kind of command, so call this only for
// kCmdLoadTexObj. On false neither output has been written.
bool GetLoadedTexObj(uint32_t* unit, TexObj* texture)
{
    uint32_t words = 0;
    const uint32_t* at = GetExecutingPayload(&words);
    if (!at || words != 1 + kTexObjWords)
        return false;
    *unit = at[0];
    // The object crossed the FIFO as the words of its bytes; it is plain data.
    static_assert(std::is_trivially_copyable<TexObj>::value, "texture objects travel as bytes");
    std::memcpy(static_cast<void*>(texture), at + 1, sizeof(TexObj));
    return true;
}

// Works as GetLoadedTexObj does, with the length of a palette payload: call it only for
// kCmdLoadTlut.
bool GetLoadedTlut(uint32_t* slot, TlutObj* tlut)
{
    uint32_t words = 0;
    const uint32_t* at = GetExecutingPayload(&words);
    if (!at || words != 1 + kTlutWords)
        return false;
    *slot = at[0];
    static_assert(std::is_trivially_copyable<TlutObj>::value, "palette objects travel as bytes");
    std::memcpy(static_cast<void*>(tlut), at + 1, sizeof(TlutObj));
    return true;
}

// Images are stored in whole tiles, so a level takes the space of its size rounded up. The tile
// sizes must agree with tiling() in TextureDecode.cpp, which the decoder uses. The starting values
// of 4 x 4 texels in 32 bytes serve the 16-bit formats and also formats not listed.
uint32_t GetTexLevelSize(uint32_t width, uint32_t height, uint32_t format)
{
    uint32_t tileWidth = 4, tileHeight = 4, tileBytes = 32;
    switch (format)
    {
        case kTfI4:
        case kTfCI4:
        case kTfCMPR:
            tileWidth = 8;
            tileHeight = 8;
            break;
        case kTfI8:
        case kTfIA4:
        case kTfCI8:
            tileWidth = 8;
            break;
        case kTfRGBA8:
            tileBytes = 64;
            break;
        case kTfLinearRGBA8:
            return width * height * 4;
        default:
            break;
    }
    // Rounds up to whole tiles: a 10 x 10 image in kTfI4 needs 2 x 2 tiles of 32 bytes, 128 in
    // all.
    const uint32_t tilesX = (width + tileWidth - 1) / tileWidth;
    const uint32_t tilesY = (height + tileHeight - 1) / tileHeight;
    // A side of zero still counts as one tile.
    return (tilesX ? tilesX : 1) * (tilesY ? tilesY : 1) * tileBytes;
}

// Adds up the levels, halving both sides each time. An 8 x 8 image in kTfRGB565 with maxLevel 3
// takes 128 + 32 + 32 + 32 = 224 bytes, since the small levels still fill a tile.
uint32_t GetTexBufferSize(uint32_t width, uint32_t height, uint32_t format, bool mipMap, uint32_t maxLevel)
{
    uint32_t total = 0;
    for (uint32_t level = 0; level <= (mipMap ? maxLevel : 0); ++level)
    {
        const uint32_t w = width >> level, h = height >> level;
        if (w == 0 || h == 0)
            break;
        // Each level is padded to 32 bytes. Tiled sizes are multiples of that already, so this
        // matters for kTfLinearRGBA8: a 3 x 3 level of 36 bytes counts as 64.
        total += (GetTexLevelSize(w, h, format) + 31) & ~31u;
    }
    return total;
}

} // namespace Gx
} // namespace Qorv
