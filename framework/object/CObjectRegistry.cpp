/*
 * Finds objects by name through a fixed array of singly linked chains whose entries come from the
 * engine heap. AddObject looks the name up before it inserts, so a name has at most one entry, and
 * both lookup and removal can stop at the first match. Adding, finding and removing all pick the
 * chain from the name's text, so an entry stays reachable only while that text is unchanged.
 */
#include "framework/object/CObjectRegistry.h"

#include "engine/core/containers/StringHash.h"
#include "engine/core/memory/Memory.h"
#include "framework/object/CNamedObject.h"
#include "platform/Log.h"

#include <cstring>

namespace {

Qorv::Memory::Token sRegistryToken(Qorv::Memory::kScope, "CObjectRegistry", Qorv::Memory::kCategoryNone, 0);

} // namespace

struct CObjectRegistry::SEntry
{
    SEntry* mpNext;
    const char* mpKey; // the object's own name field
    CNamedObject* mpValue;
};

CObjectRegistry* CObjectRegistry::spCurrentManager = nullptr;

CObjectRegistry::CObjectRegistry()
{
    for (SEntry*& chain : mapBuckets)
        chain = nullptr;
}

CObjectRegistry::~CObjectRegistry()
{
    for (SEntry*& chain : mapBuckets)
    {
        while (chain)
        {
            // The link is read before the free, because the entry's memory may not be touched
            // afterwards.
            SEntry* next = chain->mpNext;
            Qorv::Memory::Free(chain);
            chain = next;
        }
    }
}

void* CObjectRegistry::operator new(std::size_t size) noexcept
{
    return Qorv::Memory::Malloc(size, &sRegistryToken, alignof(CObjectRegistry));
}

void CObjectRegistry::operator delete(void* block)
{
    Qorv::Memory::Free(block);
}

uint32_t CObjectRegistry::Hash(const char* name)
{
    return Qorv::StringHash::Hash(name);
}

bool CObjectRegistry::AddObject(CNamedObject* object)
{
    if (!object || GetObjectByName(object->GetName()))
        return false;
    auto* entry = static_cast<SEntry*>(Qorv::Memory::Malloc(sizeof(SEntry), &sRegistryToken, alignof(SEntry)));
    if (!entry)
    {
        Qorv::Log::Error("CObjectRegistry", "no memory to register \"%s\"", object->GetName());
        return false;
    }
    // The mask in BucketOf keeps the low ten bits of the hash: a hash of 1029 lands in bucket 5,
    // at the head of that chain.
    const uint32_t bucket = BucketOf(object->GetName());
    *entry = SEntry{mapBuckets[bucket], object->GetName(), object};
    mapBuckets[bucket] = entry;
    return true;
}

void CObjectRegistry::RemoveObject(CNamedObject* object)
{
    if (!object)
        return;
    // link addresses the pointer that leads to the entry, either the bucket itself or the previous
    // entry's mpNext, so unlinking the first entry needs no special case.
    for (SEntry** link = &mapBuckets[BucketOf(object->GetName())]; *link; link = &(*link)->mpNext)
    {
        SEntry* entry = *link;
        if (std::strcmp(entry->mpKey, object->GetName()) != 0)
            continue;
        // An object that AddObject refused because its name was taken must not evict the holder of
        // that name.
        if (entry->mpValue == object)
        {
            *link = entry->mpNext;
            Qorv::Memory::Free(entry);
        }
        return;
    }
}

CNamedObject* CObjectRegistry::GetObjectByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (const SEntry* entry = mapBuckets[BucketOf(name)]; entry; entry = entry->mpNext)
    {
        if (std::strcmp(entry->mpKey, name) == 0)
            return entry->mpValue;
    }
    return nullptr;
}
