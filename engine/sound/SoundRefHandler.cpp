/*
 * Loads and frees "SOUNDREF" assets: Init registers two callbacks, one that reads a record into an
 * opaque asset and one that destroys it again.
 */
#include "engine/sound/SoundRefHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/OpaqueAsset.h"
#include "engine/core/memory/Memory.h"

namespace {

Qorv::Memory::Token* HandlerToken()
{
    // Built on the first call, so the token does not exist before a record is loaded.
    static Qorv::Memory::Token token(Qorv::Memory::kScope, "SoundRefHandler", Qorv::Memory::kCategoryNone, 0);
    return &token;
}

} // namespace

void SoundRefHandler::Init()
{
    // The type name selects which records reach these callbacks.
    Qorv::AssetHandler::HandlerDesc desc;
    desc.mpTypeName = "SOUNDREF";
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    Qorv::AssetHandler::RegisterHandler(desc);
}

bool SoundRefHandler::HandleAssetFn(Qorv::SerialData& data, unsigned int, void*& asset)
{
    asset = Qorv::OpaqueAsset::Read(data, HandlerToken());
    return asset != nullptr;
}

void SoundRefHandler::DestroyAssetFn(void* asset)
{
    Qorv::OpaqueAsset::Destroy(static_cast<Qorv::OpaqueAsset*>(asset));
}
