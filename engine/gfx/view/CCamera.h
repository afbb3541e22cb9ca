#pragma once
// A gameplay camera, registered by number with the camera manager. Each tick
// the manager runs every camera that is active in at least one view context;
// the camera computes its data record, which the views then read.
#include "engine/gfx/view/SCameraData.h"

#include <cstddef>

class CCamera
{
public:
    virtual ~CCamera() = default;
    // Computes this tick's camera data.
    virtual void Manage(float dt) = 0;
    // Called when the camera gains its first view context / loses its last.
    virtual void Activate() {}
    virtual void Deactivate() {}

    // Public: scripts read and write the field of view directly.
    SCameraData mData;

    static void* operator new(std::size_t size);
    static void operator delete(void* block);
};
