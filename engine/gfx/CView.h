#pragma once
// A view of the game world, looking through one camera of the camera manager.
#include <cstddef>

class CView {
public:
    virtual ~CView() = default;
    void SetCamera(unsigned int camera) { muCamera = camera; }
    unsigned int GetCamera() const { return muCamera; }

    static void* operator new(std::size_t size);
    static void operator delete(void* block);

private:
    unsigned int muCamera = 0;
};
