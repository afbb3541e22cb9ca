/*
 * Turns a stored 64-bit asset id into the pointer the field holds, and that pointer back into an
 * id when writing.
 */
#include "engine/core/property/types/AssetProperty.h"

#include "engine/core/asset/AssetManager.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyStream.h"

namespace Qorv {
namespace Game {

Property* AssetProperty::Clone()
{
    AssetProperty* clone = new AssetProperty();
    if (clone)
    {
        _copyBindingTo(clone);
        _copyBoundDefaultTo(*clone);
        // Only the pointer is copied, so the type name must outlive both properties.
        clone->mpAssetType = mpAssetType;
    }
    return clone;
}

bool AssetProperty::Read(void* object, SerialData* data)
{
    uint64_t id = 0;
    bool complete = PropertyStream::ReadU64(data, id);
    void** field = static_cast<void**>(_fieldAddress(object));
    *field = nullptr;
    void* asset = nullptr;
    AssetHandler::HandlerDesc* handler = nullptr;
    // The field is already null here, so each early return leaves it null. Only a short stream
    // returns false; an id of 0 or one not found has still been consumed whole.
    if (!complete || id == 0)
        return complete;
    // The object being read is the one the loader named last.
    if (!AssetManager::Instance()->FindTyped(id, mpAssetType, &asset, &handler,
                                             PropertyObjectFactory::GetCurrentContext().macName, GetName()))
        return true;
    if (handler && handler->mpResolve)
        handler->mpResolve(asset, field);
    else
        *field = asset;
    return true;
}

bool AssetProperty::Write(const void* object, SerialData* data)
{
    uint64_t id = 0;
    void* asset = GetValue(object);
    // A null field, or a pointer without a known id, is written as 0, which Read turns back into
    // null.
    if (!asset || !AssetManager::Instance()->FindID(asset, &id))
        id = 0;
    return PropertyStream::WriteU64(data, id);
}

} // namespace Game
} // namespace Qorv
