#include "engine/gfx/render/RenderWorldHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/gfx/render/RenderWorld.h"
#include "engine/gfx/render/RenderWorldFile.h"

namespace Qorv {

void RenderWorldHandler::Init()
{
    AssetHandler::HandlerDesc desc;
    desc.mpTypeName = kTypeName;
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
