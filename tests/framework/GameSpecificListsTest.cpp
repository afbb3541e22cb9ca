/*
 * Fills the game's global linked-list pool and one node more, to pin down the order in which nodes
 * are handed out, the fallback to the heap and the return of every node.
 */
#include "engine/core/LinkedList.h"
#include "engine/core/MallocBackedSharedAllocationListAllocator.h"
#include "game/world/GameSpecific.h"

#include <gtest/gtest.h>

#include <vector>

using GlobalNode = Qorv::LinkedList<void>::Node;

TEST(GlobalLinkedListPool, HandsOutIndex4999FirstAndTakesThe5001stNodeFromTheHeap)
{
    auto* allocator = static_cast<Qorv::MallocBackedSharedAllocationListAllocator<GlobalNode>*>(
        GameSpecific::GetGlobalLinkedListAllocator());
    ASSERT_NE(nullptr, allocator);
    EXPECT_EQ(allocator, GameSpecific::GetGlobalLinkedListAllocator());
    Qorv::AllocationList<GlobalNode>* pool = allocator->GetPool();
    ASSERT_EQ(5000u, pool->GetCapacity());
    ASSERT_EQ(5000u, pool->GetFreeCount());

    // Lists take their nodes from the allocator set here, so it is detached only after Clear() has
    // given them back.
    Qorv::LinkedList<void>::Init(allocator);
    Qorv::LinkedList<int> list; // any element type shares the void-node pool
    // One more than the capacity: the first push gets the array's last node, and push 5001 finds
    // the pool empty.
    std::vector<int> values(5001);
    for (int& v : values)
        ASSERT_TRUE(list.PushBack(&v));
    EXPECT_EQ(static_cast<void*>(pool->GetNodeArray() + 4999), static_cast<void*>(list.GetHead()));
    EXPECT_FALSE(pool->Owns(list.GetTail()));
    EXPECT_EQ(0u, pool->GetFreeCount());

    list.PopBack(); // the heap node is freed, not pushed into the pool
    EXPECT_EQ(0u, pool->GetFreeCount());
    list.Clear();
    EXPECT_EQ(5000u, pool->GetFreeCount());
    Qorv::LinkedList<void>::Init(nullptr);
}
