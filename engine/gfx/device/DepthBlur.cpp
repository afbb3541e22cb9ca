#include "engine/gfx/device/DepthBlur.h"

namespace Qorv {

bool DepthBlur::sbInitialized = false;

void DepthBlur::Init()
{
    sbInitialized = true;
}

void DepthBlur::Render()
{}

void DepthBlur::Flush()
{}

} // namespace Qorv
