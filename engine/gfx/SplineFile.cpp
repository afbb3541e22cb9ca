/*
 * Builds a spline from a stream; if its image cannot be read, the spline is deleted and the result
 * is null with a failure status.
 */
#include "engine/gfx/SplineFile.h"

#include "engine/core/Status.h"
#include "engine/gfx/Spline.h"

namespace Qorv {

Spline* SplineFile::Read(SerialData& data, Status* status)
{
    Spline* object = new Spline();
    if (object && !object->ReadImage(data)) {
        delete object;
        object = nullptr;
    }
    Status(object ? Status::kSuccess : Status::kFailure, 0).CopyTo(status);
    return object;
}

} // namespace Qorv
