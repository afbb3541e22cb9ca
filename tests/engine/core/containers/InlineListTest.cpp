/*
 * Tests a doubly linked list whose nodes are embedded in the caller's own objects, so linking
 * needs no separate node storage. Values walks a list from head to tail and, on the way, checks
 * back links, tail and count, so comparing its result also verifies the structure. The swap and
 * sort tests build their lists with a fixture that owns the items, while the others use local
 * items.
 */
#include "engine/core/containers/InlineList.h"
#include "engine/core/containers/ListNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using Qorv::InlineList;
using Qorv::ListNode;

namespace {

// The node holds the address of its Item, which is how a list walk gets from node to value; the
// Item must therefore stay at one address while it is linked.
struct Item
{
    int value;
    ListNode node;
    explicit Item(int v) : value(v), node(this) {}
};

// Sort passes the nodes' data pointers, so the arguments are Items and not ListNodes.
bool LessItem(const void* a, const void* b)
{
    return static_cast<const Item*>(a)->value < static_cast<const Item*>(b)->value;
}

bool EqualItem(const void* a, const void* b)
{
    return static_cast<const Item*>(a)->value == static_cast<const Item*>(b)->value;
}

// Values from head to tail, checking that the back links mirror the forward ones.
std::vector<int> Values(const InlineList& list)
{
    std::vector<int> out;
    const ListNode* prev = nullptr;
    for (const ListNode* n = list.GetHead(); n; n = n->GetNext())
    {
        EXPECT_EQ(prev, n->GetPrev());
        out.push_back(static_cast<Item*>(n->GetData())->value);
        prev = n;
    }
    // prev ends on the last node visited, or stays null for an empty list, and must equal the tail
    // in both cases.
    EXPECT_EQ(prev, list.GetTail());
    EXPECT_EQ(out.size(), list.GetCount());
    return out;
}

struct Fixture
{
    // Items are allocated one by one so that growing this vector moves just the pointers and
    // leaves the linked nodes in place.
    std::vector<Item*> items;
    InlineList list;
    explicit Fixture(std::vector<int> values)
    {
        for (int v : values)
        {
            items.push_back(new Item(v));
            list.PushBack(&items.back()->node);
        }
    }
    ~Fixture()
    {
        // Clear resets the links inside the nodes, so it has to run before the items holding them
        // are deleted.
        list.Clear();
        for (Item* i : items)
            delete i;
    }
};

} // namespace

TEST(InlineList, PushPopAndInsertKeepBothDirectionsConsistent)
{
    // Declared before the list, so they are destroyed after it.
    Item a(1), b(2), c(3), d(4);
    InlineList list;
    EXPECT_EQ(nullptr, list.PopFront());
    list.InsertAfter(nullptr, &b.node); // empty list: becomes head and tail
    list.PushFront(&a.node);
    list.PushBack(&d.node);
    list.InsertAfter(&b.node, &c.node);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), Values(list));
    EXPECT_TRUE(list.IsInList(&c.node));
    EXPECT_EQ(&c.node, list.Find(&c));
    list.Remove(&c.node);
    EXPECT_FALSE(list.IsInList(&c.node));
    // Removal also resets the node's own links, leaving no stale pointer into the list.
    EXPECT_EQ(nullptr, c.node.GetNext());
    EXPECT_EQ(&d.node, list.PopBack());
    EXPECT_EQ(nullptr, d.node.GetPrev());
    EXPECT_EQ((std::vector<int>{1, 2}), Values(list));
    list.Clear();
    EXPECT_EQ(nullptr, a.node.GetNext());
    EXPECT_TRUE(list.IsEmpty());
}

TEST(InlineList, PopFrontOnOneNodeListEmptiesIt)
{
    Item a(1);
    InlineList list;
    list.PushBack(&a.node);
    EXPECT_EQ(&a.node, list.PopFront());
    EXPECT_EQ(nullptr, list.GetHead());
    EXPECT_EQ(nullptr, list.GetTail());
    EXPECT_EQ(0u, list.GetCount());
}

TEST(InlineList, SwapHandlesAdjacentEndsAndSelf)
{
    struct Case
    {
        int a, b;
        std::vector<int> expected;
    };
    // a and b are positions in 1 2 3 4. The cases cover neighbours in either order, both ends, an
    // inner pair, a node with itself, and nodes one apart: swapping positions 1 and 3 gives 1 4 3
    // 2.
    const Case cases[] = {
        {0, 1, {2, 1, 3, 4}}, {1, 0, {2, 1, 3, 4}}, {0, 3, {4, 2, 3, 1}},
        {1, 2, {1, 3, 2, 4}}, {2, 2, {1, 2, 3, 4}}, {1, 3, {1, 4, 3, 2}},
    };
    for (const Case& c : cases)
    {
        Fixture f({1, 2, 3, 4});
        f.list.Swap(&f.items[c.a]->node, &f.items[c.b]->node);
        EXPECT_EQ(c.expected, Values(f.list)) << "swap " << c.a << "," << c.b;
    }
}

TEST(InlineList, SortOrdersAscendingAndKeepsEveryNode)
{
    // Covers an empty list, a single node, equal values, descending order and scattered
    // duplicates.
    const std::vector<std::vector<int>> inputs = {
        {}, {7}, {3, 1, 2}, {5, 5, 5, 5}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4},
    };
    for (const auto& input : inputs)
    {
        Fixture f(input);
        f.list.Sort(LessItem, EqualItem);
        std::vector<int> expected = input;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, Values(f.list));
    }
}

// Sorted input is the worst case for a quicksort that pivots on an end node: it would recurse
// about 100000 levels and could exhaust the stack.
TEST(InlineList, SortOfALongSortedListNeitherRecursesDeeplyNorLosesNodes)
{
    std::vector<int> values;
    for (int i = 0; i < 100000; ++i)
        values.push_back(i);
    Fixture f(values);
    f.list.Sort(LessItem, EqualItem);
    EXPECT_EQ(values, Values(f.list));
}
