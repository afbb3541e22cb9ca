/*
 * Ties a level's placed map object to fixed text and stream names. Construction publishes the
 * object as the current instance, and the post-load step turns its stored 0-based value into a map
 * id. The static lookups then go through one table and fall back to empty text, so callers get a
 * non-null pointer for an unknown id.
 */
#include "game/state/CMapID.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/text/StringTableManager.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"

QORV_REGISTER_PLACEABLE(CMapID, CNamedObject)
QORV_SHARED_DEFINITION(CMapID)
QORV_REGISTER_PROPERTY_LIST(CMapID)

namespace {

struct SMapEntry
{
    const char* mpTag;
    const char* mpStream;
};

// Ordered by map id, starting at id 1; a new map needs its row at the matching position.
const SMapEntry kMaps[] = {
    {"MAP_HARBOR", "MAP01_EASTCOASTCITY.STREAM"},
    {"MAP_RIDUZIZOR", "MAP03_MIDWESTTOWN.STREAM"},
    {"MAP_DORNVALE", "MAP04_JUNGLE.STREAM"},
    {"MAP_ATOLL", "MAP05_ISLAND.STREAM"},
};

const SMapEntry* _entry(int map)
{
    // Id 3 reads kMaps[2], the MAP_DORNVALE row; 0 or 5 gives null.
    return map >= CMapID::kMapHarbor && map <= CMapID::kMapAtoll ? &kMaps[map - 1] : nullptr;
}

const unsigned short kEmptyText[1] = {0};

} // namespace

CMapID::CMapID()
{
    spInstance = this;
}

CMapID::~CMapID()
{
    // A newer object may already have taken the slot, and destroying an older one must not clear
    // it.
    if (spInstance == this)
        spInstance = nullptr;
}

uint32_t CMapID::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // The stream counts the maps from 0.
    meMapID = static_cast<EMapID>(meMapID + 1);
    // A stored 0 has now become kMapHarbor (1). Running this twice on one object would shift it to
    // the next map.
    return 0;
}

const char* CMapID::GetDisplayTagForMapName(int map)
{
    const SMapEntry* entry = _entry(map);
    return entry ? entry->mpTag : "";
}

const unsigned short* CMapID::GetDisplayStringForMapName(int map)
{
    if (!Qorv::StringTableManager::IsInitialised())
        return kEmptyText;
    const unsigned short* text = Qorv::StringTableManager::Instance()->Lookup(GetDisplayTagForMapName(map));
    return text ? text : kEmptyText;
}

const unsigned short* CMapID::GetDisplayStringForCurMapName()
{
    return GetDisplayStringForMapName(GetCurrentMapID());
}

const char* CMapID::GetStreamNameFromMapID(int map)
{
    const SMapEntry* entry = _entry(map);
    return entry ? entry->mpStream : "";
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CMapID::InitPropertyList()
{
    // Stored 1 below the map's id.
    sPropertyList.AddNewEnumProperty("Map Type", static_cast<unsigned int>(offsetof(CMapID, meMapID)),
                                     Qorv::PropertyValues::Range(kMapHarbor - 1, kMapAtoll - 1));
}
#pragma GCC diagnostic pop
