/*
 * Keeps one shared dynamic vertex buffer with its sprite vertex format and hands out runs of
 * vertices from a cursor. A caller claims a run, writes through the returned pointer while the
 * buffer stays locked, releases it and then draws from the first index it was given. FrameSync
 * sets the cursor back to zero, and the lock mode decides whether the next lock rotates or
 * appends.
 */
#include "engine/effects/SfxVertexBuffer.h"

#include <new>

#include "engine/core/memory/Memory.h"

namespace Qorv {

SfxVertexBuffer* SfxVertexBuffer::spInstance = nullptr;
VertexFormat* SfxVertexBuffer::spSpriteFormat = nullptr;

namespace {

Memory::Token sSfxVertexBufferToken(Memory::kScope, "SfxVertexBuffer", Memory::kCategoryNone, 0);

} // namespace

bool SfxVertexBuffer::Init()
{
    if (spInstance)
        return true;
    // The format outlives a failed block allocation below, so a later Init reuses it instead of
    // building another.
    if (!spSpriteFormat)
    {
        VertexFormat* format = VertexFormat::Create();
        if (!format)
            return false;
        // Three floats, four colour bytes and two floats make 12 + 4 + 8 = 24 bytes in the field
        // order of SfxVertex, so the two must change together.
        format->ConfigAttr(VERTEX_ATTR_POS, VERTEX_DATA_FLOAT, 3, VERTEX_ACCESS_INDEX16, false);
        format->ConfigAttr(VERTEX_ATTR_COLOR, VERTEX_DATA_RGBA8, 1, VERTEX_ACCESS_INDEX16, false);
        format->ConfigAttr(VERTEX_ATTR_TEXCOORD, VERTEX_DATA_FLOAT, 2, VERTEX_ACCESS_INDEX16, false);
        spSpriteFormat = VertexFormatManager::Share(format);
        if (!spSpriteFormat)
            return false;
        if (!spSpriteFormat->IsResolved())
            spSpriteFormat->Resolve(nullptr);
    }
    void* block = Memory::Malloc(sizeof(SfxVertexBuffer), &sSfxVertexBufferToken, 16);
    if (!block)
        return false;
    spInstance = new (block) SfxVertexBuffer();
    if (!spInstance->Allocate(kSharedVertices, nullptr))
    {
        Shutdown();
        return false;
    }
    return true;
}

void SfxVertexBuffer::Shutdown()
{
    if (spInstance)
    {
        spInstance->Free();
        spInstance->~SfxVertexBuffer();
        Memory::Free(spInstance);
        spInstance = nullptr;
    }
    if (spSpriteFormat)
    {
        spSpriteFormat->RemoveRef();
        spSpriteFormat = nullptr;
    }
}

bool SfxVertexBuffer::Allocate(unsigned count, VertexFormat* format)
{
    // An existing buffer counts as success whatever its size or format; Free has to come first to
    // change either.
    if (mpBuffer)
        return true;
    if (!format)
        format = spSpriteFormat;
    if (!format)
        return false;
    mpBuffer = VertexBuffer::Create(VertexBuffer::kDynamic);
    if (!mpBuffer)
        return false;
    if (!mpBuffer->Allocate(static_cast<int>(count), format, 0))
    {
        mpBuffer->RemoveRef();
        mpBuffer = nullptr;
        return false;
    }
    muCapacity = count;
    muUsed = 0;
    muLockMode = kLockRotate;
    return true;
}

void SfxVertexBuffer::Free()
{
    if (mpBuffer)
        mpBuffer->RemoveRef();
    mpBuffer = nullptr;
    muCapacity = muUsed = muLockMode = 0;
}

void SfxVertexBuffer::FrameSync()
{
    muLockMode = kLockRotate;
    muUsed = 0;
}

bool SfxVertexBuffer::ClaimVertices(unsigned count, unsigned& first, void*& pointer)
{
    if (!mpBuffer)
        return false;
    mpBuffer->Lock(0, static_cast<int>(muCapacity), muLockMode == kLockRotate ? DynamicVertexBuffer::kLockRotate : 0u);
    muLockMode = kLockAppend;
    // The sum is taken in 64 bits so that a huge count cannot wrap past the test. With 590 of 600
    // used, a claim of 12 fails and leaves the cursor at 590, while 10 still fits. A failed claim
    // is unlocked here, so its caller must not call Release.
    if (uint64_t(muUsed) + count > muCapacity || !mpBuffer->GetVertices())
    {
        mpBuffer->Unlock();
        return false;
    }
    first = muUsed;
    pointer = mpBuffer->GetVertices() + size_t(muUsed) * mpBuffer->GetStride();
    muUsed += count;
    return true;
}

bool SfxVertexBuffer::ClaimVertices(unsigned count, SfxVertexLocker* locker)
{
    unsigned first = 0;
    void* pointer = nullptr;
    if (!locker || !ClaimVertices(count, first, pointer))
        return false;
    locker->muFirst = first;
    locker->mpVertices = pointer;
    return true;
}

void SfxVertexBuffer::Release()
{
    if (mpBuffer)
        mpBuffer->Unlock();
}

void SfxVertexBuffer::Draw(PrimitiveType type, unsigned first, unsigned count)
{
    if (mpBuffer)
        mpBuffer->RenderPrimitive(type, static_cast<int>(first), static_cast<int>(count));
}

} // namespace Qorv
