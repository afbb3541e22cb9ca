/*
 * Keeps a fixed-size array of pointers to separately allocated entries, filled from the front by
 * one shared add step. No entry is removed before the destructor runs, so an index stays good for
 * the list's whole life.
 */
#include "framework/anim/CAdditiveAnimList.h"

#include <cstring>

CAdditiveAnimList::CAdditiveAnimList(unsigned int capacity) : muCapacity(capacity)
{
    if (capacity == 0)
        return;
    mppEntries = static_cast<SEntry**>(Qorv::Memory::Malloc(sizeof(SEntry*) * capacity, &Qorv::Memory::NewToken, 8));
    if (mppEntries)
        std::memset(mppEntries, 0, sizeof(SEntry*) * capacity);
    else
        muCapacity = 0;
}

CAdditiveAnimList::~CAdditiveAnimList()
{
    for (unsigned int i = 0; i < muCount; ++i)
        Qorv::Memory::Free(mppEntries[i]);
    Qorv::Memory::Free(mppEntries);
}

unsigned int CAdditiveAnimList::AddAnim(Qorv::Animation* animation)
{
    return _add(kKindAnimation, animation);
}

unsigned int CAdditiveAnimList::AddExternal(void* data)
{
    return _add(kKindExternal, data);
}

bool CAdditiveAnimList::SetAnim(unsigned int index, Qorv::Animation* animation)
{
    if (index >= muCount || mppEntries[index]->miKind != kKindAnimation)
        return false;
    mppEntries[index]->mpData = animation;
    return true;
}

unsigned int CAdditiveAnimList::_add(int32_t kind, void* data)
{
    // Real indices end at capacity - 1, so the capacity itself can mean failure: in a list of 4,
    // the fifth add returns 4.
    if (muCount >= muCapacity)
        return muCapacity;
    SEntry* entry = static_cast<SEntry*>(Qorv::Memory::Malloc(sizeof(SEntry), &Qorv::Memory::NewToken, 8));
    if (!entry)
        return muCapacity;
    entry->miKind = kind;
    entry->mpData = data;
    mppEntries[muCount] = entry;
    // Returns the old count, which is the new entry's index.
    return muCount++;
}
