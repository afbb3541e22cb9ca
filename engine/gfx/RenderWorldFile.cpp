/*
 * Creates an empty render world and returns what the shared blob reader makes of it.
 */
#include "engine/gfx/RenderWorldFile.h"

#include "engine/gfx/RenderWorld.h"

namespace Qorv {

RenderWorld* RenderWorldFile::Read(SerialData& data, Status* status)
{
    return static_cast<RenderWorld*>(GfxBlobResource::ReadNew(new RenderWorld(), data, status));
}

} // namespace Qorv
