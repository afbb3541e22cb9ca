/*
 * Turns a serial stream into a render world inside a pair of loading-manager calls, one before the
 * header and one after the body. A local status links the steps: the body is read only while it
 * still reports success, and its final value is copied out to the caller. The world pointer stays
 * null on each failing path.
 */
#include "engine/gfx/render/RenderWorldFile.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/render/RenderWorld.h"
#include "platform/Log.h"

namespace Qorv {

void RenderWorldFile::ReadHeader(SerialData& data, Status& status)
{
    char type[4] = {};
    uint32_t version1 = 0, version2 = 0;
    bool magic = false;
    if (!GfxFileUtil::ReadHeader(data, type, version1, version2, magic) || !magic ||
        GfxFileUtil::FourCC(type) != GfxFileUtil::FourCC(kType) || version1 != kVersion1 || version2 != kVersion2)
    {
        Log::Error("RenderWorld", "not a render-world file of version %u.%u (%.4s %u.%u)", kVersion1, kVersion2, type,
                   version1, version2);
        status.SetFailure(0);
    }
}

RenderWorld* RenderWorldFile::ReadData(SerialData& data, Status& status)
{
    RenderWorld* world = RenderWorld::Create();
    if (!world)
    {
        status.SetFailure(0);
        return nullptr;
    }
    if (!world->Read(&data, &status))
    {
        status.SetFailure(0);
        // Create gave this world its one reference, so dropping it here lets go of the partly read
        // world.
        world->RemoveRef();
        return nullptr;
    }
    return world;
}

RenderWorld* RenderWorldFile::Read(SerialData& data, Status* status)
{
    Status working(Status::kSuccess, 0);
    RenderWorld* world = nullptr;
    if (!GfxFileUtil::CreateLoadingManagers())
        working.SetFailure(0);
    else
    {
        ReadHeader(data, working);
        if (working.Succeeded())
            world = ReadData(data, working);
    }
    // Reached on failure as well, even when CreateLoadingManagers returned false.
    GfxFileUtil::DestroyLoadingManagers();
    working.CopyTo(status);
    return world;
}

} // namespace Qorv
