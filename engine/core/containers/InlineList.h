#pragma once
// Intrusive doubly linked list of ListNodes. Never allocates and never frees:
// the nodes belong to the listed objects. Not thread-safe.
#include <cstdint>

namespace Qorv {

class ListNode;

class InlineList
{
public:
    using LessFn = bool (*)(const void* a, const void* b);

    InlineList() = default;
    ~InlineList(); // Clear
    InlineList(const InlineList&) = delete;
    InlineList& operator=(const InlineList&) = delete;

    ListNode* GetHead() const { return mpHead; }
    ListNode* GetTail() const { return mpTail; }
    uint32_t GetCount() const { return muCount; }
    bool IsEmpty() const { return muCount == 0; }

    bool IsInList(const ListNode* node) const;
    // First node from the head whose data equals the argument, else null.
    ListNode* Find(const void* data) const;

    void PushFront(ListNode* node); // node must be unlinked
    void PushBack(ListNode* node);
    // On an empty list `after` is ignored and node becomes head and tail.
    void InsertAfter(ListNode* after, ListNode* node);
    void Remove(ListNode* node); // node must be in this list; its links are cleared
    ListNode* PopFront();        // null when empty
    ListNode* PopBack();
    // Exchanges the positions of two nodes of this list.
    void Swap(ListNode* a, ListNode* b);
    // Unlinks every node (clearing its links); nodes are not freed.
    void Clear();

    // Orders the nodes ascending by lessThan on their data; equal elements
    // keep no guaranteed order. equalTo is accepted for interface
    // compatibility and never called. Runs in O(n log n) without recursion.
    void Sort(LessFn lessThan, LessFn equalTo);

private:
    ListNode* _mergeRuns(ListNode* a, ListNode* b, LessFn lessThan) const;

    ListNode* mpHead = nullptr;
    ListNode* mpTail = nullptr;
    uint32_t muCount = 0;
};

} // namespace Qorv
