/*
 * Hands out ids and keeps the instances under them in fixed buckets, where an id of 0 marks a free
 * slot; lookup and removal search only the id's own bucket.
 */
#include "engine/effects/EffectMap.h"

namespace Qorv {

namespace {

uint32_t After(uint32_t id)
{
    return id + 1 == 0 ? 1 : id + 1;
}

} // namespace

uint32_t EffectMap::Add(EffectInstance* instance)
{
    uint32_t id = muNextId;
    // A full bucket costs its id: once ids 1, 151, 301 and 451 fill bucket 1, id 601 is passed
    // over and 602 goes to bucket 2 if it has room.
    for (unsigned int tried = 0; tried < kBucketCount; ++tried, id = After(id))
    {
        SSlot* bucket = maSlots[id % kBucketCount];
        for (unsigned int i = 0; i < kSlotsPerBucket; ++i)
        {
            if (bucket[i].muId != 0)
                continue;
            bucket[i].muId = id;
            bucket[i].mpInstance = instance;
            muNextId = After(id);
            return id;
        }
    }
    muNextId = id;
    return 0;
}

void EffectMap::Remove(uint32_t id)
{
    if (id == 0)
        return;
    SSlot* bucket = maSlots[id % kBucketCount];
    for (unsigned int i = 0; i < kSlotsPerBucket; ++i)
        if (bucket[i].muId == id)
        {
            bucket[i] = SSlot();
            return;
        }
}

EffectInstance* EffectMap::GetEffectInstance(uint32_t id) const
{
    if (id == 0)
        return nullptr;
    const SSlot* bucket = maSlots[id % kBucketCount];
    for (unsigned int i = 0; i < kSlotsPerBucket; ++i)
        if (bucket[i].muId == id)
            return bucket[i].mpInstance;
    return nullptr;
}

} // namespace Qorv
