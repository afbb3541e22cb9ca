#pragma once
// A palette: colour entries in the hardware's byte order that colour-index
// rasters look up. Reference counted; each raster that uses it holds one.
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/device/GfxFileUtil.h"

#include <cstddef>
#include <cstdint>

namespace Qorv {

class SerialData;
class Status;

class ColorMap
{
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    static ColorMap* Create(); // null when memory runs out
    void AddRef() { ++miRefCount; }
    void RemoveRef();
    int32_t GetRefCount() const { return miRefCount; }

    uint32_t GetNumEntries() const { return muCount; }
    ColorFormat::Format GetFormat() const { return meFormat; }
    const uint8_t* GetEntries() const { return mpEntries; }
    uint8_t* GetEntries() { return mpEntries; }
    uint32_t GetEntryBytes() const { return muEntryBytes; }
    // Entry count x bits per entry / 8, at least 1.
    static uint32_t EntryBytes(uint32_t count, ColorFormat::Format format);

    void SharedInitialize(uint32_t count, ColorFormat::Format format);
    bool Allocate(uint32_t count, ColorFormat::Format format);
    void Free();
    // One palette record. False, with the failure in status, on a short
    // stream, a format above the last or more entries than a 14-bit index reaches.
    bool Read(SerialData* data, Status* status);

    // The palettes of the texture dictionary being read, in file order.
    static GrowableArraySegmented<ColorMap*> LoadingManager;

    static constexpr uint32_t kMaxEntries = 16384;

private:
    ColorMap() = default;
    ~ColorMap() { Free(); }

    int32_t miRefCount = 1;
    uint32_t muCount = 0;
    ColorFormat::Format meFormat = ColorFormat::kR8G8B8A8;
    bool mbOwnsEntries = false;
    uint32_t muEntryBytes = 0;
    uint8_t* mpEntries = nullptr;
};

} // namespace Qorv
