#pragma once
// Least body of a Spline: the opaque image of its file.
#include "engine/gfx/GfxBlobResource.h"

namespace Qorv {

class Spline : public GfxBlobResource
{
};

} // namespace Qorv
