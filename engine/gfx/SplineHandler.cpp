#include "engine/gfx/SplineHandler.h"

#include "engine/core/AssetHandler.h"
#include "engine/gfx/Spline.h"
#include "engine/gfx/SplineFile.h"

namespace Qorv {

void SplineHandler::Init()
{
    AssetHandler::HandlerDesc desc;
    desc.mpTypeName = "SPLINE";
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
