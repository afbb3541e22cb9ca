#pragma once
// Calls active update objects in the pre-collision, post-collision and per-frame passes.
#include <cstddef>

class CUpdateManager {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    void PerFrameUpdate(float runTime);
};
