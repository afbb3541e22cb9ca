/*
 * Builds, copies and queues a drawable model whose parts are reference counted. AllocateMeshes
 * makes the instance array, Clone fills such an array from another object, and the texture
 * queries, skinning and Render walk it in order. The hierarchies are held by reference, while the
 * matrix, light list and effect shader are plain pointers that are not released here and must
 * outlive their use. Creation can yield null, and a half-built object can simply be deleted
 * because the release code accepts missing pieces.
 */
#include "engine/gfx/render/RenderObject.h"

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/MeshRenderer.h"
#include "engine/gfx/render/Transform.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "engine/gfx/shader/ShaderData.h"

#include <cmath>
#include <cstring>

namespace Qorv {

RenderObject::RenderObject() = default;

// Being noexcept, a null return makes the new expression yield null without running the
// constructor, which is why callers test the result of new.
void* RenderObject::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &GfxOsMemTokenDefault, 16);
}

void RenderObject::operator delete(void* block)
{
    Memory::Free(block);
}

void RenderObject::RemoveRef()
{
    if (--miRefs <= 0)
        delete this;
}

RenderObject::~RenderObject()
{
    _releaseMeshes();
    if (mpBoundingHierarchy)
        mpBoundingHierarchy->RemoveRef();
    if (mpHierarchy)
        mpHierarchy->RemoveRef();
}

void RenderObject::_releaseMeshes()
{
    // Null entries are skipped because AllocateMeshes calls this with a partly filled array.
    // Clearing pointer and count afterwards lets it run again on an empty object.
    for (uint32_t i = 0; i < muMeshInstanceCount; ++i)
        if (mppMeshInstances[i])
            mppMeshInstances[i]->RemoveRef();
    Memory::Free(mppMeshInstances);
    mppMeshInstances = nullptr;
    muMeshInstanceCount = 0;
}

void RenderObject::SetHierarchy(TransformHierarchy* hierarchy)
{
    // The new reference is taken first: if the same hierarchy is set again with a count of 1,
    // dropping first would take it to 0 while it is still wanted.
    if (hierarchy)
        hierarchy->AddRef();
    if (mpHierarchy)
        mpHierarchy->RemoveRef();
    mpHierarchy = hierarchy;
    if (mpBoundingHierarchy)
        mpBoundingHierarchy->SetTransformHierarchy(hierarchy);
}

void RenderObject::SetBoundingHierarchy(BoundingHierarchy* hierarchy)
{
    // Same order as in SetHierarchy, but nothing is passed on here: the caller links the new
    // volumes to a transform hierarchy itself, as Clone does.
    if (hierarchy)
        hierarchy->AddRef();
    if (mpBoundingHierarchy)
        mpBoundingHierarchy->RemoveRef();
    mpBoundingHierarchy = hierarchy;
}

bool RenderObject::AllocateMeshes(unsigned int n)
{
    _releaseMeshes();
    if (n == 0)
        return true;
    auto** instances =
        static_cast<MeshInstance**>(Memory::Malloc(sizeof(MeshInstance*) * n, &GfxOsMemTokenDefault, 16));
    if (!instances)
        return false;
    // Zeroed entries and a count set before the loop let _releaseMeshes clean up a partial run: if
    // the third of five instances fails, the first two are released and three nulls skipped.
    std::memset(instances, 0, sizeof(MeshInstance*) * n);
    mppMeshInstances = instances;
    muMeshInstanceCount = n;
    for (unsigned int i = 0; i < n; ++i)
    {
        instances[i] = MeshInstance::Create();
        if (!instances[i])
        {
            _releaseMeshes();
            return false;
        }
        instances[i]->SetOwner(this);
    }
    return true;
}

RenderObject* RenderObject::Clone(RenderObject* source, unsigned int options)
{
    if (!source)
        return nullptr;
    RenderObject* copy = new RenderObject();
    if (!copy)
        return nullptr;
    copy->muUniqueShaderDataCount = source->muUniqueShaderDataCount;
    // Only this state bit is carried over; visibility and cull results start afresh. A source with
    // 0x28 gives 0x80 | 0x08 = 0x88, so the copy is visible. The matrix, light list, effect shader
    // and box are not copied, so the caller sets them.
    copy->muStateBits = uint8_t(copy->muStateBits | (source->muStateBits & kStateSeveralSelections));

    const bool shareHierarchy = (options & kCloneShareHierarchy) != 0;
    if (shareHierarchy)
    {
        copy->SetHierarchy(source->mpHierarchy);
        copy->SetBoundingHierarchy(source->mpBoundingHierarchy);
    }
    else
    {
        if (source->mpHierarchy)
        {
            TransformHierarchy* hierarchy = TransformHierarchy::Clone(source->mpHierarchy);
            if (!hierarchy)
            {
                delete copy;
                return nullptr;
            }
            copy->SetHierarchy(hierarchy);
            hierarchy->RemoveRef();
        }
        if (source->mpBoundingHierarchy)
        {
            BoundingHierarchy* bounds = BoundingHierarchy::Clone(source->mpBoundingHierarchy);
            if (!bounds)
            {
                delete copy;
                return nullptr;
            }
            copy->SetBoundingHierarchy(bounds);
            bounds->RemoveRef();
            // SetHierarchy ran before the copy had a bounding hierarchy and could not link the
            // two, so the link is made here, ahead of updating the volumes against the copied
            // transforms.
            bounds->SetTransformHierarchy(copy->mpHierarchy);
            // Children after parents in the array: update leaves first.
            for (unsigned int i = bounds->GetNumBoundingVolumes(); i-- > 0;)
                bounds->GetBoundingVolume(i)->Update(copy->mpHierarchy);
        }
    }

    if (!copy->AllocateMeshes(source->muMeshInstanceCount))
    {
        delete copy;
        return nullptr;
    }
    for (uint32_t i = 0; i < source->muMeshInstanceCount; ++i)
    {
        MeshInstance* from = source->mppMeshInstances[i];
        MeshInstance* to = copy->mppMeshInstances[i];
        MeshInstance::Copy(to, from);
        if (!(options & kCloneShareMeshes) && from->GetMesh())
        {
            Mesh* mesh = Mesh::Clone(from->GetMesh());
            to->SetMesh(mesh);
            if (mesh)
                mesh->RemoveRef();
        }
        if (!(options & kCloneShareShaders) && from->GetShaderData())
        {
            ShaderData* data = ShaderData::Clone(from->GetShaderData());
            to->SetShaderData(data);
            if (data)
                data->RemoveRef();
        }
        if (!shareHierarchy)
        {
            // Volumes are matched by position, since the source's pointer belongs to the source's
            // own hierarchy: volume 3 there becomes volume 3 of the copy. Without a hierarchy or a
            // volume the index is -1 and the instance gets none.
            const int index = source->mpBoundingHierarchy && from->GetBoundingVolume()
                                  ? source->mpBoundingHierarchy->GetBoundingVolumeIndex(from->GetBoundingVolume())
                                  : -1;
            to->SetBoundingVolume(index >= 0 && copy->mpBoundingHierarchy
                                      ? copy->mpBoundingHierarchy->GetBoundingVolume(unsigned(index))
                                      : nullptr);
        }
        // A copy that could not be made leaves the instance undrawable.
        if ((from->GetMesh() && !to->GetMesh()) || (from->GetShaderData() && !to->GetShaderData()))
        {
            delete copy;
            return nullptr;
        }
    }
    return copy;
}

void RenderObject::ComputeWorldMatrix(unsigned int transform, Matrix4& out) const
{
    const Matrix4& world = mpMatrix ? *mpMatrix : Matrix4::IDENTITY;
    // Without a hierarchy or transform the world matrix alone is the result, and without a world
    // matrix the identity stands in for it.
    const Transform* t = mpHierarchy ? mpHierarchy->GetTransform(transform) : nullptr;
    if (t)
        MatrixMult(out, t->GetComposedMatrix(), world);
    else
        out = world;
}

bool RenderObject::ComputeWorldBoundingSphereComposed(unsigned int volume, Sphere& out) const
{
    if (!mpMatrix)
        return false;
    const Matrix4& w = *mpMatrix;
    // The length of the first row serves as the scale for the whole sphere: a row of (0, 3, 4)
    // gives 5, so a radius of 2 becomes 10.
    const float scale = std::sqrt(w(0, 0) * w(0, 0) + w(0, 1) * w(0, 1) + w(0, 2) * w(0, 2));
    return ComputeWorldBoundingSphereComposed(volume, out, scale);
}

bool RenderObject::ComputeWorldBoundingSphereComposed(unsigned int volume, Sphere& out, float radiusScale) const
{
    const BoundingVolume* v = mpBoundingHierarchy ? mpBoundingHierarchy->GetBoundingVolume(volume) : nullptr;
    if (!v || !mpMatrix)
        return false;
    const Sphere& composed = v->GetComposedSphere();
    MatrixTransformPoint(out.mCenter, composed.mCenter, *mpMatrix);
    out.mfRadius = composed.mfRadius * radiusScale;
    return true;
}

void RenderObject::SelectTexture(const TextureSelection* list, unsigned short count)
{
    for (uint32_t i = 0; i < muMeshInstanceCount; ++i)
    {
        // The first matching record wins. A record with null shader data, such as the zeroed tail
        // _perShaderData leaves, matches an instance that has none.
        MeshInstance* instance = mppMeshInstances[i];
        for (unsigned short r = 0; r < count; ++r)
            if (list[r].mpShaderData == instance->GetShaderData())
            {
                instance->SelectTexture(list[r].muValue);
                break;
            }
    }
}

// For instances using A, B, A and a count of 4 the records are A, B and two zeroed ones. The value
// comes from the first instance using each shader data, and null shader data counts as one more
// distinct entry.
template <typename Fill>
void RenderObject::_perShaderData(TextureSelection* list, unsigned short count, Fill fill) const
{
    for (unsigned short r = 0; r < count; ++r)
        list[r] = TextureSelection();
    unsigned short used = 0;
    for (uint32_t i = 0; i < muMeshInstanceCount && used < count; ++i)
    {
        const MeshInstance* instance = mppMeshInstances[i];
        ShaderData* data = instance->GetShaderData();
        bool seen = false;
        for (unsigned short r = 0; r < used && !seen; ++r)
            seen = list[r].mpShaderData == data;
        if (seen)
            continue;
        list[used].mpShaderData = data;
        list[used].muValue = fill(instance);
        ++used;
    }
}

void RenderObject::GetSelectedTextureIndex(TextureSelection* list, unsigned short count) const
{
    _perShaderData(list, count, [](const MeshInstance* instance) { return instance->GetSelectedTexture(); });
}

void RenderObject::GetTextureSelections(TextureSelection* list, unsigned short count) const
{
    _perShaderData(list, count, [](const MeshInstance* instance) {
        return instance->GetShaderData() ? instance->GetShaderData()->GetNumTextureSelections() : uint16_t(0);
    });
}

bool RenderObject::ShadersUseSpecular() const
{
    for (uint32_t i = 0; i < muMeshInstanceCount; ++i)
    {
        const ShaderData* data = mppMeshInstances[i]->GetShaderData();
        if (data && data->HasSpecularComponent())
            return true;
    }
    return false;
}

void RenderObject::PrepareSkinningBuffers()
{
    for (uint32_t i = 0; i < muMeshInstanceCount; ++i)
    {
        MeshInstance* instance = mppMeshInstances[i];
        if (instance->GetMesh() && (instance->GetMesh()->GetFlags() & Mesh::kFlagSkinned))
            instance->PrepareSkinningBuffer();
    }
}

void RenderObject::Render()
{
    for (uint32_t i = 0; i < muMeshInstanceCount; ++i)
        MeshRenderer::QueueMesh(mppMeshInstances[i]);
}

bool RenderObject::MeshInstanceCompare(const MeshInstance* a, const MeshInstance* b)
{
    const ShaderData* da = a->GetShaderData();
    const ShaderData* db = b->GetShaderData();
    const bool ta = da && da->IsTransparent();
    const bool tb = db && db->IsTransparent();
    // Opaque sorts first, and missing shader data counts as opaque. The address comparisons below
    // only make neighbours of instances with the same shader, then the same data. Equal keys
    // compare false both ways, as std::sort requires.
    if (ta != tb)
        return !ta;
    if (a->GetShader() != b->GetShader())
        return reinterpret_cast<uintptr_t>(a->GetShader()) < reinterpret_cast<uintptr_t>(b->GetShader());
    return reinterpret_cast<uintptr_t>(da) < reinterpret_cast<uintptr_t>(db);
}

} // namespace Qorv
