/*
 * Links, unlinks, reorders and sorts nodes that live inside the listed objects, so only pointers
 * and the count change. Insertions and removals keep mpHead, mpTail, muCount and both links of
 * each neighbour in step; a null mpPrev marks the head and a null mpNext the tail. Sort works on
 * mpNext alone, letting the back links go stale, and restores them with the ends in one last pass.
 */
#include "engine/core/containers/InlineList.h"

#include "engine/core/containers/ListNode.h"

namespace Qorv {

InlineList::~InlineList()
{
    Clear();
}

bool InlineList::IsInList(const ListNode* node) const
{
    for (const ListNode* n = mpHead; n; n = n->mpNext)
    {
        if (n == node)
            return true;
    }
    return false;
}

ListNode* InlineList::Find(const void* data) const
{
    for (ListNode* n = mpHead; n; n = n->mpNext)
    {
        if (n->mpData == data)
            return n;
    }
    return nullptr;
}

void InlineList::PushFront(ListNode* node)
{
    node->mpPrev = nullptr;
    node->mpNext = mpHead;
    if (mpHead)
        mpHead->mpPrev = node;
    else
        mpTail = node;
    mpHead = node;
    ++muCount;
}

void InlineList::PushBack(ListNode* node)
{
    node->mpNext = nullptr;
    node->mpPrev = mpTail;
    if (mpTail)
        mpTail->mpNext = node;
    else
        mpHead = node;
    mpTail = node;
    ++muCount;
}

// With a null `after` on a non-empty list the node goes to the front, as nothing precedes it.
void InlineList::InsertAfter(ListNode* after, ListNode* node)
{
    if (!mpHead || !after)
    {
        if (!mpHead)
            PushBack(node);
        else
            PushFront(node);
        return;
    }
    node->mpPrev = after;
    node->mpNext = after->mpNext;
    if (after->mpNext)
        after->mpNext->mpPrev = node;
    else
        mpTail = node;
    after->mpNext = node;
    ++muCount;
}

// The links do not tell which list a node is in: a null mpPrev is read as "is the head". An
// unlinked node passed here would therefore reset both ends to null and still lower muCount.
void InlineList::Remove(ListNode* node)
{
    if (node->mpPrev)
        node->mpPrev->mpNext = node->mpNext;
    else
        mpHead = node->mpNext;
    if (node->mpNext)
        node->mpNext->mpPrev = node->mpPrev;
    else
        mpTail = node->mpPrev;
    node->mpPrev = nullptr;
    node->mpNext = nullptr;
    --muCount;
}

ListNode* InlineList::PopFront()
{
    ListNode* node = mpHead;
    if (node)
        Remove(node);
    return node;
}

ListNode* InlineList::PopBack()
{
    ListNode* node = mpTail;
    if (node)
        Remove(node);
    return node;
}

void InlineList::Swap(ListNode* a, ListNode* b)
{
    if (a == b)
        return;
    // Exchanging the names when b directly precedes a leaves a single adjacent order to handle
    // below.
    if (b->mpNext == a)
    {
        ListNode* t = a;
        a = b;
        b = t;
    }
    if (a->mpNext == b)
    {
        // Adjacent: a is directly before b.
        ListNode* before = a->mpPrev;
        ListNode* after = b->mpNext;
        b->mpPrev = before;
        b->mpNext = a;
        a->mpPrev = b;
        a->mpNext = after;
        if (before)
            before->mpNext = b;
        if (after)
            after->mpPrev = a;
    }
    else
    {
        // Neighbours need their own case above: with a directly before b, copying b->mpPrev into a
        // would make a point to itself.
        ListNode* aPrev = a->mpPrev;
        ListNode* aNext = a->mpNext;
        a->mpPrev = b->mpPrev;
        a->mpNext = b->mpNext;
        b->mpPrev = aPrev;
        b->mpNext = aNext;
        if (a->mpPrev)
            a->mpPrev->mpNext = a;
        if (a->mpNext)
            a->mpNext->mpPrev = a;
        if (b->mpPrev)
            b->mpPrev->mpNext = b;
        if (b->mpNext)
            b->mpNext->mpPrev = b;
    }
    // The else matters: two separate tests would turn the head from a to b and straight back to a.
    if (mpHead == a)
        mpHead = b;
    else if (mpHead == b)
        mpHead = a;
    if (mpTail == a)
        mpTail = b;
    else if (mpTail == b)
        mpTail = a;
}

void InlineList::Clear()
{
    ListNode* n = mpHead;
    while (n)
    {
        // Read before the links are cleared, or the walk would stop at the first node.
        ListNode* next = n->mpNext;
        n->mpPrev = nullptr;
        n->mpNext = nullptr;
        n = next;
    }
    mpHead = nullptr;
    mpTail = nullptr;
    muCount = 0;
}

// Merges two null-terminated runs linked by next only; a run's first element
// wins ties, which keeps the sort stable.
ListNode* InlineList::_mergeRuns(ListNode* a, ListNode* b, LessFn lessThan) const
{
    // A stack node in front of the result spares a special case for the first element.
    ListNode head;
    ListNode* tail = &head;
    while (a && b)
    {
        if (lessThan(b->mpData, a->mpData))
        {
            tail->mpNext = b;
            b = b->mpNext;
        }
        else
        {
            tail->mpNext = a;
            a = a->mpNext;
        }
        tail = tail->mpNext;
    }
    // At most one run still has nodes, already in order and null-terminated, so it is attached
    // whole. A null b thus returns a unchanged.
    tail->mpNext = a ? a : b;
    return head.mpNext;
}

// Bottom-up merge sort: a quicksort on the first node degrades to quadratic
// time and linear recursion depth on lists that are already sorted.
void InlineList::Sort(LessFn lessThan, LessFn equalTo)
{
    (void)equalTo;
    if (muCount < 2)
        return;

    // Runs of width 1, 2, 4, ... are merged pairwise in place of a recursion.
    ListNode* list = mpHead;
    // Each pass leaves sorted runs of twice the width. For 3, 1, 2: width 1 gives 1, 3, 2; width 2
    // merges 1, 3 with 2 into 1, 2, 3; width 4 ends the loop.
    for (uint32_t width = 1; width < muCount; width *= 2)
    {
        ListNode out;
        ListNode* outTail = &out;
        ListNode* rest = list;
        while (rest)
        {
            ListNode* a = rest;
            ListNode* cut = a;
            for (uint32_t i = 1; i < width && cut->mpNext; ++i)
                cut = cut->mpNext;
            ListNode* b = cut->mpNext;
            // _mergeRuns stops at null, so each run is cut off from the rest of the list first.
            cut->mpNext = nullptr;
            ListNode* bEnd = b;
            for (uint32_t i = 1; i < width && bEnd && bEnd->mpNext; ++i)
                bEnd = bEnd->mpNext;
            // Saved before b's end is cut. When b is null, a was the last run and the pass ends.
            rest = bEnd ? bEnd->mpNext : nullptr;
            if (bEnd)
                bEnd->mpNext = nullptr;
            outTail->mpNext = _mergeRuns(a, b, lessThan);
            // Moves to the end of the merged run, where the next pair is attached.
            while (outTail->mpNext)
                outTail = outTail->mpNext;
        }
        list = out.mpNext;
    }

    // Rebuild the back links and the ends.
    ListNode* prev = nullptr;
    for (ListNode* n = list; n; n = n->mpNext)
    {
        n->mpPrev = prev;
        prev = n;
    }
    mpHead = list;
    mpTail = prev;
}

} // namespace Qorv
