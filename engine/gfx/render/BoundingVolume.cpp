/*
 * Maintains a tree of bounding spheres, each following a transform and enclosing its children.
 * Read or Clone fills an array of volumes and links them by parent; UpdateAll then walks the array
 * backwards so that child spheres are ready when a parent merges them. Linking and array handling
 * are left to the HierarchyLinks template. The hierarchy owns its volumes and holds a counted
 * reference to the transforms.
 */
#include "engine/gfx/render/BoundingVolume.h"

#include "engine/core/math/MatrixMath.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/render/TransformHierarchy.h"

#include <new>

namespace Qorv {

GrowableArraySegmented<BoundingVolume*> BoundingVolume::LoadingManager;

using VolumeLinks = HierarchyLinks<BoundingVolume>;

BoundingVolume* BoundingVolume::Create()
{
    return VolumeLinks::Create();
}

BoundingVolume* BoundingVolume::CreateArray(unsigned int n)
{
    return VolumeLinks::CreateArray(n);
}

void BoundingVolume::DeleteArray(BoundingVolume* volumes, unsigned int n)
{
    VolumeLinks::DeleteArray(volumes, n);
}

void BoundingVolume::RemoveRef()
{
    VolumeLinks::RemoveRef(this);
}

void BoundingVolume::AddChild(BoundingVolume* child)
{
    VolumeLinks::AddChild(this, child);
}

void BoundingVolume::SetParent(BoundingVolume* parent)
{
    VolumeLinks::SetParent(this, parent);
}

void BoundingVolume::DestroyTree()
{
    VolumeLinks::DestroyTree(this);
}

// Merges the composed spheres of the direct children, so these must have been updated before.
// Without a transform the local centre is used as it is.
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
    // A volume without a sphere of its own starts from its first child; otherwise the result of
    // the last update would be merged in again.
    if (!muValid)
        mComposed = mpFirstChild->mComposed;
    for (BoundingVolume* child = mpFirstChild; child; child = child->mpNextSibling)
        Sphere::Merge(mComposed, mComposed, child->mComposed);
}

// Values go into locals first, so a short stream leaves the volume's own sphere and index
// unchanged.
bool BoundingVolume::Read(SerialData* stream, Status*)
{
    uint8_t valid = 0;
    if (!stream->ReadU8(valid))
        return false;
    Sphere local;
    // The four floats are in the stream only when the valid byte is nonzero.
    if (valid && (!stream->ReadF32(local.mCenter.x) || !stream->ReadF32(local.mCenter.y) ||
                  !stream->ReadF32(local.mCenter.z) || !stream->ReadF32(local.mfRadius)))
        return false;
    uint32_t transformIndex = 0, parent = 0;
    if (!stream->ReadU32(transformIndex) || !stream->ReadU32(parent))
        return false;
    BoundingVolume* parentVolume = nullptr;
    if (!VolumeLinks::FindReadParent(this, parent, "bounding volume", parentVolume))
        return false;
    muValid = valid ? 1 : 0;
    if (muValid)
        mLocal = local;
    // Read as 32 bits but kept in 16.
    muTransformIndex = static_cast<uint16_t>(transformIndex);
    // Linked last, when no later read can fail.
    if (parentVolume)
        parentVolume->AddChild(this);
    return true;
}

BoundingHierarchy* BoundingHierarchy::Create()
{
    void* block = Memory::Malloc(sizeof(BoundingHierarchy), &GfxOsMemTokenDefault, 16);
    // Placement new on a Memory block, which is why RemoveRef calls the destructor and
    // Memory::Free itself.
    return block ? new (block) BoundingHierarchy() : nullptr;
}

// Copies the volumes but shares the transform hierarchy, on which the copy takes its own
// reference.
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
        // A parent pointer leads into the source array, so it is turned into an index and applied
        // to the copy's array. Volumes without a parent there remain roots.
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

// Replaces the current volumes; if the new array can't be had, the hierarchy is left empty. A
// count of zero succeeds without touching anything.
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
    VolumeLinks::DeleteLinkedArray(mpVolumes, muCount);
    // Cleared so that a second Free does nothing.
    mpVolumes = nullptr;
    muCount = 0;
}

int BoundingHierarchy::GetBoundingVolumeIndex(const BoundingVolume* volume) const
{
    // Null and pointers outside the array give -1.
    if (!mpVolumes || volume < mpVolumes || volume >= mpVolumes + muCount)
        return -1;
    return static_cast<int>(volume - mpVolumes);
}

void BoundingHierarchy::SetTransformHierarchy(TransformHierarchy* hierarchy)
{
    // Add before release: setting the same hierarchy again could otherwise drop its last
    // reference.
    if (hierarchy)
        hierarchy->AddRef();
    if (mpHierarchy)
        mpHierarchy->RemoveRef();
    mpHierarchy = hierarchy;
}

void BoundingHierarchy::UpdateAll()
{
    // Three volumes are visited as 2, 1, 0, so parents have to stand before their children in the
    // array.
    for (uint32_t i = muCount; i-- > 0;)
        mpVolumes[i].Update(mpHierarchy);
}

bool BoundingHierarchy::Read(SerialData* stream, Status* status)
{
    // Failure is set up front so the early returns needn't report it; only the end of the function
    // sets success.
    if (status)
        status->SetFailure(0);
    uint32_t count = 0;
    if (!stream->ReadU32(count))
        return false;
    if (count > 0 && !Allocate(count))
        return false;
    if (!VolumeLinks::ReadArray(mpVolumes, count, stream, status, "bounding volume"))
        return false;
    if (status)
        status->SetSuccess();
    return true;
}

} // namespace Qorv
