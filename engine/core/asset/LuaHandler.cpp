#include "engine/core/asset/LuaHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/io/SerialData.h"
#include "engine/core/io/SerialText.h"
#include "engine/core/memory/Memory.h"
#include "platform/Log.h"

#include <cstring>

namespace Qorv {

namespace {

// The first byte of a precompiled Lua chunk.
constexpr char kBinarySignature = '\033';

Memory::Token* LuaToken()
{
    static Memory::Token token(Memory::kScope, "LuaHandler", Memory::kCategoryScripts, 0);
    return &token;
}

} // namespace

void LuaHandler::Init()
{
    AssetHandler::HandlerDesc desc;
    desc.mpTypeName = kTypeName;
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    AssetHandler::RegisterHandler(desc);
}

bool LuaHandler::HandleAssetFn(SerialData& data, unsigned int size, void*& asset)
{
    asset = nullptr;
    uint32_t unused = 0;
    if (size < kHeaderSize || !data.ReadU32(unused))
    {
        Log::Error("LuaHandler", "script payload of %u bytes is shorter than its header", size);
        return false;
    }
    bool noMemory = false;
    char* text = static_cast<char*>(SerialText::ReadTerminated(data, size - kHeaderSize, 1, LuaToken(), &noMemory));
    if (noMemory)
        Log::Error("LuaHandler", "no memory for a script of %u bytes", size - kHeaderSize);
    if (text && text[0] == kBinarySignature)
    {
        // Scripts are compiled on the machine that runs them; a precompiled
        // chunk skips the compiler's checks.
        Log::Error("LuaHandler", "script payload is a binary chunk; refused");
        Memory::Free(text);
        return false;
    }
    if (text)
    {
        // The script ends at its first NUL for the compiler: say so when text
        // follows it (trailing padding is harmless).
        const uint32_t length = size - kHeaderSize;
        const uint32_t first = static_cast<uint32_t>(std::strlen(text));
        uint32_t last = length;
        while (last > first && text[last - 1] == '\0')
            --last;
        if (last > first)
            Log::Warning("LuaHandler",
                         "LUA asset 0x%016llx: a NUL byte at %u of the script's %u; the %u bytes after it are ignored",
                         static_cast<unsigned long long>(AssetHandler::GetLoadingAssetId()), first, length,
                         last - first - 1);
    }
    asset = text;
    return asset != nullptr;
}

void LuaHandler::DestroyAssetFn(void* asset)
{
    Memory::Free(asset);
}

} // namespace Qorv
