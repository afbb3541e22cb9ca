#pragma once
// Node allocator over a shared pool that overflows to a memory token. A node
// goes back to the pool exactly when its address lies in the pool's array.
#include "engine/core/memory/AllocationList.h"
#include "engine/core/memory/MallocAllocator.h"

namespace Qorv {

template <class NodeT>
class MallocBackedSharedAllocationListAllocator : public Allocator<NodeT>
{
public:
    MallocBackedSharedAllocationListAllocator(AllocationList<NodeT>* pool, Memory::Token* token)
        : mpPool(pool), mHeap(token)
    {}
    void* _Allocate() override
    {
        void* node = mpPool->Allocate();
        return node ? node : mHeap._Allocate();
    }
    void _Release(void* node) override
    {
        if (mpPool->Owns(node))
            mpPool->Release(node);
        else
            mHeap._Release(node);
    }
    AllocationList<NodeT>* GetPool() const { return mpPool; }

private:
    AllocationList<NodeT>* mpPool;
    MallocAllocator<NodeT> mHeap;
};

} // namespace Qorv
