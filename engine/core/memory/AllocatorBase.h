#pragma once
// Node-allocator interface of the pooled linked lists. An allocator hands out
// raw storage for one node of a fixed type, or null when it has none.
#include <cstddef>

namespace Qorv {

class AllocatorBase
{
public:
    virtual ~AllocatorBase() = default;
    virtual void* _Allocate() = 0;
    virtual void _Release(void* node) = 0;

    // Allocators are created at run time by lists and the game; they live on
    // the list-pool token, never the host heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);
};

// Typed base: one allocator class per node type.
template <class NodeT>
class Allocator : public AllocatorBase
{
public:
    using Node = NodeT;
};

} // namespace Qorv
