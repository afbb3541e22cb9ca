#include "engine/gfx/anim/SplineHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/gfx/anim/Spline.h"
#include "engine/gfx/anim/SplineFile.h"

namespace Qorv {

void SplineHandler::Init()
{
    AssetHandler::HandlerDesc desc;
    desc.mpTypeName = kTypeName;
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    AssetHandler::RegisterHandler(desc);
}

// The file reader consumes its own format; the record size is not needed.
bool SplineHandler::HandleAssetFn(SerialData& data, unsigned int, void*& asset)
{
    asset = SplineFile::Read(data, nullptr);
    return asset != nullptr;
}

void SplineHandler::DestroyAssetFn(void* asset)
{
    static_cast<Spline*>(asset)->RemoveRef();
}

} // namespace Qorv
