/*
 * Loads and frees "SOUNDBANK" assets: Init registers two callbacks, one that reads a record into
 * an opaque asset and one that destroys it again.
 */
#include "engine/sound/SoundBankHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/OpaqueAsset.h"
#include "engine/core/memory/Memory.h"

namespace {

Qorv::Memory::Token* HandlerToken()
{
    // Built on the first call, so the token does not exist before a record is loaded.
    static Qorv::Memory::Token token(Qorv::Memory::kScope, "SoundBankHandler", Qorv::Memory::kCategoryNone, 0);
    return &token;
}

} // namespace

void SoundBankHandler::Init()
{
    Qorv::AssetHandler::HandlerDesc desc;
    desc.mpTypeName = "SOUNDBANK";
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    Qorv::AssetHandler::RegisterHandler(desc);
}

bool SoundBankHandler::HandleAssetFn(Qorv::SerialData& data, unsigned int, void*& asset)
{
    asset = Qorv::OpaqueAsset::Read(data, HandlerToken());
    // A null asset is reported as a failed load.
    return asset != nullptr;
}

void SoundBankHandler::DestroyAssetFn(void* asset)
{
    Qorv::OpaqueAsset::Destroy(static_cast<Qorv::OpaqueAsset*>(asset));
}
