#include "engine/gfx/RenderWorldFile.h"

#include "engine/core/Status.h"
#include "engine/gfx/RenderWorld.h"

namespace Qorv {

RenderWorld* RenderWorldFile::Read(SerialData& data, Status* status)
{
    RenderWorld* object = new RenderWorld();
    if (object && !object->ReadImage(data)) {
        delete object;
        object = nullptr;
    }
    Status(object ? Status::kSuccess : Status::kFailure, 0).CopyTo(status);
    return object;
}

} // namespace Qorv
