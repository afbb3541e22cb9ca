/*
 * Holds vertices in a shared format and draws them by sending indices while the hardware fetches
 * the attributes from the storage. A buffer is filled by Read, by Clone, or by Allocate followed
 * by the setters between Lock and Unlock. Each draw stamps the storage with the current frame,
 * binds the format, points the arrays at the data and then opens the primitive. That stamp is what
 * delays the release in Free and makes the dynamic kind switch to its other copy in Lock, so
 * storage must not be drawn without it.
 */
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/geometry/VertexPacker.h"
#include "platform/Log.h"

#include <cstring>

namespace Qorv {

GrowableArraySegmented<VertexBuffer*> VertexBuffer::LoadingManager;

// Indexed by PrimitiveType, so the entries must keep the order of that enum.
const Gx::EPrimitive gPrimitiveLookup[PRIMITIVE_COUNT] = {Gx::kPrimTriangles,   Gx::kPrimTriangleStrip,
                                                          Gx::kPrimTriangleFan, Gx::kPrimLines,
                                                          Gx::kPrimLineStrip,   Gx::kPrimPoints};

namespace {

constexpr uint32_t kMaxDrawCount = 0xFFFF;

} // namespace

VertexBuffer* VertexBuffer::Create(Type type)
{
    if (type == kDynamic)
        return new DynamicVertexBuffer();
    return new VertexBuffer();
}

VertexBuffer::~VertexBuffer()
{
    if (mpFormat)
        mpFormat->RemoveRef();
}

void VertexBuffer::RemoveRef()
{
    if (--miRefCount > 0)
        return;
    // Free has to run before the delete: it is virtual, and from the base destructor the call
    // would no longer reach DynamicVertexBuffer's version, which releases both copies.
    if (muFlags & kFlagAllocated)
        Free();
    delete this;
}

bool VertexBuffer::Allocate(int count, VertexFormat* format, MemoryPool pool)
{
    SetVertexFormat(format);
    muStride = format ? format->GetStride() : 0;
    muVertexCount = count > 0 ? static_cast<uint32_t>(count) : 0;
    muPool = pool;
    muFlags |= kFlagWritten;
    // The virtual overload, so a dynamic buffer gets both copies. It reads the stride and count,
    // which must be set by now.
    return Allocate();
}

bool VertexBuffer::Allocate()
{
    // Checked in 64 bits: 0x10000000 vertices of 32 bytes would wrap to 0 in 32 bits and pass as
    // an empty buffer.
    const uint64_t bytes = uint64_t(muStride) * muVertexCount;
    if (bytes > 0xFFFFFFFFu)
        return false;
    mpResource = WiiDmaResourceManager::AllocDmaResource(static_cast<uint32_t>(bytes));
    if (!mpResource)
    {
        Log::Error("Gfx", "no storage for %u vertices of %u bytes", muVertexCount, muStride);
        mpVertexData = nullptr;
        return false;
    }
    mpVertexData = mpResource->GetData();
    muFlags |= kFlagAllocated;
    return true;
}

void VertexBuffer::Free()
{
    // Only queued here, because an earlier frame may still be reading it.
    WiiDmaResourceManager::DeleteDmaResource(mpResource);
    mpResource = nullptr;
    mpVertexData = nullptr;
    if (mpFormat)
        mpFormat->RemoveRef();
    // Without a format the draw calls return early, so a freed buffer draws nothing.
    mpFormat = nullptr;
    muFlags &= ~kFlagAllocated;
}

void VertexBuffer::Lock(int, int, uint32_t)
{}

// The data cache flush has no counterpart here: the backend reads engine
// memory when the draw runs.
void VertexBuffer::Unlock()
{}

void VertexBuffer::SetVertexFormat(VertexFormat* format)
{
    if (format == mpFormat)
        return;
    if (format)
        format->AddRef();
    if (mpFormat)
        mpFormat->RemoveRef();
    mpFormat = format;
}

void VertexBuffer::SetPosition(uint32_t index, const Vector3& position)
{
    const float values[3] = {position.x, position.y, position.z};
    // With a stride of 20 and an offset of 12, vertex 3 is written at byte 72. The index must be
    // below the vertex count and the format must contain the attribute; the other setters need the
    // same.
    packer.PackFloat(mpVertexData + index * muStride + mpFormat->GetConfig(VERTEX_ATTR_POS).muOffset, VERTEX_ATTR_POS,
                     mpFormat, values, 3);
}

void VertexBuffer::SetUV(uint32_t index, const Vector2& uv)
{
    const float values[2] = {uv.x, uv.y};
    packer.PackFloat(mpVertexData + index * muStride + mpFormat->GetConfig(VERTEX_ATTR_TEXCOORD).muOffset,
                     VERTEX_ATTR_TEXCOORD, mpFormat, values, 2);
}

void VertexBuffer::SetColor(uint32_t index, const Color& color)
{
    // Red ends up in the top byte: 0x11, 0x22, 0x33, 0x44 become 0x11223344.
    const uint32_t word = (uint32_t(color.r) << 24) | (uint32_t(color.g) << 16) | (uint32_t(color.b) << 8) | color.a;
    packer.PackColor(mpVertexData + index * muStride + mpFormat->GetConfig(VERTEX_ATTR_COLOR).muOffset,
                     VERTEX_ATTR_COLOR, mpFormat, word);
}

void VertexBuffer::SetupArrays()
{
    if (!mpFormat)
        return;
    mpFormat->Bind(0);
    mpFormat->SetArrays(mpVertexData);
}

void VertexBuffer::beginDraw()
{
    // The stamp keeps this storage from being freed or rewritten until the current frame has
    // finished.
    if (mpResource)
        mpResource->MarkUsed();
}

void VertexBuffer::streamIndex(uint32_t index, bool eightBit) const
{
    // Every present attribute gets the same index, in enum order. The width sent must agree with
    // the descriptor the draw selected.
    for (uint32_t attr = VERTEX_ATTR_POS; attr <= VERTEX_ATTR_TEXCOORD; ++attr)
    {
        if (!mpFormat->IsPresent(static_cast<VertexAttr>(attr)))
            continue;
        if (eightBit)
            Gx::Index8(static_cast<uint8_t>(index));
        else
            Gx::Index16(static_cast<uint16_t>(index));
    }
}

void VertexBuffer::RenderPrimitive(PrimitiveType type, int first, int count)
{
    // The sum is taken in 64 bits so that a large first plus count cannot wrap below the vertex
    // count.
    if (!mpFormat || type >= PRIMITIVE_COUNT || first < 0 || count <= 0 ||
        uint64_t(first) + uint32_t(count) > muVertexCount)
        return;
    // The count goes out as 16 bits, so a run of 70000 is cut to its first 65535 vertices.
    const auto draw = static_cast<uint16_t>(count > int(kMaxDrawCount) ? kMaxDrawCount : count);
    beginDraw();
    const int slot = mpFormat->Bind(-1);
    mpFormat->SetArrays(mpVertexData);
    Gx::Begin(gPrimitiveLookup[type], static_cast<uint32_t>(slot), draw);
    Gx::IndexRun(uint32_t(first), draw);
    Gx::End();
}

void VertexBuffer::RenderPrimitiveBatches(int count, const Batch* batches)
{
    for (int i = 0; i < count; ++i)
        RenderPrimitive(static_cast<PrimitiveType>(batches[i].muPrimitiveType), int(batches[i].muFirst),
                        int(batches[i].muCount));
}

void VertexBuffer::RenderIndexedPrimitive(PrimitiveType type, const IndexBuffer* indices, int first, int count)
{
    if (!mpFormat || !indices || !indices->GetIndices() || type >= PRIMITIVE_COUNT || first < 0 || count <= 0 ||
        uint64_t(first) + uint32_t(count) > indices->GetCount())
        return;
    const auto draw = static_cast<uint16_t>(count > int(kMaxDrawCount) ? kMaxDrawCount : count);
    // The backend reads each vertex from this buffer's storage: an index past
    // its end would read memory the buffer does not own.
    for (uint32_t i = 0; i < draw; ++i)
        if (indices->GetIndex(uint32_t(first) + i) >= muVertexCount)
        {
            Log::Error("Gfx", "index %u of a draw names vertex %u of %u; not drawn", uint32_t(first) + i,
                       indices->GetIndex(uint32_t(first) + i), muVertexCount);
            return;
        }
    beginDraw();
    const int slot = mpFormat->Bind(-1);
    mpFormat->SetArrays(mpVertexData);
    const bool eightBit = indices->Is8Bit();
    // The descriptor must be switched before Begin, since streamIndex will send one byte per
    // attribute instead of two.
    if (eightBit)
        mpFormat->UseIndex8Descriptor(slot);
    Gx::Begin(gPrimitiveLookup[type], static_cast<uint32_t>(slot), draw);
    for (uint32_t i = 0; i < draw; ++i)
        streamIndex(indices->GetIndex(uint32_t(first) + i), eightBit);
    Gx::End();
}

void VertexBuffer::RenderIndexedPrimitiveBatches(int count, const Batch* batches, const IndexBuffer* indices)
{
    for (int i = 0; i < count; ++i)
        RenderIndexedPrimitive(static_cast<PrimitiveType>(batches[i].muPrimitiveType), indices, int(batches[i].muFirst),
                               int(batches[i].muCount));
}

bool VertexBuffer::Read(SerialData* stream, Status*)
{
    // A record holds the attribute count, three words per attribute, a reserved word, the vertex
    // count and the external flag. Only a record with its own storage goes on with the pool and
    // the vertices.
    uint32_t attributes = 0;
    if (!stream->ReadU32(attributes))
        return false;
    // An entry's position in the record is its attribute number, so more entries than the enum has
    // would fall outside the format.
    if (attributes > kMaxRecordAttributes)
    {
        Log::Error("Gfx", "vertex buffer record with %u attributes (at most %u)", attributes, kMaxRecordAttributes);
        return false;
    }
    VertexFormat* format = VertexFormat::Create();
    if (!format)
        return false;
    for (uint32_t i = 0; i < attributes; ++i)
    {
        uint32_t type = 0, components = 0, present = 0;
        if (!stream->ReadU32(type) || !stream->ReadU32(components) || !stream->ReadU32(present))
        {
            format->RemoveRef();
            return false;
        }
        // An absent attribute still takes up its three words, but its type and component count are
        // not checked.
        if (!present)
            continue;
        if (type >= VERTEX_DATA_TYPE_COUNT || components == 0 || components > kMaxVertexDataPack)
        {
            Log::Error("Gfx", "vertex attribute %u of type %u with %u components", i, type, components);
            format->RemoveRef();
            return false;
        }
        format->ConfigAttr(static_cast<VertexAttr>(i), static_cast<VertexDataType>(type), components,
                           VERTEX_ACCESS_INDEX16, false);
    }
    VertexFormat* shared = VertexFormatManager::FindMatchingFormat(format);
    // The size is resolved only when no equal format is known yet, and this must happen before
    // Share.
    if (!shared)
        format->ResolveSize();
    shared = VertexFormatManager::Share(format);
    if (!shared)
        return false;

    uint32_t reserved = 0, count = 0, external = 0;
    if (!stream->ReadU32(reserved) || !stream->ReadU32(count) || !stream->ReadU32(external))
    {
        shared->RemoveRef();
        return false;
    }
    // SetVertexFormat takes the buffer's own reference, so the one that came from Share is given
    // back right after.
    SetVertexFormat(shared);
    shared->RemoveRef();
    muStride = mpFormat->GetStride();
    muVertexCount = count;
    if (external)
    {
        muFlags |= kFlagExternal;
        return true;
    }
    if (!stream->ReadU32(muPool) || !Allocate())
        return false;
    // The value 6 contains neither 0x01 nor 0x08, so a dynamic buffer neither rotates nor copies:
    // the data goes to the current copy only.
    Lock(0, int(count), 6);
    // Element by element, so the data lands in host order.
    bool read = true;
    // Vertices without attributes carry no bytes however many there are.
    for (uint32_t v = 0; v < count && read && muStride > 0; ++v)
    {
        uint8_t* out = mpVertexData + size_t(v) * muStride;
        for (uint32_t attr = 0; attr < VERTEX_ATTR_COUNT && read; ++attr)
        {
            const VertexAttrConfig& config = mpFormat->GetConfig(static_cast<VertexAttr>(attr));
            if (!config.muPresent)
                continue;
            const uint32_t size = VertexFormat::GetTypeSize(static_cast<VertexDataType>(config.muDataType));
            read = stream->ReadElements(out, size, config.muComponents);
            // Attributes follow each other without gaps in enum order: three components of 4 bytes
            // move the pointer on by 12.
            out += size * config.muComponents;
        }
    }
    muFlags |= kFlagWritten;
    Unlock();
    if (!read)
        Log::Error("Gfx", "vertex buffer record ends before its %u vertices", count);
    return read;
}

VertexBuffer* VertexBuffer::Clone(VertexBuffer* source)
{
    // External buffers have no vertex data and so cannot be cloned.
    if (!source || !source->mpVertexData)
        return nullptr;
    VertexBuffer* copy = Create(source->GetType());
    if (!copy)
        return nullptr;
    // The format is shared with the source, not copied; the clone holds its own reference to it.
    if (!copy->Allocate(int(source->muVertexCount), source->mpFormat, source->muPool))
    {
        copy->RemoveRef();
        return nullptr;
    }
    // The value 5 includes the rotate bit, but the new copies have not been drawn yet, so a
    // dynamic clone stays on its first one.
    copy->Lock(0, int(source->muVertexCount), 5);
    source->Lock(0, int(source->muVertexCount), 16);
    std::memcpy(copy->mpVertexData, source->mpVertexData, size_t(source->muStride) * source->muVertexCount);
    source->Unlock();
    copy->Unlock();
    return copy;
}

bool DynamicVertexBuffer::Allocate()
{
    if (!VertexBuffer::Allocate())
        return false;
    mapResources[0] = mpResource;
    // The base call has already rejected sizes above 32 bits, so this product cannot wrap.
    mapResources[1] = WiiDmaResourceManager::AllocDmaResource(muStride * muVertexCount);
    if (!mapResources[1])
    {
        // Half a pair is of no use: the first copy is queued for release and the format reference
        // dropped, which leaves the buffer undrawable.
        VertexBuffer::Free();
        mapResources[0] = nullptr;
        return false;
    }
    muCurrent = 0;
    return true;
}

// Both copies wait for the frames that drew them.
void DynamicVertexBuffer::Free()
{
    // The base class knows only mpResource, so the other copy is queued here and the current one
    // there: with muCurrent at 1, copy 0 goes first.
    WiiDmaResourceManager::DeleteDmaResource(mapResources[muCurrent ^ 1]);
    mpResource = mapResources[muCurrent];
    mapResources[0] = mapResources[1] = nullptr;
    muCurrent = 0;
    VertexBuffer::Free();
}

void DynamicVertexBuffer::Lock(int, int, uint32_t flags)
{
    muLockFlags = static_cast<uint8_t>(flags);
    if ((flags & kLockRotate) && mapResources[0] && mapResources[1])
    {
        GpuFrameClock& clock = WiiDmaResourceManager::GetFrameClock();
        // If copy 0 is busy and copy 1 idle, one flip ends the loop. If both are busy it waits and
        // tests again, so it ends only because WaitForGpu makes progress.
        while (mapResources[muCurrent]->IsInUse())
        {
            muCurrent ^= 1;
            // Both copies held: wait for the hardware before looking again.
            if (mapResources[muCurrent]->IsInUse())
                clock.WaitForGpu();
        }
        mpResource = mapResources[muCurrent];
    }
    if (mpResource)
        mpVertexData = mpResource->GetData();
}

void DynamicVertexBuffer::Unlock()
{
    // Copies the whole buffer whatever range was locked, so that after the next rotation a partial
    // update starts from the same contents.
    if ((muLockFlags & kLockCopyToOther) && mapResources[0] && mapResources[1])
        std::memcpy(mapResources[muCurrent ^ 1]->GetData(), mapResources[muCurrent]->GetData(),
                    size_t(muStride) * muVertexCount);
    // Cleared so that an Unlock without a new Lock does not copy again.
    muLockFlags = 0;
}

} // namespace Qorv
