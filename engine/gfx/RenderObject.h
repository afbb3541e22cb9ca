#pragma once
// Least body of a RenderObject: the opaque image of its file.
#include "engine/gfx/GfxBlobResource.h"

namespace Qorv {

class RenderObject : public GfxBlobResource
{
};

} // namespace Qorv
