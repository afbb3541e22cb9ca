#include "engine/gfx/render/BoundingVolume.h"

#include "engine/core/math/MatrixMath.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "platform/Log.h"

#include <new>

namespace Qorv {

GrowableArraySegmented<BoundingVolume*> BoundingVolume::LoadingManager;

BoundingVolume* BoundingVolume::Create()
{
    void* block = Memory::Malloc(sizeof(BoundingVolume), &GfxOsMemTokenDefault, 16);
    if (!block)
        return nullptr;
    BoundingVolume* volume = new (block) BoundingVolume();
    volume->muRefCount = 1;
    return volume;
}

BoundingVolume* BoundingVolume::CreateArray(unsigned int n)
{
    if (n == 0)
        return nullptr;
    void* block = Memory::Malloc(sizeof(BoundingVolume) * static_cast<unsigned long>(n), &GfxOsMemTokenDefault, 16);
    if (!block)
        return nullptr;
    BoundingVolume* volumes = static_cast<BoundingVolume*>(block);
    for (unsigned int i = 0; i < n; ++i)
    {
        new (&volumes[i]) BoundingVolume();
        volumes[i].muFlags |= kFlagArrayMember;
    }
    return volumes;
}

void BoundingVolume::DeleteArray(BoundingVolume* volumes, unsigned int n)
{
    if (!volumes)
        return;
    for (unsigned int i = 0; i < n; ++i)
        volumes[i].~BoundingVolume();
    Memory::Free(volumes);
}

void BoundingVolume::RemoveRef()
{
    if (muRefCount > 0)
        --muRefCount;
    if (muRefCount == 0 && !(muFlags & kFlagArrayMember))
    {
        DestroyTree();
        SetParent(nullptr);
        this->~BoundingVolume();
        Memory::Free(this);
    }
}

void BoundingVolume::AddChild(BoundingVolume* child)
{
    child->mpNextSibling = nullptr;
    if (!mpFirstChild)
        mpFirstChild = child;
    else
    {
        BoundingVolume* last = mpFirstChild;
        while (last->mpNextSibling)
            last = last->mpNextSibling;
        last->mpNextSibling = child;
    }
    ++muChildCount;
    child->SetParent(this);
    child->AddRef();
}

void BoundingVolume::SetParent(BoundingVolume* parent)
{
    BoundingVolume* old = mpParent;
    if (parent)
        parent->AddRef();
    mpParent = parent;
    if (old)
        old->RemoveRef();
}

void BoundingVolume::DestroyTree()
{
    BoundingVolume* child = mpFirstChild;
    while (child)
    {
        child->DestroyTree();
        BoundingVolume* next = child->mpNextSibling;
        child->SetParent(nullptr);
        child->mpNextSibling = nullptr;
        child->RemoveRef();
        child = next;
    }
    mpFirstChild = nullptr;
    muChildCount = 0;
}

void BoundingVolume::Update(TransformHierarchy* hierarchy)
{
    if (muValid)
    {
        const Transform* transform = hierarchy ? hierarchy->GetTransform(muTransformIndex) : nullptr;
        if (transform)
            MatrixTransformPoint(mComposed.mCenter, mLocal.mCenter, transform->GetComposedMatrix());
        else
            mComposed.mCenter = mLocal.mCenter;
        mComposed.mfRadius = mLocal.mfRadius;
    }
    if (!mpFirstChild)
        return;
    if (!muValid)
        mComposed = mpFirstChild->mComposed;
    for (BoundingVolume* child = mpFirstChild; child; child = child->mpNextSibling)
        Sphere::Merge(mComposed, mComposed, child->mComposed);
}

bool BoundingVolume::Read(SerialData* stream, Status*)
{
    uint8_t valid = 0;
    if (!stream->ReadU8(valid))
        return false;
    Sphere local;
    if (valid && (!stream->ReadF32(local.mCenter.x) || !stream->ReadF32(local.mCenter.y) ||
                  !stream->ReadF32(local.mCenter.z) || !stream->ReadF32(local.mfRadius)))
        return false;
    uint32_t transformIndex = 0, parent = 0;
    if (!stream->ReadU32(transformIndex) || !stream->ReadU32(parent))
        return false;
    BoundingVolume* parentVolume = nullptr;
    if (parent != 0)
    {
        const uint32_t listed = static_cast<uint32_t>(LoadingManager.GetCount());
        if (parent > listed || LoadingManager[int32_t(parent - 1)] == this)
        {
            Log::Error("Gfx", "bounding volume names parent %u of the %u read so far", parent, listed);
            return false;
        }
        parentVolume = LoadingManager[int32_t(parent - 1)];
        for (BoundingVolume* up = parentVolume; up; up = up->mpParent)
            if (up == this)
            {
                Log::Error("Gfx", "bounding volume names its own descendant %u as parent", parent);
                return false;
            }
    }
    muValid = valid ? 1 : 0;
    if (muValid)
        mLocal = local;
    muTransformIndex = static_cast<uint16_t>(transformIndex);
    if (parentVolume)
        parentVolume->AddChild(this);
    return true;
}

BoundingHierarchy* BoundingHierarchy::Create()
{
    void* block = Memory::Malloc(sizeof(BoundingHierarchy), &GfxOsMemTokenDefault, 16);
    return block ? new (block) BoundingHierarchy() : nullptr;
}

BoundingHierarchy* BoundingHierarchy::Clone(BoundingHierarchy* source)
{
    if (!source)
        return nullptr;
    BoundingHierarchy* copy = Create();
    if (!copy)
        return nullptr;
    if (!copy->Allocate(source->muCount))
    {
        copy->RemoveRef();
        return nullptr;
    }
    for (uint32_t i = 0; i < source->muCount; ++i)
    {
        const BoundingVolume& from = source->mpVolumes[i];
        BoundingVolume& to = copy->mpVolumes[i];
        to.SetLocalSphere(from.GetLocalSphere());
        to.SetValidLocalSphere(from.HasValidLocalSphere());
        to.SetTransformIndex(from.GetTransformIndex());
        const int parent = from.GetParent() ? source->GetBoundingVolumeIndex(from.GetParent()) : -1;
        if (parent >= 0)
            copy->mpVolumes[parent].AddChild(&to);
    }
    copy->SetTransformHierarchy(source->mpHierarchy);
    return copy;
}

void BoundingHierarchy::RemoveRef()
{
    if (--muRefCount != 0)
        return;
    Free();
    if (mpHierarchy)
        mpHierarchy->RemoveRef();
    this->~BoundingHierarchy();
    Memory::Free(this);
}

bool BoundingHierarchy::Allocate(unsigned int n)
{
    if (n == 0)
        return true;
    Free();
    mpVolumes = BoundingVolume::CreateArray(n);
    if (!mpVolumes)
        return false;
    muCount = n;
    return true;
}

void BoundingHierarchy::Free()
{
    if (!mpVolumes)
        return;
    // Every volume drops its links (other roots' subtrees too) before the
    // array goes.
    for (uint32_t i = 0; i < muCount; ++i)
        mpVolumes[i].DestroyTree();
    for (uint32_t i = 0; i < muCount; ++i)
        mpVolumes[i].SetParent(nullptr);
    // The loading list of the file being read must not reach them once the
    // array is gone.
    GrowableArraySegmented<BoundingVolume*>& listed = BoundingVolume::LoadingManager;
    for (int32_t i = 0; i < listed.GetCount(); ++i)
        if (listed[i] >= mpVolumes && listed[i] < mpVolumes + muCount)
            listed[i] = nullptr;
    BoundingVolume::DeleteArray(mpVolumes, muCount);
    mpVolumes = nullptr;
    muCount = 0;
}

int BoundingHierarchy::GetBoundingVolumeIndex(const BoundingVolume* volume) const
{
    if (!mpVolumes || volume < mpVolumes || volume >= mpVolumes + muCount)
        return -1;
    return static_cast<int>(volume - mpVolumes);
}

void BoundingHierarchy::SetTransformHierarchy(TransformHierarchy* hierarchy)
{
    if (hierarchy)
        hierarchy->AddRef();
    if (mpHierarchy)
        mpHierarchy->RemoveRef();
    mpHierarchy = hierarchy;
}

void BoundingHierarchy::UpdateAll()
{
    for (uint32_t i = muCount; i-- > 0;)
        mpVolumes[i].Update(mpHierarchy);
}

bool BoundingHierarchy::Read(SerialData* stream, Status* status)
{
    if (status)
        status->SetFailure(0);
    uint32_t count = 0;
    if (!stream->ReadU32(count))
        return false;
    if (count > 0 && !Allocate(count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        BoundingVolume& volume = mpVolumes[i];
        if (!BoundingVolume::LoadingManager.PushBack(&volume))
        {
            Log::Error("Gfx", "the bounding volume loading list is full");
            return false;
        }
        volume.AddRef();
        if (!volume.Read(stream, status))
            return false;
    }
    if (status)
        status->SetSuccess();
    return true;
}

} // namespace Qorv
