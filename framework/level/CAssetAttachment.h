#pragma once
// A stream record that names one asset ("Attached Asset") and makes no
// object: reading its property is all it does.
#include "framework/object/PlaceableClass.h"

class CAssetAttachment
{
public:
    // No object is made for such a record.
    static void* CreateOb() { return nullptr; }
    static bool StaticPostStuff(void*) { return true; }

    static void* spAttachedAsset; // "Attached Asset" of the record just read
    QORV_CLASS_PROPERTY_LIST(CAssetAttachment)
};
