#include "engine/shell/ShellDataHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/shell/Chunk.h"
#include "platform/Log.h"

void ShellDataHandler::Init()
{
    Qorv::AssetHandler::HandlerDesc desc;
    desc.mpTypeName = kTypeName;
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    desc.muFlags = 1;
    Qorv::AssetHandler::RegisterHandler(desc);
}

bool ShellDataHandler::HandleAssetFn(Qorv::SerialData& data, unsigned int, void*& asset)
{
    asset = nullptr;
    auto* chunk = new Qorv::Shell::Chunk;
    if (!chunk)
        return false;
    if (!chunk->Read(data))
    {
        delete chunk;
        return false;
    }
    Qorv::Log::Info("Shell", "%s read, canvas %u x %u, %u images, %u frame arrays, %u pages",
                    chunk->GetImageBank().GetName(), chunk->GetCanvasWidth(), chunk->GetCanvasHeight(),
                    chunk->GetImageBank().GetCount(), chunk->GetFrameArrayBank().GetCount(),
                    chunk->GetPageBank().GetCount());
    asset = chunk;
    return true;
}

void ShellDataHandler::DestroyAssetFn(void* asset)
{
    delete static_cast<Qorv::Shell::Chunk*>(asset);
}
