#include "engine/gfx/render/RenderObjectFile.h"

#include "engine/gfx/render/RenderObject.h"

namespace Qorv {

RenderObject* RenderObjectFile::Read(SerialData& data, Status* status)
{
    return static_cast<RenderObject*>(GfxBlobResource::ReadNew(new RenderObject(), data, status));
}

} // namespace Qorv
