#pragma once
// Fixed pool of nodes of one type, shared by any number of lists. Hand-out is
// last in, first out; a fresh pool hands out its last node first.
#include <cstdint>

#include "engine/core/memory/Memory.h"

namespace Qorv {

template <class NodeT>
class AllocationList
{
public:
    // The node array and the free-index stack come from token. A pool whose
    // memory could not be allocated has capacity 0 and hands out nothing.
    AllocationList(uint32_t capacity, Memory::Token* token)
    {
        mpNodes = static_cast<NodeT*>(Memory::Malloc(sizeof(NodeT) * capacity, token, alignof(NodeT)));
        mpFree = static_cast<uint32_t*>(Memory::Malloc(sizeof(uint32_t) * capacity, token, 4));
        if (!mpNodes || !mpFree)
        {
            Memory::Free(mpNodes);
            Memory::Free(mpFree);
            mpNodes = nullptr;
            mpFree = nullptr;
            return;
        }
        muCapacity = capacity;
        for (uint32_t i = 0; i < capacity; ++i)
            mpFree[i] = i;
        muFreeCount = capacity;
    }
    ~AllocationList()
    {
        Memory::Free(mpNodes);
        Memory::Free(mpFree);
    }
    AllocationList(const AllocationList&) = delete;
    AllocationList& operator=(const AllocationList&) = delete;

    // Raw storage for one node, or null when the pool is empty.
    NodeT* Allocate()
    {
        if (muFreeCount == 0)
            return nullptr;
        return &mpNodes[mpFree[--muFreeCount]];
    }
    // node must come from this pool (see Owns).
    void Release(void* node) { mpFree[muFreeCount++] = static_cast<uint32_t>(static_cast<NodeT*>(node) - mpNodes); }
    bool Owns(const void* node) const
    {
        const NodeT* n = static_cast<const NodeT*>(node);
        return mpNodes && n >= mpNodes && n < mpNodes + muCapacity;
    }

    uint32_t GetCapacity() const { return muCapacity; }
    uint32_t GetFreeCount() const { return muFreeCount; }
    NodeT* GetNodeArray() const { return mpNodes; }

private:
    NodeT* mpNodes = nullptr;
    uint32_t* mpFree = nullptr;
    uint32_t muFreeCount = 0;
    uint32_t muCapacity = 0;
};

} // namespace Qorv
