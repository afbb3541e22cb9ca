#include "engine/gfx/view/LCamera.h"

#include "engine/core/math/VectorMath.h"
#include "engine/gfx/device/RenderContext.h"

void LCamera::Init()
{
    mCamera.SetPosition(Qorv::Vector3(0.0f, 0.0f, 5.0f));
    mCamera.SetAt(Qorv::Vector3(0.0f, 0.0f, 1.0f));
    unsigned int width = 0, height = 0;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    mCamera.SetViewport(Qorv::Vector4(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
}

void LCamera::SetPosLookAtUp(const Qorv::Vector3& position, const Qorv::Vector3& lookAt, const Qorv::Vector3&)
{
    Qorv::Vector3 at = lookAt - position;
    const float length = Qorv::VectorLength(at);
    at = length > 0.0f ? at * (1.0f / length) : Qorv::Vector3(0.0f, 0.0f, 1.0f);
    mCamera.SetPosition(position);
    mCamera.SetAt(at);
}
