#include "engine/shell/ShellDataHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/OpaqueAsset.h"
#include "engine/core/memory/Memory.h"

namespace {

Qorv::Memory::Token* HandlerToken()
{
    static Qorv::Memory::Token token(Qorv::Memory::kScope, "ShellDataHandler", Qorv::Memory::kCategoryNone, 0);
    return &token;
}

} // namespace

void ShellDataHandler::Init()
{
    Qorv::AssetHandler::HandlerDesc desc;
    desc.mpTypeName = "SHELLDATA";
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    Qorv::AssetHandler::RegisterHandler(desc);
}

bool ShellDataHandler::HandleAssetFn(Qorv::SerialData& data, unsigned int, void*& asset)
{
    asset = Qorv::OpaqueAsset::Read(data, HandlerToken());
    return asset != nullptr;
}

void ShellDataHandler::DestroyAssetFn(void* asset)
{
    Qorv::OpaqueAsset::Destroy(static_cast<Qorv::OpaqueAsset*>(asset));
}
