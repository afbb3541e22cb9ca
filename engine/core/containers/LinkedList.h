#pragma once
// Doubly linked list of data pointers whose nodes come from a node allocator:
// the global pool unless the list is given a pool of its own. When the
// allocator yields no node a push links nothing and changes nothing.
#include "engine/core/containers/LinkedListBase.h"
#include "engine/core/memory/AllocationList.h"
#include "engine/core/memory/SharedAllocationListAllocator.h"

#include <new>

namespace Qorv {

template <class T>
class LinkedList : public LinkedListBase
{
public:
    struct Node : NodeBase
    {
        T* data;
    };

    LinkedList() : LinkedListBase(gpGlobalNodePoolAllocator) {}
    // Own allocator over a shared pool.
    explicit LinkedList(AllocationList<Node>* pool)
        : LinkedListBase(new SharedAllocationListAllocator<Node>(pool)), mbOwnsAllocator(true)
    {}
    ~LinkedList()
    {
        Clear();
        if (mbOwnsAllocator)
            delete mpAllocator;
    }

    // Sets the allocator behind every list that names no pool; called once in
    // start-up.
    static void Init(AllocatorBase* allocator) { gpGlobalNodePoolAllocator = allocator; }

    void SetNodePool(AllocationList<Node>* pool)
    {
        if (mbOwnsAllocator)
            delete mpAllocator;
        mpAllocator = new SharedAllocationListAllocator<Node>(pool);
        mbOwnsAllocator = true;
    }

    Node* GetHead() const { return static_cast<Node*>(mpHead); }
    Node* GetTail() const { return static_cast<Node*>(mpTail); }
    static Node* GetNext(const Node* node) { return static_cast<Node*>(node->next); }

    // Each returns false when no node could be had.
    bool PushFront(T* data) { return _link(nullptr, data, true); }
    bool PushBack(T* data) { return _link(nullptr, data, false); }
    bool InsertBefore(Node* before, T* data) { return _link(before, data, false); }

    Node* Find(const T* data) const
    {
        for (NodeBase* n = mpHead; n; n = n->next)
        {
            if (static_cast<Node*>(n)->data == data)
                return static_cast<Node*>(n);
        }
        return nullptr;
    }
    // Data not in the list changes nothing.
    void Remove(const T* data) { Remove(Find(data)); }
    void Remove(Node* node)
    {
        if (!node)
            return;
        LinkedListBase::Remove(node);
        _releaseNode(node);
    }
    T* PopFront() { return _popData(LinkedListBase::PopFront()); }
    T* PopBack() { return _popData(LinkedListBase::PopBack()); }

private:
    bool _link(Node* before, T* data, bool front)
    {
        // Lists of every element type share the global pool of void nodes.
        static_assert(sizeof(Node) == sizeof(NodeBase) + sizeof(void*), "node layout must not depend on T");
        if (!mpAllocator)
            mpAllocator = gpGlobalNodePoolAllocator; // list made before Init
        void* raw = _allocateNode();
        if (!raw)
            return false;
        Node* node = new (raw) Node;
        node->prev = nullptr;
        node->next = nullptr;
        node->data = data;
        if (front)
            LinkedListBase::PushFront(node);
        else if (before)
            LinkedListBase::InsertBefore(before, node);
        else
            LinkedListBase::PushBack(node);
        return true;
    }
    T* _popData(NodeBase* node)
    {
        if (!node)
            return nullptr;
        T* data = static_cast<Node*>(node)->data;
        _releaseNode(node);
        return data;
    }

    bool mbOwnsAllocator = false;
};

// Walks a LinkedList; the iterator's own Remove may take out any element,
// including the current one, during the walk.
template <class T>
class LinkedListIterator
{
public:
    using Node = typename LinkedList<T>::Node;

    explicit LinkedListIterator(LinkedList<T>& list) : mList(list) { Reset(); }

    void Reset()
    {
        mpCurrent = mList.GetHead();
        mpNext = mpCurrent ? LinkedList<T>::GetNext(mpCurrent) : nullptr;
    }
    void Advance()
    {
        mpCurrent = mpNext;
        mpNext = mpCurrent ? LinkedList<T>::GetNext(mpCurrent) : nullptr;
    }
    bool IsDone() const { return !mpCurrent && !mpNext; }
    T* GetData() const { return mpCurrent ? mpCurrent->data : nullptr; }
    Node* GetNode() const { return mpCurrent; }

    void Remove(const T* data)
    {
        Node* node = mList.Find(data);
        if (!node)
            return;
        if (node == mpCurrent)
            mpCurrent = nullptr;
        if (node == mpNext)
            mpNext = LinkedList<T>::GetNext(mpNext);
        mList.Remove(node);
    }
    // Inserts before the current element (before the next one when the
    // current element was removed).
    bool InsertBefore(T* data) { return mList.InsertBefore(mpCurrent ? mpCurrent : mpNext, data); }

private:
    LinkedList<T>& mList;
    Node* mpCurrent = nullptr;
    Node* mpNext = nullptr;
};

} // namespace Qorv
