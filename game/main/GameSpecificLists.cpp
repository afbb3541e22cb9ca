#include "framework/hooks/GameSpecific.h"

#include "engine/core/containers/LinkedList.h"
#include "engine/core/memory/MallocBackedSharedAllocationListAllocator.h"
#include "engine/core/memory/Memory.h"

#include <new>

namespace {

constexpr uint32_t kGlobalListNodes = 5000;

Qorv::Memory::Token sGlobalListToken(Qorv::Memory::kScope, "GlobalLinkedListPool", Qorv::Memory::kCategoryNone,
                                     Qorv::Memory::kTokenFlagCPU);

using GlobalNode = Qorv::LinkedList<void>::Node;

} // namespace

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
    spAllocator = new Qorv::MallocBackedSharedAllocationListAllocator<GlobalNode>(pool, &sGlobalListToken);
    return spAllocator;
}
