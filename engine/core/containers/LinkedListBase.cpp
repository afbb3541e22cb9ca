/*
 * Keeps the links, ends and count of a list whose nodes belong to an allocator. Push, insert,
 * remove and pop only relink; Clear also releases each node. LinkedList<T> gets storage from
 * _allocateNode, fills the node and links it here, and after a removal or pop reads what it needs
 * before calling _releaseNode.
 */
#include "engine/core/containers/LinkedListBase.h"

#include "engine/core/memory/AllocatorBase.h"
#include "engine/core/memory/Memory.h"

namespace Qorv {

AllocatorBase* gpGlobalNodePoolAllocator = nullptr;

namespace {
Memory::Token sNodeAllocatorToken(Memory::kScope, "LinkedListAllocator", Memory::kCategoryScopeDefault, 0);
}

// Allocator objects made with new, such as the one a LinkedList creates over its own pool, are
// allocated under this file's token.
void* AllocatorBase::operator new(std::size_t size)
{
    return Memory::Malloc(size, &sNodeAllocatorToken);
}

void AllocatorBase::operator delete(void* block)
{
    Memory::Free(block);
}

void LinkedListBase::PushFront(NodeBase* node)
{
    node->prev = nullptr;
    node->next = mpHead;
    if (mpHead)
        mpHead->prev = node;
    else
        mpTail = node;
    mpHead = node;
    ++muCount;
}

void LinkedListBase::PushBack(NodeBase* node)
{
    node->next = nullptr;
    node->prev = mpTail;
    if (mpTail)
        mpTail->next = node;
    else
        mpHead = node;
    mpTail = node;
    ++muCount;
}

void LinkedListBase::InsertBefore(NodeBase* before, NodeBase* node)
{
    if (!mpHead || !before)
    {
        PushBack(node);
        return;
    }
    node->next = before;
    node->prev = before->prev;
    if (before->prev)
        before->prev->next = node;
    else
        mpHead = node;
    before->prev = node;
    ++muCount;
}

void LinkedListBase::Remove(NodeBase* node)
{
    if (!node)
        return;
    if (node->prev)
        node->prev->next = node->next;
    else
        mpHead = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        mpTail = node->prev;
    node->prev = nullptr;
    node->next = nullptr;
    --muCount;
}

LinkedListBase::NodeBase* LinkedListBase::PopFront()
{
    NodeBase* node = mpHead;
    // Remove ignores null, so popping an empty list returns null and leaves muCount at 0.
    Remove(node);
    return node;
}

LinkedListBase::NodeBase* LinkedListBase::PopBack()
{
    NodeBase* node = mpTail;
    Remove(node);
    return node;
}

// Needs mpAllocator alive, which is why ~LinkedList calls this before deleting an allocator it
// owns.
void LinkedListBase::Clear()
{
    NodeBase* node = mpHead;
    while (node)
    {
        // Read first, since a released node must not be touched again.
        NodeBase* next = node->next;
        node->prev = nullptr;
        node->next = nullptr;
        _releaseNode(node);
        node = next;
    }
    mpHead = nullptr;
    mpTail = nullptr;
    muCount = 0;
}

void* LinkedListBase::_allocateNode()
{
    // A list built before the global allocator was set holds null here; LinkedList::_link looks it
    // up again before calling.
    return mpAllocator ? mpAllocator->_Allocate() : nullptr;
}

void LinkedListBase::_releaseNode(NodeBase* node)
{
    if (mpAllocator)
        mpAllocator->_Release(node);
}

} // namespace Qorv
