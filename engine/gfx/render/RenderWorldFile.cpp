#include "engine/gfx/render/RenderWorldFile.h"

#include "engine/gfx/render/RenderWorld.h"

namespace Qorv {

RenderWorld* RenderWorldFile::Read(SerialData& data, Status* status)
{
    return static_cast<RenderWorld*>(GfxBlobResource::ReadNew(new RenderWorld(), data, status));
}

} // namespace Qorv
