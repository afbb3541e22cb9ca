/*
 * Registers the load and destroy callbacks for cutscene data assets. A load builds the object from
 * the serial stream and passes ownership out through the asset pointer; the destroy callback later
 * frees it.
 */
#include "framework/media/CutsceneDataHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/CutsceneDataFormat.h"
#include "framework/media/CCutsceneData.h"
#include "platform/Log.h"

void CutsceneDataHandler::Init()
{
    Qorv::AssetHandler::HandlerDesc desc;
    desc.mpTypeName = Qorv::kCutsceneDataTypeName;
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    desc.muFlags = 1;
    Qorv::AssetHandler::RegisterHandler(desc);
}

// The reader consumes exactly its fields; the record size is not consulted.
bool CutsceneDataHandler::HandleAssetFn(Qorv::SerialData& data, unsigned int, void*& asset)
{
    CCutsceneData* cutscene = new CCutsceneData();
    if (!cutscene)
        Qorv::Log::Error("CutsceneDataHandler", "no memory for cutscene data");
    else if (!cutscene->Read(data))
    {
        // A failed read discards the object here, so the caller gets null together with false.
        delete cutscene;
        cutscene = nullptr;
    }
    asset = cutscene;
    return cutscene != nullptr;
}

void CutsceneDataHandler::DestroyAssetFn(void* asset)
{
    delete static_cast<CCutsceneData*>(asset);
}
