/*
 * Lays out, loads and hands to the hardware one tiled texture image. Allocate calls
 * SharedInitialize to settle the level count, then builds the level table and the pixel block;
 * Read fills that block from a stream and attaches a palette, and SetupTexObj describes the result
 * to Gx. Free releases pixels only when kFlagOwnsPixels is set, which Allocate does as its last
 * step. GetOffset repeats Allocate's tile arithmetic, so the two have to change together.
 */
#include "engine/gfx/texture/Raster.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/texture/ColorMap.h"
#include "platform/Log.h"
#include "platform/gx/GxTexture.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace Qorv {

// These sizes make a tile 32 bytes at 4, 8 and 16 bits (8 x 8 x 4 / 8 = 32) and 64 bytes at 32
// bits, which Allocate and GetOffset count on.
bool GetWiiTileDimensions(uint32_t& tileWidth, uint32_t& tileHeight, uint32_t bitsPerPixel)
{
    switch (bitsPerPixel)
    {
        case 4:
            tileWidth = tileHeight = 8;
            return true;
        case 8:
            tileWidth = 8;
            tileHeight = 4;
            return true;
        case 16:
        case 32:
            tileWidth = tileHeight = 4;
            return true;
        default:
            return false;
    }
}

void* Raster::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &GfxOsMemTokenDefault, 16);
}

void* Raster::operator new(size_t size, Memory::Token* token) noexcept
{
    return Memory::Malloc(size, token, 16);
}

void Raster::operator delete(void* block)
{
    Memory::Free(block);
}

void Raster::operator delete(void* block, Memory::Token*)
{
    Memory::Free(block);
}

Raster::Raster(Memory::Token* token) : mLink(this), mpToken(token)
{}

// Frame-buffer rasters own their level table but not their pixels.
Raster::~Raster()
{
    SetColorMap(nullptr);
    Free();
}

Raster* Raster::Create()
{
    return new Raster(&GfxOsMemTokenDefault);
}

Raster* Raster::Create(Memory::Token* token)
{
    if (!token)
        return Create();
    return new (token) Raster(token);
}

void Raster::RemoveRef()
{
    if (--miRefCount == 0)
        delete this;
}

void Raster::SetName(const char* name)
{
    std::strncpy(macName, name ? name : "", kNameSize - 1);
    macName[kNameSize - 1] = '\0';
}

void Raster::SetColorMap(ColorMap* palette)
{
    // The new palette gains its reference first: setting the one already held could otherwise drop
    // its last reference and then keep a dead pointer.
    if (palette)
        palette->AddRef();
    if (mpColorMap)
        mpColorMap->RemoveRef();
    mpColorMap = palette;
}

void Raster::SharedInitialize(uint32_t width, uint32_t height, uint32_t levels, ColorFormat::Format format,
                              uint32_t flags, MemoryPool pool)
{
    // The cap is how often the shorter side halves before reaching 1: 64 x 16 gives 16, 8, 4, 2,
    // 1, so at most 4 levels, the last 8 x 2. A side of 0 or 1 gives a cap of 0, which Allocate
    // refuses.
    uint32_t m = width < height ? width : height;
    uint32_t cap = 0;
    while (m > 1)
    {
        m /= 2;
        ++cap;
    }
    muLevelCount = levels < cap ? levels : cap;
    meFormat = format;
    mePool = pool;
    // Allocate sets the ownership bit itself once the pixels exist, so one arriving in a caller's
    // or a record's flags is masked off.
    muFlags = flags & ~(kFlagOwnsPixels | kFlagReserved);
}

bool Raster::Allocate(uint32_t width, uint32_t height, uint32_t levels, ColorFormat::Format format, uint32_t flags,
                      MemoryPool pool)
{
    Free();
    SharedInitialize(width, height, levels, format, flags, pool);
    if (format >= ColorFormat::kCount || muLevelCount == 0)
    {
        muLevelCount = 0;
        return false;
    }
    muHwFormat = ColorFormatInfo::GetTextureFormat(format);
    if (format == ColorFormat::kCompressed)
    {
        // Compressed levels stop while both sides are still at least 8: 32 x 32 keeps 32, 16 and
        // 8, so 3 levels even when more were asked for. A 4 x 4 image keeps none and fails.
        uint32_t count = 0;
        for (uint32_t w = width, h = height; w >= 8 && h >= 8; w /= 2, h /= 2)
            ++count;
        if (count < muLevelCount)
            muLevelCount = count;
        if (muLevelCount == 0)
            return false;
    }
    mpLevels =
        static_cast<SLevel*>(Memory::Malloc(sizeof(SLevel) * muLevelCount, mpToken, Memory::ObjectAlignment<SLevel>()));
    if (!mpLevels)
    {
        muLevelCount = 0;
        return false;
    }
    muBitsPerPixel = static_cast<uint16_t>(suiFormatInfo[format] & kFormatBitsMask);
    uint32_t tileWidth = 4, tileHeight = 4;
    if (format != ColorFormat::kCompressed)
        GetWiiTileDimensions(tileWidth, tileHeight, muBitsPerPixel);
    uint32_t offset = 0;
    for (uint32_t i = 0; i < muLevelCount; ++i)
    {
        const uint32_t w = width >> i, h = height >> i;
        uint32_t tilesX = w / tileWidth, tilesY = h / tileHeight;
        tilesX = tilesX ? tilesX : 1;
        tilesY = tilesY ? tilesY : 1;
        uint32_t pitch, bytes;
        if (format == ColorFormat::kCompressed)
        {
            pitch = (2 * w) & ~7u;
            bytes = tilesX * tilesY * 8;
        }
        else
        {
            pitch = w * muBitsPerPixel / 8;
            bytes = tilesX * tilesY * (muBitsPerPixel == 32 ? 64 : 32);
        }
        mpLevels[i] = {static_cast<uint16_t>(w), static_cast<uint16_t>(h), offset, pitch};
        // Each level starts on a 32-byte boundary. The rounding matters for compressed sizes: 20 x
        // 20 takes 5 * 5 * 8 = 200 bytes, so the next level starts at 224.
        offset = (offset + bytes + 31) & ~31u;
    }
    muTotalSize = offset;
    mpPixels = static_cast<uint8_t*>(Memory::Malloc(offset ? offset : 32, mpToken, 32));
    if (!mpPixels)
    {
        Free();
        return false;
    }
    muFlags |= kFlagOwnsPixels;
    return true;
}

void Raster::Free()
{
    if (muFlags & kFlagOwnsPixels)
        Memory::Free(mpPixels);
    Memory::Free(mpLevels);
    mpLevels = nullptr;
    mpPixels = nullptr;
    muFlags &= ~kFlagOwnsPixels;
    muTotalSize = 0;
}

uint8_t* Raster::GetPixels(uint32_t level) const
{
    if (!mpPixels || level >= muLevelCount)
        return nullptr;
    return mpPixels + mpLevels[level].muOffset;
}

bool Raster::IsPaletteFormat() const
{
    return meFormat < ColorFormat::kCount && !(suiFormatInfo[meFormat] & kFormatDirect);
}

// Status is written only on failure, so a caller that tests it afterwards has to set it to success
// beforehand.
bool Raster::Read(SerialData* data, Status* status)
{
    char name[kNameSize];
    uint32_t width = 0, height = 0, levels = 0, format = 0, flags = 0, pool = 0, reserved = 0;
    Status result(Status::kFailure, SerialData::kDetailReadFailed);
    if (!data->ReadBytes(name, kNameSize) || !data->ReadU32(width) || !data->ReadU32(height) ||
        !data->ReadU32(levels) || !data->ReadU32(format) || !data->ReadU32(flags) || !data->ReadU32(pool) ||
        !data->ReadU32(reserved))
    {
        result.CopyTo(status);
        return false;
    }
    name[kNameSize - 1] = '\0';
    SetName(name);
    // Palette formats of 1, 2 and 32 bits have no hardware format to sample them with.
    const bool unsampled =
        format == ColorFormat::kPalette1 || format == ColorFormat::kPalette2 || format == ColorFormat::kPalette32;
    // The side limit also keeps the sizes within the 16-bit fields of SLevel. A side of 0 passes
    // here and is refused by Allocate, whose level count comes out as 0.
    if (format >= ColorFormat::kCount || unsampled || width > kMaxSide || height > kMaxSide)
    {
        Log::Error("Gfx", "raster \"%s\": format %u at %u x %u cannot be sampled", macName, format, width, height);
        Status(Status::kFailure, 0).CopyTo(status);
        return false;
    }
    if (!Allocate(width, height, levels, static_cast<ColorFormat::Format>(format), flags,
                  static_cast<MemoryPool>(pool)))
    {
        Log::Error("Gfx", "raster \"%s\": %u x %u with %u levels has no storage", macName, width, height, levels);
        Status(Status::kFailure, 0).CopyTo(status);
        return false;
    }
    uint32_t palette = 0;
    // The size is the one Allocate computed, padding between levels included, so the record's
    // pixel data must have exactly that layout for the palette index after it to be found.
    if (!data->ReadBytes(mpPixels, muTotalSize) || !data->ReadU32(palette))
    {
        result.CopyTo(status);
        return false;
    }
    if (palette != 0)
    {
        ColorMap* map = GfxFileUtil::GetListed(ColorMap::LoadingManager, palette);
        if (!map)
        {
            Log::Error("Gfx", "raster \"%s\" names palette %u of %u", macName, palette,
                       static_cast<unsigned>(ColorMap::LoadingManager.GetCount()));
            Status(Status::kFailure, 0).CopyTo(status);
            return false;
        }
        SetColorMap(map);
    }
    ++muVersion;
    return true;
}

// The result is relative to the level's first byte, the address GetPixels(level) gives. At 16 bits
// in a 64-wide level, x = 5 and y = 6 fall in tile row 1, column 1: 32 * (16 + 1) = 544, plus 16
// for two rows and 2 for one pixel, gives 562. A bad level gives 0, the same as the first pixel.
void Raster::GetOffset(uint32_t level, uint32_t x, uint32_t y, uint32_t& offset, uint32_t& evenPixel) const
{
    offset = 0;
    evenPixel = 0;
    uint32_t tileWidth = 0, tileHeight = 0;
    if (level >= muLevelCount || !GetWiiTileDimensions(tileWidth, tileHeight, muBitsPerPixel))
        return;
    // A 32-bit tile is two 32-byte halves, each with 16 bits of every pixel; the offset points
    // into the first half, and the rest of the pixel lies 32 bytes on.
    const uint32_t k = muBitsPerPixel == 32 ? 2 : 1;
    const uint32_t b = muBitsPerPixel / k;
    const uint32_t tilesPerRow = mpLevels[level].muWidth / tileWidth;
    offset = k * 32 * (tilesPerRow * (y / tileHeight) + x / tileWidth) + (b * (y % tileHeight) * tileWidth) / 8 +
             ((x % tileWidth) * b) / 8;
    // Two 4-bit pixels share a byte, so x = 2 and x = 3 get the same offset and this flag tells
    // them apart.
    evenPixel = (muBitsPerPixel == 4 && x % 2 == 0) ? 1 : 0;
}

void Raster::Unlock()
{
    // The CPU's writes reach the backend's copy at the next bind.
    ++muVersion;
}

void Raster::SetupAsFramebuffer(void* pixels, uint32_t width, uint32_t height)
{
    Free();
    mpLevels = static_cast<SLevel*>(Memory::Malloc(sizeof(SLevel), mpToken, Memory::ObjectAlignment<SLevel>()));
    muLevelCount = mpLevels ? 1 : 0;
    if (mpLevels)
        mpLevels[0] = {static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, width * 4};
    meFormat = ColorFormat::kR8G8B8A8;
    // Assigning the flags outright leaves the ownership bit clear, so Free will not release the
    // caller's pixels.
    muFlags = kFlagFrameBuffer;
    muBitsPerPixel = 16;
    mpPixels = static_cast<uint8_t*>(pixels);
}

void Raster::SetupAsZBuffer(uint32_t width, uint32_t height)
{
    // No pixels are given, so GetPixels returns null; 24 bits have no tile size either, so
    // GetOffset gives zeros.
    SetupAsFramebuffer(nullptr, width, height);
    meFormat = ColorFormat::kX8R8G8B8;
    muBitsPerPixel = 24;
}

void Raster::SetupTexObj(Gx::TexObj* texture, Gx::TlutObj* tlut, TextureWrap wrapS, TextureWrap wrapT,
                         uint32_t paletteSlot) const
{
    if (!texture || muLevelCount == 0)
        return;
    const bool mip = muLevelCount != 1;
    auto wrap = [](TextureWrap w) {
        return w == kTextureWrapClamp ? Gx::kClamp : w == kTextureWrapMirror ? Gx::kMirror : Gx::kRepeat;
    };
    // Serial and version are saved before the Init calls set the object up anew; an object without
    // a serial counts from 0 and ends at version 1.
    const uint32_t version = texture->muSerial ? texture->muVersion : 0;
    const uint32_t serial = texture->muSerial;
    const auto width = static_cast<uint16_t>(mpLevels[0].muWidth);
    const auto height = static_cast<uint16_t>(mpLevels[0].muHeight);
    const auto format = static_cast<Gx::ETexFmt>(muHwFormat);
    if (!IsPaletteFormat())
    {
        Gx::InitTexObj(*texture, mpPixels, width, height, format, wrap(wrapS), wrap(wrapT), mip, muTotalSize);
    }
    else
    {
        if (tlut && mpColorMap)
        {
            Gx::InitTlutObj(*tlut, mpColorMap->GetEntries(),
                            static_cast<Gx::ETlutFmt>(ColorFormatInfo::GetColorFormat(mpColorMap->GetFormat())),
                            static_cast<uint16_t>(mpColorMap->GetNumEntries()));
            Gx::LoadTlut(*tlut, paletteSlot);
        }
        Gx::InitTexObjCI(*texture, mpPixels, width, height, format, wrap(wrapS), wrap(wrapT), mip, paletteSlot,
                         muTotalSize);
    }
    // The backend knows the object by its serial: keep it, and let the raster's edits count.
    if (serial)
        texture->muSerial = serial;
    texture->muVersion = version + 1;
    if (mip)
    {
        Gx::InitTexObjMinLOD(*texture, 0.0f);
        Gx::InitTexObjMaxLOD(*texture, static_cast<float>(muLevelCount - 1));
    }
}

void Raster::GenerateI8HashName(char* out, const char* name)
{
    // The name "a" gives 5381 * 33 + 97 = 177670, so I8_177670; a null name hashes like an empty
    // one, to 5381. The signed char cast makes bytes from 0x80 up hash alike whether plain char is
    // signed or not.
    uint32_t h = 5381;
    for (const char* c = name ? name : ""; *c; ++c)
        h = h * 33 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
    std::snprintf(out, kNameSize, "I8_%u", h);
}

} // namespace Qorv
