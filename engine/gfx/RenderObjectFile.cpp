/*
 * Builds a render object from a stream; if its image cannot be read, the object is deleted and the
 * result is null with a failure status.
 */
#include "engine/gfx/RenderObjectFile.h"

#include "engine/core/Status.h"
#include "engine/gfx/RenderObject.h"

namespace Qorv {

RenderObject* RenderObjectFile::Read(SerialData& data, Status* status)
{
    RenderObject* object = new RenderObject();
    if (object && !object->ReadImage(data)) {
        delete object;
        object = nullptr;
    }
    Status(object ? Status::kSuccess : Status::kFailure, 0).CopyTo(status);
    return object;
}

} // namespace Qorv
