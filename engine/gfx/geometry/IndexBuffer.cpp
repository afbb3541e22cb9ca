/*
 * Stores vertex indices as bytes or 16-bit words and gives them back as vertex numbers. Type and
 * count are set first, by Read, Clone or the caller, and Allocate sizes the storage from them. An
 * external buffer keeps its count but gets no storage, so its data pointer stays null.
 */
#include "engine/gfx/geometry/IndexBuffer.h"
#include "platform/Log.h"

#include <cstring>

namespace Qorv {

GrowableArraySegmented<IndexBuffer*> IndexBuffer::LoadingManager;

IndexBuffer* IndexBuffer::Create()
{
    return new IndexBuffer();
}

IndexBuffer::~IndexBuffer()
{
    Free();
}

void IndexBuffer::RemoveRef()
{
    if (--miRefCount <= 0)
        delete this;
}

bool IndexBuffer::Allocate()
{
    Free();
    // Success without storage: callers must check GetIndices before GetIndex, which reads through
    // the pointer unchecked.
    if (muFlags & kFlagExternal)
        return true;
    // The product is taken in 64 bits so that a huge count fails instead of wrapping to a small
    // allocation.
    const uint64_t bytes = uint64_t(muCount) * GetStride();
    if (bytes > 0xFFFFFFFFu)
        return false;
    mpData =
        static_cast<uint8_t*>(Memory::Malloc(bytes ? static_cast<unsigned long>(bytes) : 1, &GfxOsMemTokenDefault, 16));
    if (!mpData)
        return false;
    muFlags |= kFlagAllocated;
    return true;
}

void IndexBuffer::Free()
{
    // Freed at once, unlike vertex storage: a draw copies the indices into the command stream, so
    // the hardware does not read this memory.
    Memory::Free(mpData);
    mpData = nullptr;
    muFlags &= ~kFlagAllocated;
}

void IndexBuffer::SetExternal(bool external)
{
    muFlags = external ? (muFlags | kFlagExternal) : (muFlags & ~kFlagExternal);
}

uint32_t IndexBuffer::GetIndex(uint32_t i) const
{
    if (Is8Bit())
        return mpData[i];
    uint16_t value;
    std::memcpy(&value, mpData + 2 * i, 2);
    return value;
}

bool IndexBuffer::Read(SerialData* stream, Status*)
{
    uint32_t count = 0, size = 0, external = 0;
    if (!stream->ReadU32(count) || !stream->ReadU32(size) || !stream->ReadU32(external))
        return false;
    muCount = count;
    // The type must be set before Allocate, which takes the stride from it.
    meType = size == kRecordSize16 ? VERTEX_DATA_U16 : VERTEX_DATA_U8;
    SetExternal(external != 0);
    if (!Allocate())
    {
        Log::Error("Gfx", "no storage for %u indices", count);
        return false;
    }
    if (external || count == 0)
        return true;
    Lock();
    const bool read = stream->ReadElements(mpData, GetStride(), count);
    Unlock();
    if (!read)
    {
        Log::Error("Gfx", "index buffer record ends before its %u indices", count);
        // The partly filled storage is dropped, so later draws see no indices.
        Free();
    }
    return read;
}

IndexBuffer* IndexBuffer::Clone(const IndexBuffer* source)
{
    if (!source || !source->mpData)
        return nullptr;
    IndexBuffer* copy = Create();
    if (!copy)
        return nullptr;
    copy->meType = source->meType;
    copy->muCount = source->muCount;
    if (!copy->Allocate())
    {
        copy->RemoveRef();
        return nullptr;
    }
    std::memcpy(copy->mpData, source->mpData, size_t(source->muCount) * source->GetStride());
    return copy;
}

} // namespace Qorv
