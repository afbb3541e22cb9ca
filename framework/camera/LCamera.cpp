/*
 * Translates gameplay camera descriptions into the axes, lens and viewport of one engine camera.
 * The constructor creates that camera and Init gives it usable defaults, so the setters can be
 * called in any order afterwards. SetPosRot and SetPosLookAtUp both replace position, left, up and
 * at together, and GetRot and GetYaw read the orientation back from those axes.
 */
#include "framework/camera/LCamera.h"

#include "engine/collision/maths/MathUtil.h"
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
    // Gives up this object's reference instead of deleting, since the engine camera is reference
    // counted.
    if (mpCamera)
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

void LCamera::SetPosRot(const Qorv::Vector3& position, const Qorv::Quat& q)
{
    // The formulas expect a unit quaternion. A quarter turn about y (y and w about 0.7071) gives
    // left (0, 0, -1), up (0, 1, 0) and at (1, 0, 0).
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    mpCamera->SetPosition(position);
    mpCamera->SetLeft(
        Qorv::Vector3(1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y + 2.0f * w * z, 2.0f * x * z - 2.0f * w * y));
    mpCamera->SetUp(
        Qorv::Vector3(2.0f * x * y - 2.0f * w * z, 1.0f - 2.0f * x * x - 2.0f * z * z, 2.0f * y * z + 2.0f * w * x));
    mpCamera->SetAt(
        Qorv::Vector3(2.0f * x * z + 2.0f * w * y, 2.0f * y * z - 2.0f * w * x, 1.0f - 2.0f * x * x - 2.0f * y * y));
}

void LCamera::SetPosLookAtUp(const Qorv::Vector3& position, const Qorv::Vector3& lookAt, const Qorv::Vector3& up)
{
    Qorv::Vector3 f = lookAt - position;
    if (f.x == 0.0f && f.y == 0.0f && f.z == 0.0f)
        f = Qorv::Vector3(0.0f, 0.0f, 1.0f);
    // The given up is a hint: left is made perpendicular to it and the view direction, then up is
    // rebuilt from those two. An up parallel to the view direction would make left zero.
    const Qorv::Vector3 left = Qorv::Cross(up, f);
    mpCamera->SetPosition(position);
    mpCamera->SetAt(f);
    mpCamera->SetUp(Qorv::Cross(f, left));
    mpCamera->SetLeft(left);
}

void LCamera::GetRot(Qorv::Quat& rotation) const
{
    Qorv::muLookAtToQuat(rotation, mpCamera->GetAt(), mpCamera->GetUp());
}

float LCamera::GetYaw() const
{
    return Qorv::muGetYawFromHeadingVec(mpCamera->GetAt());
}
