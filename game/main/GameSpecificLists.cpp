#include "framework/hooks/GameSpecific.h"

#include "engine/core/containers/LinkedList.h"
#include "engine/core/memory/MallocBackedSharedAllocationListAllocator.h"
#include "engine/core/memory/Memory.h"
#include "game/main/GameMemoryLayout.h"

#include <cstdint>

#include <new>

namespace {

constexpr uint32_t kGlobalListNodes = 5000;

Qorv::Memory::Token sGlobalListToken(Qorv::Memory::kScope, "GlobalLinkedListPool", Qorv::Memory::kCategoryNone,
                                     Qorv::Memory::kTokenFlagCPU);

using GlobalNode = Qorv::LinkedList<void>::Node;

uint64_t suFallbacks = 0;

// Counts the nodes that did not fit in the pool: a level that needs them is
// a level the pool is too small for.
class GlobalListAllocator final : public Qorv::MallocBackedSharedAllocationListAllocator<GlobalNode>
{
public:
    using MallocBackedSharedAllocationListAllocator::MallocBackedSharedAllocationListAllocator;
    void* _Allocate() override
    {
        void* node = MallocBackedSharedAllocationListAllocator::_Allocate();
        if (node && !GetPool()->Owns(node))
            ++suFallbacks;
        return node;
    }
};

} // namespace

uint64_t GameMemoryLayout::GetListNodeFallbackCount()
{
    return suFallbacks;
}

// A pool of 5000 nodes that overflows to the heap, on the token "GlobalLinkedListPool".
Qorv::AllocatorBase* GameSpecific::GetGlobalLinkedListAllocator()
{
    static Qorv::AllocatorBase* spAllocator = nullptr;
    if (spAllocator)
        return spAllocator;

    void* poolMemory = Qorv::Memory::Malloc(sizeof(Qorv::AllocationList<GlobalNode>), &sGlobalListToken);
    if (!poolMemory)
        return nullptr;
    auto* pool = new (poolMemory) Qorv::AllocationList<GlobalNode>(kGlobalListNodes, &sGlobalListToken);
    spAllocator = new GlobalListAllocator(pool, &sGlobalListToken);
    return spAllocator;
}
