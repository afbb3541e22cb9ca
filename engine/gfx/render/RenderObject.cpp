#include "engine/gfx/render/RenderObject.h"

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/TransformHierarchy.h"

#include <new>

namespace Qorv {

RenderObject::RenderObject() = default;

RenderObject::~RenderObject()
{
    if (mpBoundingHierarchy)
        mpBoundingHierarchy->RemoveRef();
    if (mpHierarchy)
        mpHierarchy->RemoveRef();
    Memory::Free(mpInstances);
}

void RenderObject::SetHierarchy(TransformHierarchy* hierarchy)
{
    if (hierarchy)
        hierarchy->AddRef();
    if (mpHierarchy)
        mpHierarchy->RemoveRef();
    mpHierarchy = hierarchy;
}

RenderObject* RenderObject::Clone(RenderObject* source, unsigned int options)
{
    if (!source)
        return nullptr;
    RenderObject* clone = new RenderObject();
    if (!clone)
        return nullptr;
    // Mesh records and materials are shared by pointer either way; the
    // instances carry per-object flags and are always copied.
    if (!clone->SetMeshInstances(source->mpInstances, source->muInstanceCount))
    {
        delete clone;
        return nullptr;
    }
    clone->mLocalSphere = source->mLocalSphere;
    clone->mbSpecular = source->mbSpecular;
    clone->mpMatrix = source->mpMatrix;
    clone->mpScale = source->mpScale;
    TransformHierarchy* hierarchy = source->mpHierarchy;
    if (hierarchy && !(options & kCloneShareHierarchy))
    {
        TransformHierarchy* copy = TransformHierarchy::Clone(hierarchy);
        if (!copy)
        {
            delete clone;
            return nullptr;
        }
        clone->SetHierarchy(copy);
        copy->RemoveRef();
    }
    else
        clone->SetHierarchy(hierarchy);
    return clone;
}

bool RenderObject::ComputeWorldBoundingSphereComposed(unsigned int volume, Sphere& out, float scale) const
{
    if (volume != 0)
        return false;
    out.mCenter = mLocalSphere.mCenter;
    if (mpMatrix)
        MatrixTransformPoint(out.mCenter, mLocalSphere.mCenter, *mpMatrix);
    out.mfRadius = mLocalSphere.mfRadius * scale;
    return true;
}

void RenderObject::ComputeWorldMatrix(unsigned int, Matrix4& out) const
{
    out = mpMatrix ? *mpMatrix : Matrix4::IDENTITY;
}

bool RenderObject::SetMeshInstances(const MeshInstance* instances, unsigned int count)
{
    MeshInstance* copy = nullptr;
    if (count > 0)
    {
        copy = static_cast<MeshInstance*>(Memory::Malloc(sizeof(MeshInstance) * count, &Memory::NewToken, 16));
        if (!copy)
            return false;
        for (unsigned int i = 0; i < count; ++i)
            new (&copy[i]) MeshInstance(instances[i]);
    }
    Memory::Free(mpInstances);
    mpInstances = copy;
    muInstanceCount = count;
    return true;
}

} // namespace Qorv
