/*
 * Loads a texture name as an asset and later turns it into a raster pointer. Init registers three
 * steps: loading keeps the terminated name, resolving looks it up in the raster manager and fills
 * the field, and destroying frees the name. The lookup waits until the resolve step, so the raster
 * has to be loaded by then, not when the name is read.
 */
#include "engine/gfx/texture/TextureReferenceHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/io/SerialText.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/RasterManager.h"
#include "platform/Log.h"

namespace Qorv {

namespace {

// A local static is constructed at the first call, so the token does not depend on the order in
// which global objects are initialised.
Memory::Token* TextureRefToken()
{
    static Memory::Token token(Memory::kScope, "Texture Ref", Memory::kCategoryGraphics, 0);
    return &token;
}

} // namespace

void TextureReferenceHandler::Init()
{
    AssetHandler::HandlerDesc desc;
    desc.mpTypeName = kTypeName;
    desc.mpLoad = HandleAssetFn;
    desc.mpResolve = HandlePropFn;
    desc.mpDestroy = DestroyAssetFn;
    AssetHandler::RegisterHandler(desc);
}

// Only running out of memory is logged; any other failure shows just as a null asset and a false
// result.
bool TextureReferenceHandler::HandleAssetFn(SerialData& data, unsigned int size, void*& asset)
{
    bool noMemory = false;
    asset = SerialText::ReadTerminated(data, size, 1, TextureRefToken(), &noMemory);
    if (noMemory)
        Log::Error("TextureReferenceHandler", "no memory for a texture name of %u bytes", size);
    return asset != nullptr;
}

void TextureReferenceHandler::DestroyAssetFn(void* asset)
{
    Memory::Free(asset);
}

// The field is always written: it becomes null when there is no raster manager or the name is not
// found.
void TextureReferenceHandler::HandlePropFn(void* name, void* field)
{
    RasterManager* manager = RasterManager::GetInstance();
    *static_cast<Raster**>(field) = manager ? manager->FindRaster(static_cast<const char*>(name), nullptr) : nullptr;
}

void TextureReferenceHandler::DestroyPropFn(void* asset)
{
    DestroyAssetFn(asset);
}

} // namespace Qorv
