#pragma once
// The render camera of a view and of the render system's full-screen clear:
// one engine camera, set from the forms gameplay code works with.
#include "engine/gfx/view/Camera.h"

class LCamera
{
public:
    LCamera();
    virtual ~LCamera();
    LCamera(const LCamera&) = delete;
    LCamera& operator=(const LCamera&) = delete;

    Qorv::Camera* GetEngineCamera() { return mpCamera; }
    // Position (0, 0, 5) looking along +z, 80 degrees wide at 4:3, clipping
    // from 1 to 5000, the whole frame buffer as viewport.
    void Init();
    void Begin() { mpCamera->Begin(); }
    void End() { mpCamera->End(); }
    void SetPos(const Qorv::Vector3& position) { mpCamera->SetPosition(position); }
    // A look-at point equal to the position looks along +z.
    void SetPosLookAtUp(const Qorv::Vector3& position, const Qorv::Vector3& lookAt, const Qorv::Vector3& up);

private:
    Qorv::Camera* mpCamera;
};
