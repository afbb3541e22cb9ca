/*
 * Builds, copies, loads and releases a model's transform array and its tag table. Create makes
 * unlinked transforms; Read or Clone then sets the local matrices, links the nodes and ends in
 * UpdateMatrices, so that the composed matrices match. That update walks down from element 0, so a
 * transform that does not hang below it is not reached.
 */
#include "engine/gfx/render/TransformHierarchy.h"

#include "engine/gfx/device/GfxMemTokens.h"
#include "platform/Log.h"

#include <cstring>
#include <new>

namespace Qorv {

GrowableArraySegmented<TransformHierarchy*> TransformHierarchy::LoadingManager;

TransformHierarchy* TransformHierarchy::Create(unsigned int transforms, unsigned int tags)
{
    void* block = Memory::Malloc(sizeof(TransformHierarchy), &GfxOsMemTokenDefault, 16);
    if (!block)
        return nullptr;
    TransformHierarchy* hierarchy = new (block) TransformHierarchy();
    hierarchy->mpTransforms = Transform::CreateArray(transforms);
    if (tags > 0)
        hierarchy->mpTags = static_cast<TransformTag*>(
            Memory::Malloc(sizeof(TransformTag) * static_cast<unsigned long>(tags), &GfxOsMemTokenDefault, 16));
    if ((transforms > 0 && !hierarchy->mpTransforms) || (tags > 0 && !hierarchy->mpTags))
    {
        // Released piece by piece rather than through RemoveRef, since the counts that one passes
        // on are still 0.
        Transform::DeleteArray(hierarchy->mpTransforms, transforms);
        Memory::Free(hierarchy->mpTags);
        hierarchy->~TransformHierarchy();
        Memory::Free(hierarchy);
        return nullptr;
    }
    hierarchy->muTransformCount = transforms;
    hierarchy->muTagCount = tags;
    // Until Read fills them, the tags all map id 0 to transform 0.
    if (tags > 0)
        std::memset(hierarchy->mpTags, 0, sizeof(TransformTag) * tags);
    return hierarchy;
}

TransformHierarchy* TransformHierarchy::Clone(TransformHierarchy* source)
{
    if (!source)
        return nullptr;
    TransformHierarchy* copy = Create(source->muTransformCount, source->muTagCount);
    if (!copy)
        return nullptr;
    for (uint32_t i = 0; i < source->muTagCount; ++i)
        copy->mpTags[i] = source->mpTags[i];
    Transform* from = source->mpTransforms;
    for (uint32_t i = 0; i < source->muTransformCount; ++i)
    {
        copy->mpTransforms[i].SetLocalMatrix(from[i].GetLocalMatrix());
        if (Transform* parent = from[i].GetParent())
        {
            // Parents outside this hierarchy's array are not carried over.
            const ptrdiff_t index = parent - from;
            // Links are rebuilt by index: a parent at from + 3 becomes element 3 of the copy, so
            // the copy never points into the source.
            if (index >= 0 && uint32_t(index) < source->muTransformCount)
                copy->mpTransforms[index].AddChild(&copy->mpTransforms[i]);
        }
    }
    copy->UpdateMatrices();
    return copy;
}

void TransformHierarchy::RemoveRef()
{
    if (--muRefCount != 0)
        return;
    // By now the transforms may be linked to each other, unlike in the failure path of Create,
    // which uses DeleteArray.
    HierarchyLinks<Transform>::DeleteLinkedArray(mpTransforms, muTransformCount);
    Memory::Free(mpTags);
    this->~TransformHierarchy();
    Memory::Free(this);
}

int TransformHierarchy::LookupTransformIndex(int id) const
{
    for (uint32_t i = 0; i < muTagCount; ++i)
        if (mpTags[i].miId == id)
            return mpTags[i].miTransformIndex;
    return -1;
}

void TransformHierarchy::UpdateMatrices()
{
    if (mpTransforms)
        mpTransforms[0].TreeUpdateComposedMatrix();
}

bool TransformHierarchy::Read(SerialData* stream, Status* status)
{
    // Failure is set first so that each early return reports it; success replaces it at the end.
    if (status)
        status->SetFailure(0);
    if (!HierarchyLinks<Transform>::ReadArray(mpTransforms, muTransformCount, stream, status, "transform"))
        return false;
    // A failure at tag 3 leaves tags 0 to 2 already written and UpdateMatrices not run.
    for (uint32_t i = 0; i < muTagCount; ++i)
    {
        uint32_t id = 0, index = 0;
        if (!stream->ReadU32(id) || !stream->ReadU32(index))
            return false;
        // The unsigned test also turns away 0xFFFFFFFF, which would be stored as -1, the value
        // LookupTransformIndex returns for no match.
        if (index >= muTransformCount)
        {
            Log::Error("Gfx", "tag %u names transform %u of %u", i, index, muTransformCount);
            return false;
        }
        mpTags[i].miId = static_cast<int32_t>(id);
        mpTags[i].miTransformIndex = static_cast<int32_t>(index);
    }
    UpdateMatrices();
    if (status)
        status->SetSuccess();
    return true;
}

} // namespace Qorv
