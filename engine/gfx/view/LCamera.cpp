/*
 * Wraps one engine camera, created in the constructor and released in the destructor, so the
 * pointer is valid for the object's whole life. Init sets the defaults, and SetPosLookAtUp later
 * replaces the position and all three axes together.
 */
#include "engine/gfx/view/LCamera.h"

#include "engine/core/math/VectorMath.h"
#include "engine/gfx/device/RenderContext.h"

#include <cstdlib>

LCamera::LCamera() : mpCamera(Qorv::Camera::Create())
{
    // The graphics regions are sized for every camera the game makes.
    if (!mpCamera)
        std::abort();
    Init();
}

LCamera::~LCamera()
{
    mpCamera->RemoveRef();
}

void LCamera::Init()
{
    mpCamera->SetPosition(Qorv::Vector3(0.0f, 0.0f, 5.0f));
    mpCamera->SetLeft(Qorv::Vector3(1.0f, 0.0f, 0.0f));
    mpCamera->SetUp(Qorv::Vector3(0.0f, 1.0f, 0.0f));
    mpCamera->SetAt(Qorv::Vector3(0.0f, 0.0f, 1.0f));
    mpCamera->SetHorizFov(1.3962634f);
    mpCamera->SetAspectRatio(1.3333334f);
    mpCamera->SetClipPlane(Qorv::Camera::Near, 1.0f);
    mpCamera->SetClipPlane(Qorv::Camera::Far, 5000.0f);
    mpCamera->SetProjectionMode(Qorv::Camera::Perspective);
    mpCamera->SetRaster(nullptr);
    unsigned int width = 0, height = 0;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    mpCamera->SetViewport(Qorv::Vector4(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
}

void LCamera::SetPosLookAtUp(const Qorv::Vector3& position, const Qorv::Vector3& lookAt, const Qorv::Vector3& up)
{
    Qorv::Vector3 f = lookAt - position;
    if (f.x == 0.0f && f.y == 0.0f && f.z == 0.0f)
        f = Qorv::Vector3(0.0f, 0.0f, 1.0f);
    // The up vector only has to lean the right way, not be square to f, but it must not be
    // parallel to it or left has no direction. Up (0, 1, 0) with f (0, 0, 1) gives left (1, 0, 0),
    // and the second cross product gives back an up square to both. Lengths don't matter, as the
    // camera's setters normalise.
    const Qorv::Vector3 left = Qorv::Cross(up, f);
    mpCamera->SetPosition(position);
    mpCamera->SetLeft(left);
    mpCamera->SetUp(Qorv::Cross(f, left));
    mpCamera->SetAt(f);
}
