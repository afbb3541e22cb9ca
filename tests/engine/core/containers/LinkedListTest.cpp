/*
 * Tests a linked list that stores pointers to the caller's data in nodes drawn from a fixed pool,
 * along with the pool, the iterator and an allocator that falls back to the heap. Adding takes a
 * node from the pool, and removing, popping or clearing returns it, so the tests read the pool's
 * free count to see where nodes went. A pool is declared before the list using it and therefore
 * outlives it.
 */
#include "engine/core/containers/LinkedList.h"
#include "engine/core/memory/MallocBackedSharedAllocationListAllocator.h"

#include <gtest/gtest.h>

#include <vector>

using Qorv::AllocationList;
using Qorv::LinkedList;
using Qorv::LinkedListIterator;

namespace {

Qorv::Memory::Token sTestToken(Qorv::Memory::kTransient, "LinkedListTest", Qorv::Memory::kCategoryNone, 0);

using IntList = LinkedList<int>;
using IntNode = IntList::Node;

// Follows forward links only, so it says nothing about the back links.
std::vector<int> Values(const IntList& list)
{
    std::vector<int> out;
    for (IntNode* n = list.GetHead(); n; n = IntList::GetNext(n))
        out.push_back(*n->data);
    return out;
}

} // namespace

// From four nodes, indexes 3 and 2 come out first. Releasing 3 puts it on top, so it returns ahead
// of 1 and 0, and the next request gets null.
TEST(AllocationList, HandsOutTheLastIndexFirstAndIsLastInFirstOut)
{
    AllocationList<IntNode> pool(4, &sTestToken);
    IntNode* base = pool.GetNodeArray();
    IntNode* a = pool.Allocate();
    IntNode* b = pool.Allocate();
    EXPECT_EQ(base + 3, a);
    EXPECT_EQ(base + 2, b);
    pool.Release(a);
    EXPECT_EQ(a, pool.Allocate());
    EXPECT_EQ(base + 1, pool.Allocate());
    EXPECT_EQ(base + 0, pool.Allocate());
    EXPECT_EQ(nullptr, pool.Allocate());
}

TEST(LinkedList, AnExhaustedPoolLinksNothing)
{
    AllocationList<IntNode> pool(2, &sTestToken);
    int v[3] = {1, 2, 3};
    IntList list(&pool);
    EXPECT_TRUE(list.PushBack(&v[0]));
    EXPECT_TRUE(list.PushFront(&v[1]));
    EXPECT_FALSE(list.PushBack(&v[2]));
    EXPECT_EQ((std::vector<int>{2, 1}), Values(list));
    // Popping returns the data pointer and gives the node back, so one of the two nodes is free
    // again.
    EXPECT_EQ(&v[1], list.PopFront());
    EXPECT_EQ(1u, pool.GetFreeCount());
    list.Remove(&v[2]); // not in the list
    EXPECT_EQ(1u, list.GetCount());
    // Clear must return the remaining node to the pool, bringing the free count back to 2.
    list.Clear();
    EXPECT_EQ(2u, pool.GetFreeCount());
}

TEST(LinkedList, InsertBeforeFindAndRemoveByData)
{
    AllocationList<IntNode> pool(8, &sTestToken);
    int v[4] = {1, 2, 3, 4};
    IntList list(&pool);
    list.InsertBefore(nullptr, &v[3]); // empty list: becomes head and tail
    list.InsertBefore(list.GetHead(), &v[0]);
    // The list grows from 4 to 1 4, then 1 3 4, then 1 2 3 4; Find supplies the node to insert in
    // front of.
    list.InsertBefore(list.Find(&v[3]), &v[2]);
    list.InsertBefore(list.Find(&v[2]), &v[1]);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), Values(list));
    // Elements are identified by the address of their data, not by the value stored there.
    list.Remove(&v[2]);
    EXPECT_EQ(&v[3], list.PopBack());
    EXPECT_EQ((std::vector<int>{1, 2}), Values(list));
}

TEST(LinkedList, SetNodePoolSwitchesToTheNewPool)
{
    AllocationList<IntNode> first(1, &sTestToken);
    AllocationList<IntNode> second(1, &sTestToken);
    int v = 7;
    IntList list(&first);
    // The switch happens while the list is empty, so no node from the first pool is still linked.
    list.SetNodePool(&second);
    list.PushBack(&v);
    EXPECT_EQ(1u, first.GetFreeCount());
    EXPECT_EQ(0u, second.GetFreeCount());
}

TEST(LinkedListIterator, RemovingTheCurrentElementThenAdvancingContinuesWithTheNext)
{
    AllocationList<IntNode> pool(8, &sTestToken);
    int v[5] = {0, 1, 2, 3, 4};
    IntList list(&pool);
    for (int& x : v)
        list.PushBack(&x);

    std::vector<int> visited;
    // The iterator remembers the next node, so removals go through it to keep that memory valid.
    // Removing 1 while standing on it still leads to 2; removing 3 while on 2 must move the
    // remembered node on to 4.
    for (LinkedListIterator<int> it(list); !it.IsDone(); it.Advance())
    {
        int value = *it.GetData();
        visited.push_back(value);
        if (value == 1)
            it.Remove(&v[1]); // the current element
        if (value == 2)
            it.Remove(&v[3]); // the remembered next element
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 4}), visited);
    EXPECT_EQ((std::vector<int>{0, 2, 4}), Values(list));
}

TEST(LinkedListIterator, AnEmptyListIsDoneAtOnce)
{
    AllocationList<IntNode> pool(1, &sTestToken);
    IntList list(&pool);
    LinkedListIterator<int> it(list);
    EXPECT_TRUE(it.IsDone());
}

// The pool holds two nodes, so the third request comes from the heap. Release has to tell the two
// kinds apart, since a heap node is freed and a pool node goes back on the free list.
TEST(MallocBackedAllocator, OverflowsToTheHeapAndFreesHeapNodesOnRelease)
{
    using VoidNode = LinkedList<void>::Node;
    AllocationList<VoidNode> pool(2, &sTestToken);
    Qorv::MallocBackedSharedAllocationListAllocator<VoidNode> allocator(&pool, &sTestToken);
    void* a = allocator._Allocate();
    void* b = allocator._Allocate();
    void* heap = allocator._Allocate();
    EXPECT_TRUE(pool.Owns(a));
    EXPECT_TRUE(pool.Owns(b));
    EXPECT_FALSE(pool.Owns(heap));
    allocator._Release(heap); // freed, not pushed: the pool stays empty
    EXPECT_EQ(0u, pool.GetFreeCount());
    allocator._Release(a);
    EXPECT_EQ(1u, pool.GetFreeCount());
    allocator._Release(b);
}
