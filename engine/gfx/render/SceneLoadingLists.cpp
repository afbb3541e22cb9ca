/*
 * Prepares and empties the six static lists that hold scene objects while a graphics file is read.
 * Create puts each list into a fresh state with a first segment, and Destroy drops one reference
 * per remaining entry. The calls must alternate, because Create discards whatever pointers a list
 * still holds without releasing them.
 */
#include "engine/gfx/render/SceneLoadingLists.h"

#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/geometry/IndexBuffer.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/TransformHierarchy.h"

#include <new>

namespace Qorv {
namespace SceneLoadingLists {

namespace {

constexpr int32_t kMaxSegments = 64;

template <class T>
void Setup(GrowableArraySegmented<T*>& list, int32_t segmentSize)
{
    // Rebuilding the object in place brings it back to its default state before Init, whatever an
    // earlier file left in it.
    list.~GrowableArraySegmented<T*>();
    new (&list) GrowableArraySegmented<T*>();
    list.Init(&GfxOsMemTokenLoading, 4, segmentSize, kMaxSegments, true, kMaxSegments, kMaxSegments, kGrowStep, 0);
    list._addSegment();
}

template <class T>
void Cleanup(GrowableArraySegmented<T*>& list)
{
    // Entries of arrays freed while the file was read are null.
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list[i])
            list[i]->RemoveRef();
    list.~GrowableArraySegmented<T*>();
    // The list has static storage, so its destructor runs again at program exit and needs a live
    // object here.
    new (&list) GrowableArraySegmented<T*>();
}

} // namespace

void Create()
{
    Setup(Mesh::LoadingManager, 1024);
    Setup(VertexBuffer::LoadingManager, 1024);
    Setup(IndexBuffer::LoadingManager, 256);
    Setup(Transform::LoadingManager, 256);
    Setup(TransformHierarchy::LoadingManager, 128);
    Setup(BoundingVolume::LoadingManager, 1024);
}

void Destroy()
{
    // Exact reverse of the order in Create. Objects that are also referenced elsewhere outlive
    // this.
    Cleanup(BoundingVolume::LoadingManager);
    Cleanup(TransformHierarchy::LoadingManager);
    Cleanup(Transform::LoadingManager);
    Cleanup(IndexBuffer::LoadingManager);
    Cleanup(VertexBuffer::LoadingManager);
    Cleanup(Mesh::LoadingManager);
}

} // namespace SceneLoadingLists
} // namespace Qorv
