#include "engine/shell/ShellDataHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/io/BoundedSerialData.h"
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
    if (chunk && chunk->Read(data))
    {
        Qorv::Log::Debug("Shell", "%s read, canvas %u x %u, %u images, %u frame arrays, %u pages",
                         chunk->GetImageBank().GetName(), chunk->GetCanvasWidth(), chunk->GetCanvasHeight(),
                         chunk->GetImageBank().GetCount(), chunk->GetFrameArrayBank().GetCount(),
                         chunk->GetPageBank().GetCount());
        asset = chunk;
        return true;
    }
    delete chunk;
    // A menu that cannot be read is left out; the rest of the level still
    // loads. Its record stays in step: the unread rest of the payload is
    // skipped. A record cut short (read past its end) still fails.
    auto* bounded = dynamic_cast<Qorv::BoundedSerialData*>(&data);
    if (!bounded || bounded->WasOverrun() || !bounded->Finish())
        return false;
    Qorv::Log::Warning("Shell", "a shell data record could not be read; the level goes on without it");
    return true;
}

void ShellDataHandler::DestroyAssetFn(void* asset)
{
    delete static_cast<Qorv::Shell::Chunk*>(asset);
}
