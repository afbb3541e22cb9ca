#pragma once
// Node allocator over a shared pool; null when the pool is empty.
#include "engine/core/memory/AllocationList.h"
#include "engine/core/memory/AllocatorBase.h"

namespace Qorv {

template <class NodeT>
class SharedAllocationListAllocator : public Allocator<NodeT>
{
public:
    explicit SharedAllocationListAllocator(AllocationList<NodeT>* pool) : mpPool(pool) {}
    void* _Allocate() override { return mpPool->Allocate(); }
    void _Release(void* node) override { mpPool->Release(node); }

private:
    AllocationList<NodeT>* mpPool;
};

} // namespace Qorv
