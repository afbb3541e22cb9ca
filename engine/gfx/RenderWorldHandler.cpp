#include "engine/gfx/RenderWorldHandler.h"

#include "engine/core/AssetHandler.h"
#include "engine/gfx/RenderWorld.h"
#include "engine/gfx/RenderWorldFile.h"

namespace Qorv {

void RenderWorldHandler::Init()
{
    AssetHandler::HandlerDesc desc;
    desc.mpTypeName = "RENDERWORLD";
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    AssetHandler::RegisterHandler(desc);
}

// The file reader consumes its own format; the record size is not needed.
bool RenderWorldHandler::HandleAssetFn(SerialData& data, unsigned int, void*& asset)
{
    asset = RenderWorldFile::Read(data, nullptr);
    return asset != nullptr;
}

void RenderWorldHandler::DestroyAssetFn(void* asset)
{
    static_cast<RenderWorld*>(asset)->RemoveRef();
}

} // namespace Qorv
