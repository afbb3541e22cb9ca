#include "engine/core/containers/LinkedList.h"
#include "engine/core/memory/MallocBackedSharedAllocationListAllocator.h"
#include "framework/hooks/GameSpecific.h"

#include "game/main/GameMemoryLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using GlobalNode = Qorv::LinkedList<void>::Node;

namespace {

// Earlier tests hand the pool's nodes back in their own order. Taking every node and
// returning them by index gives the pool the hand-out order it had when new.
void RestoreFreshOrder(Qorv::AllocationList<GlobalNode>* pool)
{
    std::vector<GlobalNode*> nodes;
    while (GlobalNode* node = pool->Allocate())
        nodes.push_back(node);
    std::sort(nodes.begin(), nodes.end());
    for (GlobalNode* node : nodes)
        pool->Release(node);
}

} // namespace

TEST(GlobalLinkedListPool, HandsOutIndex4999FirstAndTakesThe5001stNodeFromTheHeap)
{
    auto* allocator = static_cast<Qorv::MallocBackedSharedAllocationListAllocator<GlobalNode>*>(
        GameSpecific::GetGlobalLinkedListAllocator());
    ASSERT_NE(nullptr, allocator);
    EXPECT_EQ(allocator, GameSpecific::GetGlobalLinkedListAllocator());
    Qorv::AllocationList<GlobalNode>* pool = allocator->GetPool();
    ASSERT_EQ(5000u, pool->GetCapacity());
    ASSERT_EQ(5000u, pool->GetFreeCount());
    RestoreFreshOrder(pool);

    Qorv::AllocatorBase* const saved = Qorv::gpGlobalNodePoolAllocator; // the game's, when it runs
    Qorv::LinkedList<void>::Init(allocator);
    Qorv::LinkedList<int> list; // any element type shares the void-node pool
    std::vector<int> values(5001);
    const uint64_t fallbacks = GameMemoryLayout::GetListNodeFallbackCount();
    for (int& v : values)
        ASSERT_TRUE(list.PushBack(&v));
    EXPECT_EQ(fallbacks + 1, GameMemoryLayout::GetListNodeFallbackCount()) << "the heap node is counted";
    EXPECT_EQ(static_cast<void*>(pool->GetNodeArray() + 4999), static_cast<void*>(list.GetHead()));
    EXPECT_FALSE(pool->Owns(list.GetTail()));
    EXPECT_EQ(0u, pool->GetFreeCount());

    list.PopBack(); // the heap node is freed, not pushed into the pool
    EXPECT_EQ(0u, pool->GetFreeCount());
    list.Clear();
    EXPECT_EQ(5000u, pool->GetFreeCount());
    Qorv::LinkedList<void>::Init(saved);
}
