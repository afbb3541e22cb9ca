#include "engine/gfx/anim/SplineFile.h"

#include "engine/gfx/anim/Spline.h"

namespace Qorv {

Spline* SplineFile::Read(SerialData& data, Status* status)
{
    return static_cast<Spline*>(GfxBlobResource::ReadNew(new Spline(), data, status));
}

} // namespace Qorv
