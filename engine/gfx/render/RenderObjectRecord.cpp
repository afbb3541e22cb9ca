// The render-object record: counts, the transform and bounding hierarchies,
// then the resources in dependency order (buffers, textures, property
// animations, shader data, meshes) and last the mesh instances that tie them
// together. Every resource goes to its kind's per-file loading list as soon
// as it is created, so the list's release frees it whether or not the record
// reads to the end.
#include "engine/core/io/SerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/geometry/IndexBuffer.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/PropertyAnim.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/Transform.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/texture/Texture.h"
#include "platform/Log.h"

namespace Qorv {

namespace {

// A hierarchy cannot have more transforms than one file's transform list holds.
constexpr uint32_t kMaxTransforms = 256u * GfxFileUtil::kMaxSegments;

bool RecordFail(Status* status, const char* what, uint32_t value)
{
    Log::Error("RenderObject", "%s (%u)", what, value);
    Status(Status::kFailure, 0).CopyTo(status);
    return false;
}

// Creates count resources of one kind, lists each before reading it, and
// reads it; readOne gets the fresh object.
template <class T, class CreateFn, class ReadFn>
bool ReadListed(GrowableArraySegmented<T*>& list, uint32_t count, const char* kind, Status* status, CreateFn create,
                ReadFn readOne)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        T* object = create();
        if (!object)
            return RecordFail(status, kind, i);
        if (!list.PushBack(object))
        {
            object->RemoveRef();
            return RecordFail(status, kind, i);
        }
        if (!readOne(object))
            return RecordFail(status, kind, i);
    }
    return true;
}

} // namespace

// Every instance is owned by the object from the start, so a failure part way
// leaves nothing for the caller but the object to delete.
bool RenderObject::_readMeshInstances(uint32_t count, SerialData* stream, Status* status)
{
    // Every instance is made before the first is read, so a count the record
    // cannot hold is refused first rather than allocated.
    if (count > stream->BytesLeft() / MeshInstance::kMinRecordBytes)
    {
        Log::Error("RenderObject", "%u mesh instances cannot fit in the %u bytes left", count, stream->BytesLeft());
        Status(Status::kFailure, 0).CopyTo(status);
        return false;
    }
    if (!AllocateMeshes(count))
        return RecordFail(status, "no memory for mesh instances", count);
    for (uint32_t i = 0; i < count; ++i)
    {
        MeshInstance* instance = GetMeshInstance(i);
        if (!instance->Read(stream, status))
            return RecordFail(status, "mesh instance unreadable", i);
        if (instance->GetTransformIndex() >= GetHierarchy()->GetNumTransforms())
            return RecordFail(status, "mesh instance names a transform beyond the hierarchy",
                              instance->GetTransformIndex());
    }
    return true;
}

bool RenderObject::Read(SerialData* stream, Status* status)
{
    enum
    {
        kVertexBuffers,
        kIndexBuffers,
        kTextures,
        kPropertyAnims,
        kShaderData,
        kMeshes,
        kMeshInstances,
        kNumCounts
    };
    uint32_t counts[kNumCounts] = {};
    for (uint32_t& count : counts)
        if (!stream->ReadU32(count))
            return RecordFail(status, "render object counts cut short", 0);

    int32_t hierarchyRef = -1;
    if (!stream->ReadS32(hierarchyRef))
        return RecordFail(status, "transform hierarchy reference missing", 0);
    if (hierarchyRef != -1)
    {
        if (hierarchyRef < 0 || hierarchyRef >= TransformHierarchy::LoadingManager.GetCount())
            return RecordFail(status, "transform hierarchy beyond the file", static_cast<uint32_t>(hierarchyRef));
        SetHierarchy(TransformHierarchy::LoadingManager[hierarchyRef]);
    }
    else
    {
        uint32_t transforms = 0, tags = 0;
        if (!stream->ReadU32(transforms) || !stream->ReadU32(tags))
            return RecordFail(status, "transform hierarchy counts cut short", 0);
        if (transforms > kMaxTransforms || tags > kMaxTransforms)
            return RecordFail(status, "transform hierarchy too large", transforms);
        TransformHierarchy* hierarchy = TransformHierarchy::Create(transforms, tags);
        if (!hierarchy)
            return RecordFail(status, "no memory for the transform hierarchy", transforms);
        SetHierarchy(hierarchy);
        hierarchy->RemoveRef();
        // Listed before it is read, so a later record of the same file can
        // name it, and the list's release balances this reference.
        hierarchy->AddRef();
        if (!TransformHierarchy::LoadingManager.PushBack(hierarchy))
        {
            hierarchy->RemoveRef();
            return RecordFail(status, "too many transform hierarchies", 0);
        }
        if (!hierarchy->Read(stream, status))
            return RecordFail(status, "transform hierarchy unreadable", transforms);
    }
    if (BoundingHierarchy* bounds = GetBoundingHierarchy())
        bounds->SetTransformHierarchy(GetHierarchy());
    GetHierarchy()->UpdateMatrices();

    uint32_t hasBounds = 0;
    if (!stream->ReadU32(hasBounds))
        return RecordFail(status, "bounding hierarchy flag missing", 0);
    if (hasBounds != 0)
    {
        BoundingHierarchy* bounds = BoundingHierarchy::Create();
        if (!bounds)
            return RecordFail(status, "no memory for the bounding hierarchy", 0);
        SetBoundingHierarchy(bounds);
        bounds->RemoveRef();
        if (!bounds->Read(stream, status))
            return RecordFail(status, "bounding hierarchy unreadable", 0);
        bounds->SetTransformHierarchy(GetHierarchy());
        bounds->UpdateAll();
    }
    else
        SetBoundingHierarchy(nullptr);

    uint16_t vertices = 0;
    if (!ReadListed(
            VertexBuffer::LoadingManager, counts[kVertexBuffers], "vertex buffer", status,
            [] { return VertexBuffer::Create(VertexBuffer::kStatic); },
            [&](VertexBuffer* buffer) {
                if (!buffer->Read(stream, status))
                    return false;
                vertices = static_cast<uint16_t>(vertices + buffer->GetNumVertices());
                return true;
            }))
        return false;
    muVertexCount = vertices;
    if (!ReadListed(IndexBuffer::LoadingManager, counts[kIndexBuffers], "index buffer", status, IndexBuffer::Create,
                    [&](IndexBuffer* buffer) { return buffer->Read(stream, status); }))
        return false;
    if (!ReadListed(Texture::LoadingManager, counts[kTextures], "texture", status, Texture::Create,
                    [&](Texture* texture) { return texture->Read(stream, status); }))
        return false;
    if (!ReadListed(PropertyAnim::LoadingManager, counts[kPropertyAnims], "property animation", status,
                    PropertyAnim::Create, [&](PropertyAnim* anim) { return anim->Read(stream, status); }))
        return false;

    for (uint32_t i = 0; i < counts[kShaderData]; ++i)
    {
        uint32_t id = 0;
        if (!stream->ReadU32(id))
            return RecordFail(status, "shader id missing", i);
        ShaderData* data = ShaderFactory::CreateShaderData(id);
        if (!data)
            return RecordFail(status, "unknown shader id", id);
        if (!ShaderData::LoadingManager.PushBack(data))
        {
            data->RemoveRef();
            return RecordFail(status, "too many shader data", i);
        }
        if (!data->Read(stream, status))
            return RecordFail(status, "shader data unreadable", id);
        if (data->GetNumTextureSelections() > 1)
            SetStateBits(kStateSeveralSelections);
    }

    if (!stream->ReadU16(muUniqueShaderDataCount))
        return RecordFail(status, "unique shader data count missing", 0);

    if (!ReadListed(Mesh::LoadingManager, counts[kMeshes], "mesh", status, Mesh::Create,
                    [&](Mesh* mesh) { return mesh->Read(stream, status); }))
        return false;

    if (!_readMeshInstances(counts[kMeshInstances], stream, status))
        return false;
    Status(Status::kSuccess, 0).CopyTo(status);
    return true;
}

} // namespace Qorv
