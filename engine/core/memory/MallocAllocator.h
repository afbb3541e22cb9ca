/*
 * Gives each node its own Memory::Malloc block, sized and aligned for NodeT; both methods deal in
 * raw memory and run no constructor or destructor.
 */
#pragma once
// Node allocator on a memory token.
#include "engine/core/memory/AllocatorBase.h"
#include "engine/core/memory/Memory.h"

namespace Qorv {

template <class NodeT>
class MallocAllocator : public Allocator<NodeT>
{
public:
    explicit MallocAllocator(Memory::Token* token) : mpToken(token) {}
    void* _Allocate() override { return Memory::Malloc(sizeof(NodeT), mpToken, alignof(NodeT)); }
    void _Release(void* node) override { Memory::Free(node); }

private:
    // Kept by pointer, so the token must outlive the allocator.
    Memory::Token* mpToken;
};

} // namespace Qorv
