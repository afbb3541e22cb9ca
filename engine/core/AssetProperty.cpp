/*
 * Carries asset references between object fields, other properties and serialized ids. Reading
 * turns an id into a pointer through the asset manager and the handler's resolver; writing looks
 * the id up again from the pointer. The local storage variant bypasses both lookups and keeps the
 * id in the property itself.
 */
#include "engine/core/AssetProperty.h"

#include "engine/core/AssetManager.h"
#include "engine/core/PropertyStream.h"

namespace Qorv {
namespace Game {

bool AssetProperty::Equals(void* object, const void* otherObject, Property* otherProperty)
{
    if (!otherProperty || otherProperty->GetType() != GetType())
        return false;
    // Compares the pointers held, not the contents of the assets.
    return GetValue(object) == static_cast<AssetProperty*>(otherProperty)->GetValue(otherObject);
}

Property* AssetProperty::Clone()
{
    AssetProperty* clone = new AssetProperty();
    if (clone)
        _copyBindingTo(clone);
    return clone;
}

// A missing source or one of another type leaves the field untouched.
void AssetProperty::Copy(void* object, const void* sourceObject, Property* sourceProperty)
{
    if (sourceProperty && sourceProperty->GetType() == GetType())
        SetValue(object, static_cast<AssetProperty*>(sourceProperty)->GetValue(sourceObject));
}

void AssetProperty::SetValue(void* object, void* value)
{
    *static_cast<void**>(_fieldAddress(object)) = value;
}

void* AssetProperty::GetValue(const void* object)
{
    return *static_cast<void* const*>(_fieldAddress(object));
}

bool AssetProperty::Read(void* object, SerialData* data)
{
    uint64_t id = 0;
    bool complete = PropertyStream::ReadU64(data, id);
    void** field = static_cast<void**>(_fieldAddress(object));
    *field = nullptr;
    void* asset = nullptr;
    AssetHandler::HandlerDesc* handler = nullptr;
    // The field is already null here, so a zero or unknown id still counts as a successful read;
    // only incomplete data returns false.
    if (!complete || id == 0 || !AssetManager::Instance()->FindObject(id, &asset, &handler))
        return complete;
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
    // A pointer the manager cannot identify is written as 0, which reads back as null.
    if (!asset || !AssetManager::Instance()->FindID(asset, &id))
        id = 0;
    return PropertyStream::WriteU64(data, id);
}

Property* AssetPropertyLocalStorage::Clone()
{
    AssetPropertyLocalStorage* clone = new AssetPropertyLocalStorage();
    if (clone) {
        _copyBindingTo(clone);
        // The id lives in the property, not in an object, so the clone must carry it.
        clone->muId = muId;
    }
    return clone;
}

bool AssetPropertyLocalStorage::Read(void*, SerialData* data)
{
    muId = 0;
    return PropertyStream::ReadU64(data, muId);
}

bool AssetPropertyLocalStorage::Write(const void*, SerialData* data)
{
    // Ids of assets that are not loaded survive a read and write here.
    return PropertyStream::WriteU64(data, muId);
}

} // namespace Game
} // namespace Qorv
