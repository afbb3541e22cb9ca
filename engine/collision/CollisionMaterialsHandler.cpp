#include "engine/collision/CollisionMaterialsHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/OpaqueAsset.h"
#include "engine/core/memory/Memory.h"

namespace {

Qorv::Memory::Token* HandlerToken()
{
    static Qorv::Memory::Token token(Qorv::Memory::kScope, "CollisionMaterialsHandler", Qorv::Memory::kCategoryNone, 0);
    return &token;
}

} // namespace

void CollisionMaterialsHandler::Init()
{
    Qorv::AssetHandler::HandlerDesc desc;
    desc.mpTypeName = "COLLISIONMATERIALS";
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    Qorv::AssetHandler::RegisterHandler(desc);
}

bool CollisionMaterialsHandler::HandleAssetFn(Qorv::SerialData& data, unsigned int, void*& asset)
{
    asset = Qorv::OpaqueAsset::Read(data, HandlerToken());
    return asset != nullptr;
}

void CollisionMaterialsHandler::DestroyAssetFn(void* asset)
{
    Qorv::OpaqueAsset::Destroy(static_cast<Qorv::OpaqueAsset*>(asset));
}
