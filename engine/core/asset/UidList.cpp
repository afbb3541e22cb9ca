/*
 * Zeroes, writes and reads a fixed number of ids in an array that the creator supplies, so an
 * entry never set reads as 0.
 */
#include "engine/core/asset/UidList.h"

#include <cassert>

namespace Qorv {

UidList::UidList(const uint64_t& owner, int count, uint64_t* entries)
    : miCount(count), muOwner(owner), mNode(this), mpEntries(entries)
{
    for (int i = 0; i < count; ++i)
        mpEntries[i] = 0;
}

void UidList::SetEntry(int index, const uint64_t& id)
{
    assert(index >= 0 && index < miCount);
    // Repeats the assert's test because asserts vanish under NDEBUG; a bad index then writes
    // nothing.
    if (index >= 0 && index < miCount)
        mpEntries[index] = id;
}

uint64_t UidList::GetEntry(int index) const
{
    assert(index >= 0 && index < miCount);
    return index >= 0 && index < miCount ? mpEntries[index] : 0;
}

} // namespace Qorv
