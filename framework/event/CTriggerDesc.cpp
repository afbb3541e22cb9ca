/*
 * Keeps a hash table of trigger descriptions by name, filled by their constructors and searched by
 * GetTrigger(). Entries come from a fixed array and are chained per bucket, so registering
 * allocates nothing.
 */
#include "framework/event/CTriggerDesc.h"

#include "engine/core/containers/StringHash.h"
#include "platform/Log.h"

#include <cstring>

namespace {

struct STriggerEntry
{
    STriggerEntry* mpNext;
    CTriggerDesc* mpDesc;
};

// Plain zero-initialised storage: descriptions register during static
// initialisation, in any order relative to this file.
STriggerEntry* sapBuckets[CTriggerDesc::kBuckets];
STriggerEntry saEntries[CTriggerDesc::kMaxDescriptions];
uint32_t suEntriesUsed;

} // namespace

CTriggerDesc::CTriggerDesc(const char* name, Qorv::EventHandler handler, const CRuntimeTypeInfo* classInfo)
    : mpName(name ? name : ""), mpHandler(handler), mpClassInfo(classInfo)
{
    // The first description of a name wins; a later one is not entered in the table, though the
    // object itself still works.
    if (GetTrigger(mpName))
        return;
    if (suEntriesUsed == kMaxDescriptions)
    {
        Qorv::Log::Warning("CTriggerDesc", "table full (%u), trigger \"%s\" is not registered", kMaxDescriptions,
                           mpName);
        return;
    }
    STriggerEntry& entry = saEntries[suEntriesUsed++];
    const uint32_t bucket = BucketOf(mpName);
    entry.mpNext = sapBuckets[bucket];
    // The table keeps the pointer and has no removal, so a registered description and its name
    // must outlive every lookup.
    entry.mpDesc = this;
    sapBuckets[bucket] = &entry;
}

CTriggerDesc* CTriggerDesc::GetTrigger(const char* name)
{
    if (!name)
        return nullptr;
    for (STriggerEntry* e = sapBuckets[BucketOf(name)]; e; e = e->mpNext)
    {
        if (std::strcmp(e->mpDesc->mpName, name) == 0)
            return e->mpDesc;
    }
    return nullptr;
}

uint32_t CTriggerDesc::BucketOf(const char* name)
{
    // The mask picks from all buckets only when kBuckets is a power of two.
    return Qorv::StringHash::Hash(name) & (kBuckets - 1);
}

bool CTriggerDesc::_fire(void* target)
{
    if (!target || !mpHandler)
        return false;
    Qorv::Event event;
    mpHandler(event, target);
    return true;
}
