#pragma once
// Least body of a RenderWorld: the opaque image of its file.
#include "engine/gfx/device/GfxBlobResource.h"

namespace Qorv {

class RenderWorld : public GfxBlobResource
{};

} // namespace Qorv
