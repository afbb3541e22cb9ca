#include "engine/core/asset/LuaHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/io/SerialData.h"
#include "engine/core/io/SerialText.h"
#include "engine/core/memory/Memory.h"
#include "platform/Log.h"

namespace Qorv {

namespace {

Memory::Token* LuaToken()
{
    static Memory::Token token(Memory::kScope, "LuaHandler", Memory::kCategoryScripts, 0);
    return &token;
}

} // namespace

void LuaHandler::Init()
{
    AssetHandler::HandlerDesc desc;
    desc.mpTypeName = "LUA";
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    AssetHandler::RegisterHandler(desc);
}

bool LuaHandler::HandleAssetFn(SerialData& data, unsigned int size, void*& asset)
{
    asset = nullptr;
    uint32_t unused = 0;
    if (size < 4 || !data.ReadU32(unused))
    {
        Log::Error("LuaHandler", "script payload of %u bytes is shorter than its header", size);
        return false;
    }
    bool noMemory = false;
    asset = SerialText::ReadTerminated(data, size - 4, 1, LuaToken(), &noMemory);
    if (noMemory)
        Log::Error("LuaHandler", "no memory for a script of %u bytes", size - 4);
    return asset != nullptr;
}

void LuaHandler::DestroyAssetFn(void* asset)
{
    Memory::Free(asset);
}

} // namespace Qorv
