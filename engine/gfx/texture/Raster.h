#pragma once
// One texture image in the hardware's tiled layout: a name, a colour format,
// a chain of mip levels in one 32-byte aligned pixel block and, for palette
// formats, a palette. Reference counted; dictionaries, textures and palette
// users hold references (an I8 companion pointer holds none).
#include "engine/core/containers/ListNode.h"
#include "engine/gfx/device/ColorFormat.h"

#include <cstddef>
#include <cstdint>

namespace Qorv {

class ColorMap;
class SerialData;
namespace Memory {
class Token;
}
class Status;
namespace Gx {
struct TexObj;
struct TlutObj;
} // namespace Gx

// Wrap modes as stored: 0 repeat, 1 clamp, 2 mirror.
enum TextureWrap : uint32_t
{
    kTextureWrapRepeat = 0,
    kTextureWrapClamp = 1,
    kTextureWrapMirror = 2,
};

// False (outputs untouched) for bit counts other than 4, 8, 16 and 32.
bool GetWiiTileDimensions(uint32_t& tileWidth, uint32_t& tileHeight, uint32_t bitsPerPixel);

class Raster
{
public:
    enum MemoryPool : uint32_t
    {
        kPoolDefault = 0,
    };
    static constexpr uint32_t kFlagFrameBuffer = 0x01;
    static constexpr uint32_t kFlagOwnsPixels = 0x08;
    static constexpr uint32_t kFlagReserved = 0x10;
    static constexpr uint32_t kNameSize = 32;
    // The hardware samples nothing larger; records beyond it are damaged.
    static constexpr uint32_t kMaxSide = 1024;

    struct SLevel
    {
        uint16_t muWidth;
        uint16_t muHeight;
        uint32_t muOffset;
        uint32_t muPitch;
    };

    static void* operator new(size_t size) noexcept;
    static void* operator new(size_t size, Memory::Token* token) noexcept;
    static void operator delete(void* block);
    static void operator delete(void* block, Memory::Token* token);

    static Raster* Create(); // null when memory runs out
    // The raster, its level table and its pixels from the token's memory (the
    // graphics default token otherwise), for rasters that outlive a level.
    static Raster* Create(Memory::Token* token);
    void AddRef() { ++miRefCount; }
    void RemoveRef();
    int32_t GetRefCount() const { return miRefCount; }

    void SetName(const char* name); // at most 31 characters
    const char* GetName() const { return macName; }
    void SetColorMap(ColorMap* palette);
    ColorMap* GetColorMap() const { return mpColorMap; }

    void SharedInitialize(uint32_t width, uint32_t height, uint32_t levels, ColorFormat::Format format, uint32_t flags,
                          MemoryPool pool);
    // Builds the level table and the pixel block. False when the raster comes
    // out without a level (a side of 1 pixel, or 0 levels asked) or memory runs out.
    bool Allocate(uint32_t width, uint32_t height, uint32_t levels, ColorFormat::Format format, uint32_t flags,
                  MemoryPool pool);
    void Free();

    // One raster record. The palette index names ColorMap::LoadingManager's
    // palettes. False, with the failure in status, on a short stream or a
    // record no raster can come from (unknown or unsampled format, a side of
    // 1 pixel or beyond kMaxSide, a palette index beyond the palettes read).
    bool Read(SerialData* data, Status* status);

    uint32_t GetLevelCount() const { return muLevelCount; }
    uint32_t GetWidth(uint32_t level) const { return level < muLevelCount ? mpLevels[level].muWidth : 0; }
    uint32_t GetHeight(uint32_t level) const { return level < muLevelCount ? mpLevels[level].muHeight : 0; }
    uint32_t GetPitch(uint32_t level) const { return level < muLevelCount ? mpLevels[level].muPitch : 0; }
    uint8_t* GetPixels(uint32_t level = 0) const;
    uint32_t GetTotalSize() const { return muTotalSize; }
    ColorFormat::Format GetFormat() const { return meFormat; }
    uint32_t GetFlags() const { return muFlags; }
    MemoryPool GetMemoryPool() const { return mePool; }
    uint32_t GetHardwareFormat() const { return muHwFormat; }
    uint32_t GetBitsPerPixel() const { return muBitsPerPixel; }
    Raster* GetI8Companion() const { return mpI8Companion; }
    void SetI8Companion(Raster* companion) { mpI8Companion = companion; }
    // Bumped by every Unlock: the backend decodes the image again.
    uint32_t GetVersion() const { return muVersion; }

    void GetOffset(uint32_t level, uint32_t x, uint32_t y, uint32_t& offset, uint32_t& evenPixel) const;
    void Lock(uint32_t level) { muLockedLevel = level; }
    void Unlock();

    // Describes the display frame buffer (not owned) or the depth buffer.
    void SetupAsFramebuffer(void* pixels, uint32_t width, uint32_t height);
    void SetupAsZBuffer(uint32_t width, uint32_t height);

    // Fills the hardware objects; palette formats load their palette into paletteSlot.
    void SetupTexObj(Gx::TexObj* texture, Gx::TlutObj* tlut, TextureWrap wrapS, TextureWrap wrapT,
                     uint32_t paletteSlot) const;
    bool IsPaletteFormat() const;

    // "I8_%u" of the djb2 hash of name; out holds kNameSize characters.
    static void GenerateI8HashName(char* out, const char* name);

    ListNode& GetDictionaryLink() { return mLink; }

private:
    explicit Raster(Memory::Token* token);
    ~Raster();
    bool _setOneLevel(uint32_t width, uint32_t height, ColorFormat::Format format, uint32_t bits);

    char macName[kNameSize] = {};
    int32_t miRefCount = 1;
    uint32_t muLevelCount = 0;
    ColorFormat::Format meFormat = ColorFormat::kR8G8B8A8;
    ColorMap* mpColorMap = nullptr;
    MemoryPool mePool = kPoolDefault;
    uint32_t muFlags = 0;
    uint32_t muLockedLevel = 0;
    uint8_t* mpPixels = nullptr;
    ListNode mLink;
    SLevel* mpLevels = nullptr;
    uint32_t muTotalSize = 0;
    uint32_t muHwFormat = 0;
    uint16_t muBitsPerPixel = 0;
    uint32_t muVersion = 1;
    Raster* mpI8Companion = nullptr;
    Memory::Token* mpToken;
};

} // namespace Qorv
