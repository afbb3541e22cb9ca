#include "engine/gfx/device/RenderInternals.h"

#include "platform/gx/Gx.h"

namespace Qorv {

bool RenderInternals::sbDepthTest = true;
bool RenderInternals::sbDepthWrite = true;
bool RenderInternals::sbKnown = false;

void RenderInternals::EnableDepthTest(bool enable)
{
    if (sbKnown && enable == sbDepthTest)
        return;
    sbDepthTest = enable;
    _send();
}

void RenderInternals::EnableDepthWrite(bool enable)
{
    if (sbKnown && enable == sbDepthWrite)
        return;
    sbDepthWrite = enable;
    _send();
}

void RenderInternals::_send()
{
    Gx::SetZMode(sbDepthTest, sbDepthWrite);
    sbKnown = true;
}

} // namespace Qorv
