/*
 * Registers load and destroy callbacks for one asset type with AssetHandler. Loading has
 * SerialText build the text in memory under a single shared token, and destroying hands that same
 * pointer back to Memory.
 */
#include "engine/core/asset/TextResource.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/io/SerialText.h"
#include "engine/core/memory/Memory.h"
#include "platform/Log.h"

namespace Qorv {

namespace {

// A function-local static is constructed on the first call, so the token does not depend on
// start-up order between files.
Memory::Token* TextToken()
{
    static Memory::Token token(Memory::kScope, "TextRsrc", Memory::kCategoryNone, 0);
    return &token;
}

} // namespace

void TextResource::Init()
{
    AssetHandler::HandlerDesc desc;
    desc.mpTypeName = kTypeName;
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    AssetHandler::RegisterHandler(desc);
}

bool TextResource::HandleAssetFn(SerialData& data, unsigned int size, void*& asset)
{
    asset = nullptr;
    bool noMemory = false;
    // A null result with noMemory still false also fails the load, but without a log line.
    asset = SerialText::ReadTerminated(data, size, 1, TextToken(), &noMemory);
    if (noMemory)
        Log::Error("TextResource", "no memory for a text of %u bytes", size);
    return asset != nullptr;
}

void TextResource::DestroyAssetFn(void* asset)
{
    Memory::Free(asset);
}

} // namespace Qorv
