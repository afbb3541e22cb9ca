#pragma once
// Untyped core of the pooled doubly linked list: the linking code, shared by
// every LinkedList<T>. Nodes come from an exchangeable node allocator.
#include <cstdint>

namespace Qorv {

class AllocatorBase;

// The global node allocator behind every list that names no pool of its own;
// set once at start-up by LinkedList<void>::Init.
extern AllocatorBase* gpGlobalNodePoolAllocator;

class LinkedListBase
{
public:
    struct NodeBase
    {
        NodeBase* prev;
        NodeBase* next;
    };

    explicit LinkedListBase(AllocatorBase* allocator) : mpAllocator(allocator) {}
    LinkedListBase(const LinkedListBase&) = delete;
    LinkedListBase& operator=(const LinkedListBase&) = delete;

    uint32_t GetCount() const { return muCount; }
    bool IsEmpty() const { return muCount == 0; }
    NodeBase* GetHeadNode() const { return mpHead; }
    NodeBase* GetTailNode() const { return mpTail; }
    AllocatorBase* GetAllocator() const { return mpAllocator; }

    void PushFront(NodeBase* node);
    void PushBack(NodeBase* node);
    // On an empty list node becomes head and tail; a null `before` appends.
    void InsertBefore(NodeBase* before, NodeBase* node);
    // Null is ignored; the node's links are cleared. The node is not released.
    void Remove(NodeBase* node);
    NodeBase* PopFront(); // unlinked, not released; null when empty
    NodeBase* PopBack();
    // Unlinks every node and hands it back to the allocator.
    void Clear();

protected:
    void* _allocateNode();
    void _releaseNode(NodeBase* node);

    AllocatorBase* mpAllocator;
    NodeBase* mpHead = nullptr;
    NodeBase* mpTail = nullptr;
    uint32_t muCount = 0;
};

} // namespace Qorv
