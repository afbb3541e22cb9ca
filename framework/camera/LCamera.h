#pragma once
// The render camera of a view and of the render system's full-screen clear:
// one engine camera, set from the forms gameplay code works with. All camera
// state lives in the engine camera.
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/gfx/view/Camera.h"

class LCamera
{
public:
    LCamera();
    virtual ~LCamera();
    LCamera(const LCamera&) = delete;
    LCamera& operator=(const LCamera&) = delete;

    Qorv::Camera* GetEngineCamera() { return mpCamera; }
    const Qorv::Camera* GetEngineCamera() const { return mpCamera; }
    // Position (0, 0, 5) looking along +z, 80 degrees wide at 4:3, clipping
    // from 1 to 5000, the whole frame buffer as viewport.
    void Init();
    void Begin() { mpCamera->Begin(); }
    void End() { mpCamera->End(); }
    void SetPos(const Qorv::Vector3& position) { mpCamera->SetPosition(position); }
    // The axes are the rows of the rotation's matrix: left, up, at.
    void SetPosRot(const Qorv::Vector3& position, const Qorv::Quat& rotation);
    // A look-at point equal to the position looks along +z.
    void SetPosLookAtUp(const Qorv::Vector3& position, const Qorv::Vector3& lookAt, const Qorv::Vector3& up);
    void GetRot(Qorv::Quat& rotation) const;
    float GetYaw() const;
    void SetHorizFOV(float radians) { mpCamera->SetHorizFov(radians); }
    void SetNearClipPlane(float value) { mpCamera->SetClipPlane(Qorv::Camera::Near, value); }
    void SetFarClipPlane(float value) { mpCamera->SetClipPlane(Qorv::Camera::Far, value); }
    bool GetScreenCoords(Qorv::Vector3& out, const Qorv::Vector3& world) const
    {
        return mpCamera->GetScreenCoords(out, world);
    }
    bool GetWorldCoords(Qorv::Vector3& out, const Qorv::Vector3& screen) const
    {
        return mpCamera->GetWorldCoords(out, screen);
    }

private:
    Qorv::Camera* mpCamera;
};
