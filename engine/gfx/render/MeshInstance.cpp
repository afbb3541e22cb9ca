/*
 * Ties a mesh to its shader data, shader, volume and owner, and prepares it for drawing. Read
 * resolves a record's references against the loading lists, so those lists must be filled first.
 * For a skinned mesh, PrepareSkinningBuffer obtains the output block and SetupSkinningMatrices
 * poses the shared palette. TransformRenderSetup then loads the world matrix just before the draw
 * and passes the skinning output to the mesh.
 */
#include "engine/gfx/render/MeshInstance.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/DeferredSkinning.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/Transform.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "platform/Log.h"

#include <cstring>
#include <new>

namespace Qorv {

MeshInstance::SkinRequestFn MeshInstance::spSkinRequest = nullptr;

MeshInstance* MeshInstance::Create()
{
    void* block = Memory::Malloc(sizeof(MeshInstance), &GfxOsMemTokenDefault, 16);
    return block ? new (block) MeshInstance() : nullptr;
}

// The setters adjust the reference counts; the shader is a plain pointer with no count. Owner,
// flags, name, selected texture and skinning output of dst stay as they were.
void MeshInstance::Copy(MeshInstance* dst, MeshInstance* src)
{
    dst->SetMesh(src->mpMesh);
    dst->SetShaderData(src->mpShaderData);
    dst->mpShader = src->mpShader;
    dst->muTransformIndex = src->muTransformIndex;
    dst->SetBoundingVolume(src->mpVolume);
}

void MeshInstance::RemoveRef()
{
    if (--muRefCount != 0)
        return;
    // Cancelled first, while the instance and its mesh are still whole, because the request was
    // made with this instance's pointer.
    if (muFlags & kFlagSkinningRequested)
        WiiDeferredSkinningManager::CancelDeferredSkin(this);
    if (mpShaderData)
        mpShaderData->RemoveRef();
    if (mpVolume)
        mpVolume->RemoveRef();
    if (mpMesh)
        mpMesh->RemoveRef();
    Memory::Free(mpName);
    // The destructor is defaulted and releases nothing, so a new owned member needs its release
    // added above.
    this->~MeshInstance();
    Memory::Free(this);
}

// Referencing the new mesh before releasing the old one keeps it alive when both are the same. The
// volume and shader data setters use the same order.
void MeshInstance::SetMesh(Mesh* mesh)
{
    if (mesh)
        mesh->AddRef();
    if (mpMesh)
        mpMesh->RemoveRef();
    mpMesh = mesh;
}

void MeshInstance::SetBoundingVolume(BoundingVolume* volume)
{
    if (volume)
        volume->AddRef();
    if (mpVolume)
        mpVolume->RemoveRef();
    mpVolume = volume;
}

void MeshInstance::SetShaderData(ShaderData* data)
{
    if (data)
        data->AddRef();
    if (mpShaderData)
        mpShaderData->RemoveRef();
    mpShaderData = data;
}

// The index is checked against the current shader data, so call this after SetShaderData. Without
// shader data the selection is 0.
void MeshInstance::SelectTexture(unsigned short index)
{
    muSelectedTexture = mpShaderData && mpShaderData->GetTextureForSelection(index) ? index : 0;
}

// The old name is freed only after the copy, so a failed allocation keeps it and name may point
// into it. A length of 0 clears the name to null. The source needs no terminator: 4 characters
// take a 5-byte buffer.
bool MeshInstance::SetName(const char* name, uint32_t n)
{
    char* buffer = nullptr;
    if (n > 0)
    {
        buffer = static_cast<char*>(Memory::Malloc(n + 1, &GfxOsMemTokenDefault, 16));
        if (!buffer)
            return false;
        std::memcpy(buffer, name, n);
        buffer[n] = '\0';
    }
    Memory::Free(mpName);
    mpName = buffer;
    muNameLength = n;
    return true;
}

void MeshInstance::PrepareSkinningBuffer()
{
    if ((muFlags & kFlagSkinningRequested) || !mpMesh)
        return;
    // Three floats of position, plus three of normal if present: 100 vertices with normals ask for
    // 6 * 100 * 4 = 2400 bytes.
    const uint32_t floats = mpMesh->HasSkinNormals() ? 6u : 3u;
    const uint32_t bytes = floats * mpMesh->GetNumSkinVerts() * 4u;
    mpSkinResults =
        spSkinRequest ? spSkinRequest(this, bytes) : WiiDeferredSkinningManager::AddDeferredSkin(this, bytes);
}

// Entry i combines bone i's offset matrix with the composed matrix of the transform it follows.
// The owner's world matrix is left out because TransformRenderSetup loads it separately.
void MeshInstance::SetupSkinningMatrices()
{
    const TransformHierarchy* hierarchy = mpOwner ? mpOwner->GetHierarchy() : nullptr;
    if (!mpMesh || !hierarchy)
        return;
    const uint32_t bones = mpMesh->GetBoneCount() < Mesh::kMaxBones ? mpMesh->GetBoneCount() : Mesh::kMaxBones;
    for (uint32_t i = 0; i < bones; ++i)
    {
        const Transform* transform = hierarchy->GetTransform(mpMesh->GetBoneTransformIndices()[i]);
        if (transform)
            MatrixMult(Mesh::sgBoneMatrixArray[i], mpMesh->GetBoneMatrices()[i], transform->GetComposedMatrix());
    }
}

// Needs a mesh, which MeshRenderer::QueueMesh checks before queuing. An owner without a matrix
// counts as standing at identity.
bool MeshInstance::TransformRenderSetup()
{
    RenderContext* context = RenderContext::GetCurrent();
    const Matrix4& world = mpOwner && mpOwner->GetMatrix() ? *mpOwner->GetMatrix() : Matrix4::IDENTITY;
    if (mpMesh->GetFlags() & Mesh::kFlagSkinned)
    {
        context->SetWorldMatrix(world);
        if (!mpSkinResults)
            return false;
        // The mesh can be shared by several instances, so its output pointer is set again before
        // each draw.
        mpMesh->SetSkinResults(mpSkinResults);
    }
    else
    {
        const TransformHierarchy* hierarchy = mpOwner ? mpOwner->GetHierarchy() : nullptr;
        const Transform* transform = hierarchy ? hierarchy->GetTransform(muTransformIndex) : nullptr;
        // Declared outside the branch because w may point at it until SetWorldMatrix is called.
        Matrix4 placed;
        const Matrix4* w = &world;
        // An identity transform would only reproduce the world matrix, so the multiplication is
        // skipped.
        if (transform && !(transform->GetFlags() & Transform::kFlagIdentity))
        {
            MatrixMult(placed, transform->GetComposedMatrix(), world);
            w = &placed;
        }
        context->SetWorldMatrix(*w);
    }
    context->SetDirtyStates(RenderContext::kDirtySkin);
    return true;
}

bool MeshInstance::Read(SerialData* stream, Status*)
{
    uint32_t meshRef = 0, transform = 0, volumeRef = 0, dataRef = 0, nameLength = 0;
    if (!stream->ReadU32(meshRef) || !stream->ReadU32(transform) || !stream->ReadU32(volumeRef) ||
        !stream->ReadU32(dataRef) || !stream->ReadU32(nameLength))
        return false;
    const uint32_t meshes = static_cast<uint32_t>(Mesh::LoadingManager.GetCount());
    const uint32_t volumes = static_cast<uint32_t>(BoundingVolume::LoadingManager.GetCount());
    const uint32_t datas = static_cast<uint32_t>(ShaderData::LoadingManager.GetCount());
    // References are one-based. The mesh is required, so 0 fails for it, while 0 means none for
    // the volume and the shader data. Nothing in the instance has changed up to here.
    if (meshRef == 0 || meshRef > meshes || volumeRef > volumes || dataRef > datas)
    {
        Log::Error("Gfx", "mesh instance names mesh %u of %u, volume %u of %u, shader data %u of %u", meshRef, meshes,
                   volumeRef, volumes, dataRef, datas);
        return false;
    }
    if (nameLength > kMaxNameLength)
    {
        Log::Error("Gfx", "mesh instance name of %u characters", nameLength);
        return false;
    }
    SetMesh(Mesh::LoadingManager[int32_t(meshRef - 1)]);
    muTransformIndex = transform;
    if (volumeRef)
        SetBoundingVolume(BoundingVolume::LoadingManager[int32_t(volumeRef - 1)]);
    if (dataRef)
    {
        ShaderData* data = ShaderData::LoadingManager[int32_t(dataRef - 1)];
        SetShaderData(data);
        // The shader is derived from the shader data's id. A record without shader data sets
        // neither, and QueueMesh passes over an instance that lacks them.
        mpShader = ShaderFactory::GetSurfaceShader(data->GetId());
    }
    if (nameLength == 0)
        return true;
    // Holds no terminator, so a name of exactly kMaxNameLength characters still fits; SetName adds
    // the terminator to its own copy.
    char name[kMaxNameLength];
    return stream->ReadBytes(name, nameLength) && SetName(name, nameLength);
}

} // namespace Qorv
