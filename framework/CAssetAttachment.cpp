/*
 * Registers CAssetAttachment by name with the object factory and the property system, with one
 * property, the attached asset.
 */
#include "framework/CAssetAttachment.h"

#include "engine/core/AssetProperty.h"
#include "engine/core/PropertyList.h"
#include "engine/core/PropertyListRegistrant.h"
#include "engine/core/PropertyObjectFactory.h"

#include <cstdio>

void* CAssetAttachment::spAttachedAsset = nullptr;

namespace {

// Objects in one file are constructed in the order written, so the list exists before the
// registrant that is given it.
Qorv::PropertyList sPropertyList;
Qorv::PropertyObjectFactory::ClassInfo sClassInfo("CAssetAttachment", CAssetAttachment::CreateOb,
                                                  CAssetAttachment::StaticPostStuff);
Qorv::PropertyListRegistrant sRegistrant("CAssetAttachment", CAssetAttachment::InitPropertyList, &sPropertyList);

} // namespace

void CAssetAttachment::InitPropertyList()
{
    using Qorv::Game::AssetProperty;
    // The target is a static member, so there is one attached asset for the whole class, not one
    // per object.
    sPropertyList.AddNewPropertyAt(AssetProperty::kTypeId, "Attached Asset", &spAttachedAsset);
    if (!sPropertyList.AllAdded())
        std::fprintf(stderr, "CAssetAttachment: a property type is not registered or a name repeats; not all "
                     "properties are read\n");
}
