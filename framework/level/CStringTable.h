#pragma once
// A placed string-table record: each one in a level stream loads the named
// ".tbl" file into the level set of the string tables while the level loads.
// Data-only: nothing is created; the "Table Name" property fills a class-wide
// record that the post-stuff step consumes at once.
#include "engine/core/property/PropertyList.h"
#include "framework/object/PlaceableClass.h"

class CStringTable
{
public:
    static constexpr unsigned int kNameSize = 32;

    // Creates nothing.
    static void* CreateOb() { return nullptr; }
    // Loads the table named by the record just read into the level set; false
    // with an empty name or when the table cannot be loaded.
    static bool PostStuff(void* object);
    QORV_CLASS_PROPERTY_LIST(CStringTable)

private:
    static char sacTableName[kNameSize];
};
