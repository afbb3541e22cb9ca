/*
 * Handles texture references, which load as names and become raster pointers in a later step. Init
 * registers the callbacks; the loaded asset is the terminated text itself, and resolving looks
 * that text up in the raster manager.
 */
#include "engine/gfx/TextureReferenceHandler.h"

#include "engine/core/AssetHandler.h"
#include "engine/core/Memory.h"
#include "engine/core/SerialText.h"
#include "engine/gfx/Raster.h"
#include "engine/gfx/RasterManager.h"

namespace Qorv {

namespace {

Memory::Token* TextureRefToken()
{
    // Built on the first call, so it does not depend on the order in which static objects of other
    // files are constructed.
    static Memory::Token token(Memory::kScope, "Texture Ref", Memory::kCategoryGraphics, 0);
    return &token;
}

} // namespace

void TextureReferenceHandler::Init()
{
    AssetHandler::HandlerDesc desc;
    desc.mpTypeName = "TEXTUREREF";
    desc.mpLoad = HandleAssetFn;
    desc.mpResolve = HandlePropFn;
    desc.mpDestroy = DestroyAssetFn;
    AssetHandler::RegisterHandler(desc);
}

bool TextureReferenceHandler::HandleAssetFn(SerialData& data, unsigned int size, void*& asset)
{
    asset = SerialText::ReadTerminated(data, size, 1, TextureRefToken());
    return asset != nullptr;
}

void TextureReferenceHandler::DestroyAssetFn(void* asset)
{
    Memory::Free(asset);
}

void TextureReferenceHandler::HandlePropFn(void* name, void* field)
{
    // The field is written either way: without a manager it becomes null rather than keeping its
    // old content.
    RasterManager* manager = RasterManager::GetInstance();
    *static_cast<Raster**>(field) = manager ? manager->FindRaster(static_cast<const char*>(name), nullptr) : nullptr;
}

void TextureReferenceHandler::DestroyPropFn(void* asset)
{
    DestroyAssetFn(asset);
}

} // namespace Qorv
