/*
 * Registers a record type whose one property is stored in a static pointer. CreateOb returns null,
 * so the value read is the record's whole effect.
 */
#include "framework/level/CAssetAttachment.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "platform/Log.h"

void* CAssetAttachment::spAttachedAsset = nullptr;

QORV_REGISTER_CLASS(CAssetAttachment, CAssetAttachment::CreateOb, CAssetAttachment::StaticPostStuff)
QORV_REGISTER_PROPERTY_LIST(CAssetAttachment)

void CAssetAttachment::InitPropertyList()
{
    using Qorv::Game::AssetProperty;
    // With no object there is no field offset to give, so the property takes a fixed address; each
    // record that sets it replaces the previous asset.
    sPropertyList.AddNewPropertyAt(AssetProperty::kTypeId, "Attached Asset", &spAttachedAsset);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CAssetAttachment", "a property type is not registered or a name repeats; not all "
                                               "properties are read");
}
