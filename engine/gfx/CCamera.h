#pragma once
// A gameplay camera, registered by number with the camera manager.
#include <cstddef>

class CCamera {
public:
    virtual ~CCamera() = default;

    static void* operator new(std::size_t size);
    static void operator delete(void* block);
};
