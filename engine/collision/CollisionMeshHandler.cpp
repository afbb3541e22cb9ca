/*
 * Wraps a CollisionObjectList as an asset: loading reads the record and builds the physics shapes,
 * and destroying deletes the list.
 */
#include "engine/collision/CollisionMeshHandler.h"

#include "engine/collision/CollisionObjectList.h"
#include "engine/core/asset/AssetHandler.h"

void CollisionMeshHandler::Init()
{
    Qorv::AssetHandler::HandlerDesc desc;
    desc.mpTypeName = kTypeName;
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    Qorv::AssetHandler::RegisterHandler(desc);
}

bool CollisionMeshHandler::HandleAssetFn(Qorv::SerialData& data, unsigned int size, void*& asset)
{
    asset = nullptr;
    Qorv::CollisionObjectList* list = new Qorv::CollisionObjectList();
    if (!list)
        return false;
    // Both steps must succeed before the asset is handed over; otherwise the list is deleted with
    // any objects it had read, and asset stays null.
    if (!list->Read(data, size) || !list->CreateHavokShapes())
    {
        delete list;
        return false;
    }
    asset = list;
    return true;
}

void CollisionMeshHandler::DestroyAssetFn(void* asset)
{
    delete static_cast<Qorv::CollisionObjectList*>(asset);
}
