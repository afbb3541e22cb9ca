/*
 * Notes which field of which object holds which target in one array sorted by target, so the
 * fields that hold a deleted object are found by binary search. Rebuild walks the placed objects
 * twice through the linker, first to count and then to note, and carries over the entries whose
 * referrer is alive. The array, its count and its capacity are shared static state and must change
 * together.
 */
#include "framework/object/CLinkedReferenceTable.h"

#include "engine/core/memory/Memory.h"
#include "engine/core/property/types/InstancePropertyLinker.h"
#include "platform/Log.h"

#include <algorithm>

namespace {

// mpTarget is what the field held when it was noted and serves as the sort key; the field itself
// may have changed since.
struct SReference
{
    const void* mpTarget;
    void** mppField;
    uint32_t muReferrer; // handle of the field's object: a dead referrer's field is never written
};

Qorv::Memory::Token sReferenceToken(Qorv::Memory::kScope, "Linked References", Qorv::Memory::kCategoryNone,
                                    Qorv::Memory::kTokenFlagCPU);

SReference* spReferences = nullptr;
uint32_t suCapacity = 0;

// In the counting pass muCount runs over all objects; in the noting pass it starts again from 0
// for each object.
struct SCollect
{
    uint32_t muReferrer;
    uint32_t muCount;
};

void countField(void**, void* context)
{
    ++static_cast<SCollect*>(context)->muCount;
}

void noteField(void** field, void* context)
{
    auto* collect = static_cast<SCollect*>(context);
    // New entries go after suCount, which grows once the object's walk is over. A field beyond the
    // counted room is dropped, not written past the array.
    if (CLinkedReferenceTable::GetCount() + collect->muCount >= suCapacity)
        return;
    spReferences[CLinkedReferenceTable::GetCount() + collect->muCount++] =
        SReference{*field, field, collect->muReferrer};
}

bool byTarget(const SReference& a, const SReference& b)
{
    return a.mpTarget < b.mpTarget;
}

} // namespace

uint32_t CLinkedReferenceTable::suCount = 0;

void CLinkedReferenceTable::Rebuild(const CGameObject::ObjectList& placed)
{
    SCollect total{0, 0};
    for (auto* node = placed.GetHead(); node; node = CGameObject::ObjectList::GetNext(node))
        Qorv::InstancePropertyLinker::ForEachLinkedField(node->data, &countField, &total);
    // With nothing new to note, the table stays as it is and is still sorted.
    if (total.muCount == 0)
        return;
    // A later link of the same level (another stream) adds to what the earlier ones noted.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < suCount; ++i)
        kept += CGameObject::FromHandle(spReferences[i].muReferrer) ? 1 : 0;
    // With 3 old entries, 2 of them with live referrers, and 5 new fields, this asks for room for
    // 7.
    auto* references = static_cast<SReference*>(
        Qorv::Memory::Malloc(sizeof(SReference) * (kept + total.muCount), &sReferenceToken, alignof(SReference)));
    if (!references)
    {
        Qorv::Log::Warning("CGameObject",
                           "no memory to note %u linked references: objects destroyed mid-level may "
                           "leave them dangling",
                           total.muCount);
        // The old table has not been touched yet, so the earlier entries keep working.
        return;
    }
    uint32_t count = 0;
    for (uint32_t i = 0; i < suCount; ++i)
        if (CGameObject::FromHandle(spReferences[i].muReferrer))
            references[count++] = spReferences[i];
    // Frees the old array, so the live entries must have been copied by now.
    Reset();
    spReferences = references;
    suCount = count;
    suCapacity = kept + total.muCount;
    for (auto* node = placed.GetHead(); node; node = CGameObject::ObjectList::GetNext(node))
    {
        SCollect collect{node->data->GetHandle(), 0};
        Qorv::InstancePropertyLinker::ForEachLinkedField(node->data, &noteField, &collect);
        suCount += collect.muCount;
    }
    // ClearReferencesTo searches by target and needs this order.
    std::sort(spReferences, spReferences + suCount, &byTarget);
}

void CLinkedReferenceTable::ClearReferencesTo(const CGameObject* target)
{
    if (!spReferences || !target)
        return;
    const SReference key{target, nullptr, 0};
    SReference* end = spReferences + suCount;
    // The handle is checked before the field is read, because a dead referrer's memory may be
    // gone. A field that has since been given another value is left alone.
    for (SReference* at = std::lower_bound(spReferences, end, key, &byTarget); at != end && at->mpTarget == target;
         ++at)
        if (at->muReferrer != 0 && CGameObject::FromHandle(at->muReferrer) && *at->mppField == target)
            *at->mppField = nullptr;
}

void CLinkedReferenceTable::Reset()
{
    Qorv::Memory::Free(spReferences);
    spReferences = nullptr;
    suCount = suCapacity = 0;
}
