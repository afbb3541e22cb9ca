#include "framework/CAssetAttachment.h"

#include "engine/core/PropertyList.h"
#include "engine/core/PropertyListRegistrant.h"
#include "engine/core/PropertyObjectFactory.h"
#include "framework/CPropertyListHelper.h"

void* CAssetAttachment::spAttachedAsset = nullptr;

namespace {

Qorv::PropertyList sPropertyList;
Qorv::PropertyObjectFactory::ClassInfo sClassInfo("CAssetAttachment", CAssetAttachment::CreateOb,
                                                  CAssetAttachment::StaticPostStuff);
Qorv::PropertyListRegistrant sRegistrant("CAssetAttachment", CAssetAttachment::InitPropertyList, &sPropertyList);

} // namespace

void CAssetAttachment::InitPropertyList()
{
    CPropertyListHelper::Add(sPropertyList, CPropertyListHelper::kTypeAsset, "Attached Asset", &spAttachedAsset);
}
