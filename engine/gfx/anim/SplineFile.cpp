/*
 * Checks the common header of a spline stream and then lets a new Spline read the body that
 * follows it. Both parts come from the same stream, so the header has to be consumed first. All
 * outcomes meet at the end, where the local status is copied out once.
 */
#include "engine/gfx/anim/SplineFile.h"

#include "engine/core/system/Status.h"
#include "engine/gfx/anim/Spline.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "platform/Log.h"

#include <cstring>

namespace Qorv {

Spline* SplineFile::Read(SerialData& data, Status* status)
{
    Status result(Status::kSuccess, 0);
    char type[4];
    uint32_t version1 = 0, version2 = 0;
    bool magic = false;
    if (!GfxFileUtil::ReadHeader(data, type, version1, version2, magic))
        result.Set(Status::kFailure, result.Detail());
    else if (!magic || std::memcmp(type, Spline::kFileType, 4) != 0 || version1 != Spline::kVersion1 ||
             version2 != Spline::kVersion2)
    {
        Log::Error("Spline", "not a spline file of version %u.%u", Spline::kVersion1, Spline::kVersion2);
        result.Set(Status::kFailure, result.Detail());
    }
    Spline* spline = nullptr;
    if (result.Succeeded())
    {
        spline = Spline::Create();
        if (!spline)
            result.Set(Status::kFailure, 0);
        else if (!spline->Read(&data, &result))
        {
            // Drops the one reference that Create gave, which destroys the spline whose body could
            // not be read.
            spline->RemoveRef();
            spline = nullptr;
        }
    }
    result.CopyTo(status);
    return spline;
}

} // namespace Qorv
