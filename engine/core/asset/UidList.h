#pragma once
// One attached-object list of a level: the owner's unique id and the ids of
// the objects attached to it, in data order. Created and freed by
// UidListManager.
#include <cstdint>

#include "engine/core/containers/ListNode.h"

namespace Qorv {

class UidList
{
public:
    UidList(const uint64_t& owner, int count, uint64_t* entries);
    UidList(const UidList&) = delete;
    UidList& operator=(const UidList&) = delete;

    int GetCount() const { return miCount; }
    const uint64_t& GetOwner() const { return muOwner; }
    // index must lie in 0 .. count - 1.
    void SetEntry(int index, const uint64_t& id);
    uint64_t GetEntry(int index) const;

    ListNode& GetListNode() { return mNode; }

private:
    int miCount;
    uint64_t muOwner;
    ListNode mNode;
    uint64_t* mpEntries;
};

} // namespace Qorv
