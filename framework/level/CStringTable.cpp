/*
 * Placed records pass through one static name buffer: the property list writes it, then PostStuff
 * copies it out, empties it and has the string table manager load that table.
 */
#include "framework/level/CStringTable.h"

#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/core/text/StringTableManager.h"

#include <cstdio>

char CStringTable::sacTableName[CStringTable::kNameSize] = {};
QORV_REGISTER_CLASS(CStringTable, CStringTable::CreateOb, CStringTable::PostStuff)
QORV_REGISTER_PROPERTY_LIST(CStringTable)

void CStringTable::InitPropertyList()
{
    sPropertyList.AddNewStringPropertyAt("Table Name", sacTableName, kNameSize);
}

bool CStringTable::PostStuff(void*)
{
    // The record is shared by every placed table: consume it now.
    char name[kNameSize];
    std::snprintf(name, sizeof name, "%s", sacTableName);
    // Emptied before the load, so a later record that sets no name is refused instead of loading
    // this table again.
    sacTableName[0] = '\0';
    if (!name[0])
        return false;
    return Qorv::StringTableManager::Instance()->Load(name, false);
}
