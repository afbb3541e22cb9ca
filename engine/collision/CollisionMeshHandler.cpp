#include "engine/collision/CollisionMeshHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/OpaqueAsset.h"
#include "engine/core/memory/Memory.h"

namespace {

Qorv::Memory::Token* HandlerToken()
{
    static Qorv::Memory::Token token(Qorv::Memory::kScope, "CollisionMeshHandler", Qorv::Memory::kCategoryNone, 0);
    return &token;
}

} // namespace

void CollisionMeshHandler::Init()
{
    Qorv::AssetHandler::HandlerDesc desc;
    desc.mpTypeName = "COLLISIONMESH";
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    Qorv::AssetHandler::RegisterHandler(desc);
}

bool CollisionMeshHandler::HandleAssetFn(Qorv::SerialData& data, unsigned int, void*& asset)
{
    asset = Qorv::OpaqueAsset::Read(data, HandlerToken());
    return asset != nullptr;
}

void CollisionMeshHandler::DestroyAssetFn(void* asset)
{
    Qorv::OpaqueAsset::Destroy(static_cast<Qorv::OpaqueAsset*>(asset));
}
