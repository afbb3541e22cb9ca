/*
 * Builds, loads, copies and draws reference-counted meshes. A mesh begins with one reference from
 * Create, is filled by Read or by the Allocate and Set methods, and destroys itself when RemoveRef
 * drops the last reference. Read takes the common record, then hands the same stream to
 * PlatformRead, which relies on the bone count and the vertex buffer being set by then. Render
 * chooses between this frame's skinning output, the display list and the plain batches, in that
 * order.
 */
#include "engine/gfx/render/Mesh.h"

#include "engine/core/math/MatrixMath.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/render/SkinData.h"
#include "platform/Log.h"

#include <cstring>
#include <new>

namespace Qorv {

// MeshInstance::Read looks meshes up here by a one-based reference, so reference 3 is entry 2.
GrowableArraySegmented<Mesh*> Mesh::LoadingManager;
// One palette serves all meshes. MeshInstance::SetupSkinningMatrices overwrites it, so the
// skinning of one mesh must be finished before the next pose is written.
Matrix4 Mesh::sgBoneMatrixArray[Mesh::kMaxBones];

Mesh::Mesh() : mLocal(Matrix4::IDENTITY)
{}

// Skin data and buffers may have other holders, so they only lose a reference; the arrays and the
// box belong to this mesh and are freed. mpSkinResults is borrowed memory and is left alone.
Mesh::~Mesh()
{
    if (mpSkinData)
        mpSkinData->RemoveRef();
    mDisplayList.Clear();
    if (mpVertexBuffer)
        mpVertexBuffer->RemoveRef();
    if (mpIndexBuffer)
        mpIndexBuffer->RemoveRef();
    _freeArrays();
    Memory::Free(mpBox);
}

// Pointers and counts are reset together so that no count outlives its array.
void Mesh::_freeArrays()
{
    Memory::Free(mpBatches);
    Memory::Free(mpBoneMatrices);
    Memory::Free(mpBoneIndices);
    mpBatches = nullptr;
    mpBoneMatrices = nullptr;
    mpBoneIndices = nullptr;
    muBatchCount = muBoneCount = 0;
}

// The object is constructed in place in a block from Memory. That is why RemoveRef pairs an
// explicit destructor call with Memory::Free; delete would not match.
Mesh* Mesh::Create()
{
    void* block = Memory::Malloc(sizeof(Mesh), &GfxOsMemTokenDefault, 16);
    return block ? new (block) Mesh() : nullptr;
}

void Mesh::RemoveRef()
{
    if (--muRefCount != 0)
        return;
    this->~Mesh();
    Memory::Free(this);
}

// The old batches go first, so a failure leaves the mesh with none instead of the old ones. A
// count of 0 is a valid way to clear them. New batches are zeroed, so one that is not filled in
// has a count of 0.
bool Mesh::AllocateBatches(uint32_t count)
{
    Memory::Free(mpBatches);
    mpBatches = nullptr;
    muBatchCount = 0;
    if (count == 0)
        return true;
    // muBatchCount has 16 bits: 65536 batches would be stored as 0.
    if (count > 0xFFFF)
        return false;
    mpBatches = static_cast<Batch*>(Memory::Malloc(sizeof(Batch) * count, &GfxOsMemTokenDefault, 16));
    if (!mpBatches)
        return false;
    std::memset(mpBatches, 0, sizeof(Batch) * count);
    muBatchCount = static_cast<uint16_t>(count);
    return true;
}

// The new buffer gains its reference before the old one loses its own. When both are the same
// buffer and this mesh is its sole holder, the reverse order would destroy it. Null detaches the
// buffer.
void Mesh::SetVertexBuffer(VertexBuffer* buffer)
{
    if (buffer)
        buffer->AddRef();
    if (mpVertexBuffer)
        mpVertexBuffer->RemoveRef();
    mpVertexBuffer = buffer;
}

void Mesh::SetIndexBuffer(IndexBuffer* buffer)
{
    if (buffer)
        buffer->AddRef();
    if (mpIndexBuffer)
        mpIndexBuffer->RemoveRef();
    mpIndexBuffer = buffer;
}

// Matrix i and index i describe the same bone, so the two arrays are made together or not at all.
// The count is stored last, once both exist.
bool Mesh::AllocateBoneMatrices(uint32_t count)
{
    Memory::Free(mpBoneMatrices);
    Memory::Free(mpBoneIndices);
    mpBoneMatrices = nullptr;
    mpBoneIndices = nullptr;
    muBoneCount = 0;
    if (count == 0)
        return true;
    if (count > kMaxBones)
    {
        Log::Error("Gfx", "mesh with %u bones (the palette holds %u)", count, kMaxBones);
        return false;
    }
    mpBoneMatrices = static_cast<Matrix4*>(Memory::Malloc(sizeof(Matrix4) * count, &GfxOsMemTokenDefault, 16));
    mpBoneIndices = static_cast<uint32_t*>(Memory::Malloc(sizeof(uint32_t) * count, &GfxOsMemTokenDefault, 16));
    if (!mpBoneMatrices || !mpBoneIndices)
    {
        Memory::Free(mpBoneMatrices);
        Memory::Free(mpBoneIndices);
        mpBoneMatrices = nullptr;
        mpBoneIndices = nullptr;
        return false;
    }
    muBoneCount = static_cast<uint16_t>(count);
    return true;
}

uint32_t Mesh::GetNumSkinVerts() const
{
    return mpSkinData ? mpSkinData->GetVertexCount() : 0;
}

bool Mesh::HasSkinNormals() const
{
    return mpSkinData && mpSkinData->HasNormals();
}

uint32_t Mesh::GetSkinResultStride() const
{
    return mpSkinData ? mpSkinData->GetOutputStride() : 0;
}

uint32_t Mesh::GetSkinOutputBytes() const
{
    return mpSkinData ? mpSkinData->GetOutputStride() * mpSkinData->GetVertexCount() : 0;
}

Mesh* Mesh::Clone(Mesh* source)
{
    if (!source)
        return nullptr;
    Mesh* mesh = Create();
    if (!mesh)
        return nullptr;
    mesh->muFlags = source->muFlags;
    if (!mesh->AllocateBatches(source->muBatchCount) || !mesh->AllocateBoneMatrices(source->muBoneCount))
    {
        // This drops the only reference, so the destructor frees whichever array had been made.
        mesh->RemoveRef();
        return nullptr;
    }
    if (source->muBatchCount > 0)
        std::memcpy(mesh->mpBatches, source->mpBatches, sizeof(Batch) * source->muBatchCount);
    if (source->muBoneCount > 0)
    {
        std::memcpy(mesh->mpBoneMatrices, source->mpBoneMatrices, sizeof(Matrix4) * source->muBoneCount);
        std::memcpy(mesh->mpBoneIndices, source->mpBoneIndices, sizeof(uint32_t) * source->muBoneCount);
    }
    if (source->mpVertexBuffer)
    {
        VertexBuffer* copy = VertexBuffer::Clone(source->mpVertexBuffer);
        mesh->SetVertexBuffer(copy);
        // SetVertexBuffer took a reference of its own; giving up the local one leaves the mesh as
        // the holder. The index buffer below follows the same pattern.
        if (copy)
            copy->RemoveRef();
    }
    if (source->mpIndexBuffer)
    {
        IndexBuffer* copy = IndexBuffer::Clone(source->mpIndexBuffer);
        mesh->SetIndexBuffer(copy);
        if (copy)
            copy->RemoveRef();
    }
    if (source->mpSkinData)
    {
        source->mpSkinData->AddRef();
        // Assigned directly because a mesh fresh from Create has no earlier skin data to release.
        mesh->mpSkinData = source->mpSkinData;
    }
    return mesh;
}

namespace {

// Stops at the first short read; the elements before it have been overwritten by then.
bool ReadMatrix(SerialData* stream, Matrix4& m)
{
    for (float& value : m.m)
        if (!stream->ReadF32(value))
            return false;
    return true;
}

} // namespace

// Fields are consumed in file order, so moving one read shifts the meaning of those after it. On
// false the mesh may be partly filled, and the caller still has to release it.
bool Mesh::Read(SerialData* stream, Status* status)
{
    uint32_t vertexRef = 0, indexRef = 0, batchCount = 0;
    if (!stream->ReadU32(muFlags) || !stream->ReadU32(vertexRef) || !stream->ReadU32(indexRef) ||
        !stream->ReadU32(batchCount))
        return false;
    const uint32_t vertexBuffers = static_cast<uint32_t>(VertexBuffer::LoadingManager.GetCount());
    const uint32_t indexBuffers = static_cast<uint32_t>(IndexBuffer::LoadingManager.GetCount());
    // References are one-based and 0 means none. With 4 vertex buffers loaded, 4 is accepted and
    // selects entry 3, while 5 is refused.
    if (vertexRef > vertexBuffers || indexRef > indexBuffers)
    {
        Log::Error("Gfx", "mesh names vertex buffer %u of %u and index buffer %u of %u", vertexRef, vertexBuffers,
                   indexRef, indexBuffers);
        return false;
    }
    SetVertexBuffer(vertexRef ? VertexBuffer::LoadingManager[int32_t(vertexRef - 1)] : nullptr);
    SetIndexBuffer(indexRef ? IndexBuffer::LoadingManager[int32_t(indexRef - 1)] : nullptr);
    // AllocateBatches refuses this count too, but without a log entry.
    if (batchCount > 0xFFFF)
    {
        Log::Error("Gfx", "mesh with %u batches", batchCount);
        return false;
    }
    if (!AllocateBatches(batchCount))
        return false;
    for (uint32_t i = 0; i < batchCount; ++i)
        if (!stream->ReadU32(mpBatches[i].muPrimitiveType) || !stream->ReadU32(mpBatches[i].muFirst) ||
            !stream->ReadU32(mpBatches[i].muCount))
            return false;

    uint32_t boneCount = 0;
    if (!stream->ReadU32(boneCount) || !AllocateBoneMatrices(boneCount))
        return false;
    // The matrices of all bones come first, then all their indices; the two are not interleaved.
    for (uint32_t i = 0; i < boneCount; ++i)
        if (!ReadMatrix(stream, mpBoneMatrices[i]))
            return false;
    for (uint32_t i = 0; i < boneCount; ++i)
        if (!stream->ReadU32(mpBoneIndices[i]))
            return false;

    uint32_t boxFlag = 0;
    if (!stream->ReadU8(muSpare) || !ReadMatrix(stream, mLocal) || !stream->ReadU8(muTexCoordTransform))
        return false;
    for (float& value : mafTexCoord)
        if (!stream->ReadF32(value))
            return false;
    if (!stream->ReadF32(mfLongestEdge) || !stream->ReadF32(mfSecond) || !stream->ReadU32(boxFlag))
        return false;
    // Six floats follow only when the flag is exactly 1. Any other value reads nothing more and
    // leaves mpBox as it was.
    if (boxFlag == 1)
    {
        // Read into a local first, so a short record or a failed allocation keeps the box the mesh
        // had.
        AxisAlignedBox box;
        if (!stream->ReadF32(box.mMin.x) || !stream->ReadF32(box.mMin.y) || !stream->ReadF32(box.mMin.z) ||
            !stream->ReadF32(box.mMax.x) || !stream->ReadF32(box.mMax.y) || !stream->ReadF32(box.mMax.z))
            return false;
        void* block = Memory::Malloc(sizeof(AxisAlignedBox), &GfxOsMemTokenDefault, 16);
        if (!block)
            return false;
        Memory::Free(mpBox);
        mpBox = new (block) AxisAlignedBox(box);
    }
    return PlatformRead(stream, status);
}

bool Mesh::PlatformRead(SerialData* stream, Status*)
{
    // The stream holds a skin part only for a mesh with bones, so the bone count decides where the
    // display list size is expected.
    if (muBoneCount > 0)
    {
        uint32_t vertices = 0, weights = 0, normals = 0, pairs = 0;
        if (!stream->ReadU32(vertices) || !stream->ReadU32(weights) || !stream->ReadU32(normals) ||
            !stream->ReadU32(pairs))
            return false;
        WiiSkinData* skin = WiiSkinData::Create(vertices, weights, pairs, normals != 0);
        if (!skin)
            return false;
        if (mpSkinData)
            mpSkinData->RemoveRef();
        // The mesh takes ownership before the data is read and validated, so after a failure the
        // destructor still releases it.
        mpSkinData = skin;
        if (!skin->Read(stream) || !skin->Validate(muBoneCount))
            return false;
        // Two weights have a routine of their own only with normals: 2 with normals gives
        // kSkinWithNormalsTwoWeights, 2 without gives kSkinGeneral, and 3 with normals gives
        // kSkinWithNormals.
        if (skin->HasNormals())
            meSkinRoutine = weights == 1   ? kSkinWithNormalsOneWeight
                            : weights == 2 ? kSkinWithNormalsTwoWeights
                                           : kSkinWithNormals;
        else
            meSkinRoutine = weights == 1 ? kSkinOneWeight : kSkinGeneral;
    }

    uint32_t size = 0;
    if (!stream->ReadU32(size))
        return false;
    // The old list is dropped before the new one is read, so a failure leaves none. A size of 0 is
    // valid: a mesh without skin data then draws from its batches.
    muDisplayListSize = 0;
    mDisplayList.Clear();
    if (size == 0)
        return true;
    uint8_t* bytes = static_cast<uint8_t*>(Memory::Malloc(size, &GfxOsMemTokenDefault, DisplayList::kAlignment));
    if (!bytes)
        return false;
    bool parsed = stream->ReadBytes(bytes, size);
    if (parsed)
    {
        // The vertex format and vertex count go into the parse, so the vertex buffer has to be set
        // before this point.
        const VertexFormat* format = mpVertexBuffer ? mpVertexBuffer->GetVertexFormat() : nullptr;
        const uint32_t vertices = mpVertexBuffer ? mpVertexBuffer->GetNumVertices() : 0;
        parsed = mDisplayList.Parse(bytes, size, format, vertices);
    }
    // The draws keep what they need; the bytes are not kept.
    Memory::Free(bytes);
    if (parsed)
        muDisplayListSize = size;
    return parsed;
}

void Mesh::Render(bool textured)
{
    // The mesh's own transform applies only when the shader pass left the texture coordinate to
    // the mesh. With scale 2 and offset 0.5, s = 0.25 becomes 2 * 0.25 + 0.5 = 1.0.
    const bool uvTransform = muTexCoordTransform && textured;
    if (uvTransform)
    {
        // s' = scale s * s + offset s, t' = scale t * t + offset t.
        const float rows[2][4] = {{mafTexCoord[0], 0.0f, 0.0f, mafTexCoord[2]},
                                  {0.0f, mafTexCoord[1], 0.0f, mafTexCoord[3]}};
        Gx::LoadTexMtxImm(rows, 0);
        Gx::SetNumTexGens(1);
        Gx::SetTexCoordGen(0, 0);
    }
    // The presence of skin data decides here, not kFlagSkinned.
    if (mpSkinData)
    {
        // Positions and normals come from this frame's skinning output;
        // without it (a refused request) the mesh is not drawn.
        if (mpSkinResults && mpVertexBuffer && !mDisplayList.IsEmpty())
        {
            // Must come before the SetArray calls, which replace the position and normal arrays
            // with the skinned ones and keep the rest.
            mpVertexBuffer->SetupArrays();
            const auto stride = static_cast<uint8_t>(GetSkinResultStride());
            Gx::SetArray(Gx::kVaPos, mpSkinResults, stride);
            // Normals are interleaved with positions: they start three floats, or 12 bytes, into
            // each vertex and share its stride.
            if (mpSkinData->HasNormals())
                Gx::SetArray(Gx::kVaNrm, mpSkinResults + 3, stride);
            mDisplayList.Call();
        }
    }
    else if (!mDisplayList.IsEmpty())
    {
        if (mpVertexBuffer)
            mpVertexBuffer->SetupArrays();
        mDisplayList.Call();
    }
    else if (mpVertexBuffer)
    {
        if (mpIndexBuffer)
            mpVertexBuffer->RenderIndexedPrimitiveBatches(muBatchCount, mpBatches, mpIndexBuffer);
        else
            mpVertexBuffer->RenderPrimitiveBatches(muBatchCount, mpBatches);
    }
    // A coordinate the pass programmed (textured false) stays for the meshes
    // that share the pass.
    if (textured)
        Gx::SetTexCoordGen(0, Gx::kIdentityTexMtx);
}

} // namespace Qorv
