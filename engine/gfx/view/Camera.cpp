#include "engine/gfx/view/Camera.h"

namespace Qorv {

void Camera::Clear(uint32_t flags, const RenderContext::ClearValues& values)
{
    if (RenderContext* context = RenderContext::GetCurrent())
        context->Clear(flags, values);
}

} // namespace Qorv
