/*
 * Connects render worlds to the asset system through a load and a destroy callback. A load copies
 * the record into a temporary block, parses it there and hands out the world with the single
 * reference it was created with. The destroy callback gives that reference back.
 */
#include "engine/gfx/render/RenderWorldHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/render/RenderWorld.h"
#include "engine/gfx/render/RenderWorldFile.h"
#include "platform/Log.h"

namespace Qorv {

void RenderWorldHandler::Init()
{
    AssetHandler::HandlerDesc desc;
    desc.mpTypeName = kTypeName;
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    AssetHandler::RegisterHandler(desc);
}

// The record is read whole into memory first: level streams cannot seek, and
// the shader-data reader of every sector looks ahead through its property list.
bool RenderWorldHandler::HandleAssetFn(SerialData& data, unsigned int size, void*& asset)
{
    asset = nullptr;
    // A record of size 0 still asks for one byte, so a null result can be taken as a failed
    // allocation.
    void* record = Memory::Malloc(size ? size : 1, &GfxOsMemTokenLoading, 16);
    if (!record)
        return false;
    RenderWorld* world = nullptr;
    if (data.ReadBytes(record, size))
    {
        MemSerialData stream;
        // The copy keeps the source's byte order, so the memory stream must be told it before
        // parsing starts.
        stream.SetDataByteOrder(data.GetDataByteOrder());
        if (stream.Open(record, size, nullptr))
            world = RenderWorldFile::Read(stream, nullptr);
    }
    // Runs on success and failure alike, after the memory stream has gone out of scope; the
    // finished world must not point into this block.
    Memory::Free(record);
    asset = world;
    if (!world)
        return false;
    Log::Debug("Gfx", "render world loaded: %u sectors, %u mesh instances", world->GetNumSectors(),
               world->GetNumMeshInstances());
    return true;
}

void RenderWorldHandler::DestroyAssetFn(void* asset)
{
    static_cast<RenderWorld*>(asset)->RemoveRef();
}

} // namespace Qorv
