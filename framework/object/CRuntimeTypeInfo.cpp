/*
 * Links class infos into one global list and events into a list per class, using pointers inside
 * the objects themselves. Nothing is allocated or unlinked, so whatever is linked must outlive
 * every walk of the lists.
 */
#include "framework/object/CRuntimeTypeInfo.h"

#include "framework/object/EventDefinition.h"

#include <cstring>

CRuntimeTypeInfo* CRuntimeTypeInfo::spHead = nullptr;

CRuntimeTypeInfo::CRuntimeTypeInfo(const char* name) : mpName(name ? name : ""), mpNext(spHead)
{
    spHead = this;
}

void CRuntimeTypeInfo::AddEvent(EventDefinition& definition)
{
    // Of two events with the same name in one class, FindEvent returns the one added last.
    definition.mpNext = mpEvents;
    mpEvents = &definition;
}

const EventDefinition* CRuntimeTypeInfo::FindEvent(const char* name) const
{
    if (!name)
        return nullptr;
    for (const EventDefinition* e = mpEvents; e; e = e->GetNext())
    {
        if (std::strcmp(e->GetName(), name) == 0)
            return e;
    }
    return nullptr;
}

const CRuntimeTypeInfo* CRuntimeTypeInfo::GetRTTI(const char* name)
{
    if (!name)
        return nullptr;
    for (const CRuntimeTypeInfo* info = spHead; info; info = info->mpNext)
    {
        if (std::strcmp(info->mpName, name) == 0)
            return info;
    }
    return nullptr;
}
