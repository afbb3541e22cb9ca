/*
 * Reads a length-prefixed image into a reference-counted resource and frees both. ReadNew takes an
 * object straight from operator new, fills it through ReadImage and turns either failure into null
 * and a failure status. The last RemoveRef runs the destructor, which frees the image.
 */
#include "engine/gfx/device/GfxBlobResource.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/io/SerialText.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Status.h"

namespace Qorv {

namespace {

Memory::Token* GfxToken()
{
    static Memory::Token token(Memory::kScope, "GfxResource", Memory::kCategoryGraphics, 0);
    return &token;
}

} // namespace

GfxBlobResource::~GfxBlobResource()
{
    Memory::Free(mpImage);
}

void* GfxBlobResource::operator new(size_t size) noexcept
{
    // As operator new is noexcept, a null here makes the new expression skip the constructor and
    // yield null, which ReadNew accepts.
    return Memory::Malloc(size, GfxToken(), 16);
}

void GfxBlobResource::operator delete(void* block)
{
    Memory::Free(block);
}

bool GfxBlobResource::ReadImage(SerialData& data)
{
    uint32_t size = 0;
    if (!data.ReadU32(size))
        return false;
    uint8_t* image = static_cast<uint8_t*>(SerialText::ReadTerminated(data, size, 1, GfxToken()));
    if (!image)
        return false;
    // The old image is freed only once the new one is complete, so a failed read keeps the earlier
    // image and size.
    Memory::Free(mpImage);
    mpImage = image;
    muSize = size;
    return true;
}

GfxBlobResource* GfxBlobResource::ReadNew(GfxBlobResource* fresh, SerialData& data, Status* status)
{
    if (fresh && !fresh->ReadImage(data))
    {
        delete fresh;
        fresh = nullptr;
    }
    Status(fresh ? Status::kSuccess : Status::kFailure, 0).CopyTo(status);
    return fresh;
}

void GfxBlobResource::RemoveRef()
{
    if (--miRefs <= 0)
        delete this;
}

} // namespace Qorv
