#include "engine/gfx/render/RenderObjectHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/RenderObjectFile.h"

namespace Qorv {

void RenderObjectHandler::Init()
{
    AssetHandler::HandlerDesc desc;
    desc.mpTypeName = kTypeName;
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    AssetHandler::RegisterHandler(desc);
}

// The file reader consumes its own format; the record size is not needed.
bool RenderObjectHandler::HandleAssetFn(SerialData& data, unsigned int, void*& asset)
{
    asset = RenderObjectFile::Read(data, nullptr);
    return asset != nullptr;
}

void RenderObjectHandler::DestroyAssetFn(void* asset)
{
    delete static_cast<RenderObject*>(asset);
}

} // namespace Qorv
