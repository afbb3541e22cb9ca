/*
 * Keeps a palette in one heap block and loads it from a stream: Read checks the two header values,
 * Allocate replaces the block, and the entries are read straight into it. The destructor releases
 * the block through the same Free that Allocate starts with.
 */
#include "engine/gfx/texture/ColorMap.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "platform/Log.h"

namespace Qorv {

GrowableArraySegmented<ColorMap*> ColorMap::LoadingManager;

void* ColorMap::operator new(size_t size) noexcept
{
    // Because the operator is noexcept, a null return makes the new expression yield null without
    // running the constructor; Create passes that null on.
    return Memory::Malloc(size, &GfxOsMemTokenDefault, 16);
}

void ColorMap::operator delete(void* block)
{
    Memory::Free(block);
}

ColorMap* ColorMap::Create()
{
    return new ColorMap();
}

void ColorMap::RemoveRef()
{
    // The count starts at 1 for the creator; the object is gone after the last release.
    if (--miRefCount == 0)
        delete this;
}

uint32_t ColorMap::EntryBytes(uint32_t count, ColorFormat::Format format)
{
    const uint32_t bits = format < ColorFormat::kCount ? (suiFormatInfo[format] & kFormatBitsMask) : 0;
    // Multiplied in 64 bits, since a large count times its bits can overflow 32; 256 entries of 16
    // bits make 512 bytes.
    const uint64_t bytes = static_cast<uint64_t>(count) * bits / 8;
    return bytes ? static_cast<uint32_t>(bytes) : 1;
}

void ColorMap::SharedInitialize(uint32_t count, ColorFormat::Format format)
{
    muCount = count;
    meFormat = format;
}

bool ColorMap::Allocate(uint32_t count, ColorFormat::Format format)
{
    Free();
    SharedInitialize(count, format);
    muEntryBytes = EntryBytes(count, format);
    mpEntries = static_cast<uint8_t*>(Memory::Malloc(muEntryBytes, &GfxOsMemTokenDefault, 32));
    mbOwnsEntries = mpEntries != nullptr;
    return mbOwnsEntries;
}

void ColorMap::Free()
{
    if (mbOwnsEntries)
        Memory::Free(mpEntries);
    mpEntries = nullptr;
    mbOwnsEntries = false;
}

bool ColorMap::Read(SerialData* data, Status* status)
{
    uint32_t count = 0, format = 0;
    if (!data->ReadU32(count) || !data->ReadU32(format))
    {
        Status(Status::kFailure, SerialData::kDetailReadFailed).CopyTo(status);
        return false;
    }
    if (format >= ColorFormat::kCount || count > kMaxEntries)
    {
        Log::Error("Gfx", "palette of %u entries in format %u", count, format);
        Status(Status::kFailure, 0).CopyTo(status);
        return false;
    }
    if (!Allocate(count, static_cast<ColorFormat::Format>(format)))
    {
        Status(Status::kFailure, 0).CopyTo(status);
        return false;
    }
    // After a short read the block stays owned, and the destructor or the next Allocate frees it.
    if (!data->ReadBytes(mpEntries, muEntryBytes))
    {
        Status(Status::kFailure, SerialData::kDetailReadFailed).CopyTo(status);
        return false;
    }
    // On success status is left untouched, so go by the return value.
    return true;
}

} // namespace Qorv
