/*
 * Registers the load and destroy callbacks for render-object assets. Loading copies the record
 * into memory, parses it through a memory stream and hands the object out through asset. On
 * failure asset stays null.
 */
#include "engine/gfx/render/RenderObjectHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/RenderObjectFile.h"
#include "platform/Log.h"

namespace Qorv {

void RenderObjectHandler::Init()
{
    AssetHandler::HandlerDesc desc;
    desc.mpTypeName = kTypeName;
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    AssetHandler::RegisterHandler(desc);
}

// The record is read whole into memory first: level streams cannot seek, and
// the shader-data reader looks ahead through its property list.
bool RenderObjectHandler::HandleAssetFn(SerialData& data, unsigned int size, void*& asset)
{
    asset = nullptr;
    // A zero size still asks for one byte, so a null result can be read as memory having run out.
    void* record = Memory::Malloc(size ? size : 1, &GfxOsMemTokenLoading, 16);
    if (!record)
        return false;
    RenderObject* object = nullptr;
    if (data.ReadBytes(record, size))
    {
        MemSerialData stream;
        // The copied bytes keep the source's order, so the memory stream must be told it.
        stream.SetDataByteOrder(data.GetDataByteOrder());
        if (stream.Open(record, size, nullptr))
            object = RenderObjectFile::Read(stream, nullptr);
    }
    Memory::Free(record);
    asset = object;
    if (!object)
        return false;
    Log::Debug("Gfx", "render object loaded: %u mesh instances, %u vertices", object->GetNumMeshInstances(),
               object->GetNumVertices());
    return true;
}

void RenderObjectHandler::DestroyAssetFn(void* asset)
{
    // Deletes outright, not through RemoveRef, so other references do not keep the object alive.
    delete static_cast<RenderObject*>(asset);
}

} // namespace Qorv
