#pragma once
// Static hooks through which the framework reaches the game.

namespace Qorv {
class AllocatorBase;
}

class GameSpecific {
public:
    // The shared node allocator of untyped linked lists: a pool of 5000 nodes
    // that overflows to the heap, on the token "GlobalLinkedListPool". Created
    // on the first call; later calls return the same allocator.
    static Qorv::AllocatorBase* GetGlobalLinkedListAllocator();
};
