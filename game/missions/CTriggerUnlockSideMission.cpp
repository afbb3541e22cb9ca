/*
 * Unlocks a side mission in the inventory when fired, provided another mission is done. Loading
 * turns the data's maps into the ids the inventory expects, so Trigger and IsPrerequisiteMet
 * depend on _onPostStuff having run. Trigger changes the inventory, reads the change back and
 * queues a notice only if it was stored.
 */
#include "game/missions/CTriggerUnlockSideMission.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/missions/CMissionDefinition.h"
#include "game/missions/CUpgradeNotificationManager.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CTriggerUnlockSideMission, CTriggerObject)
QORV_REGISTER_PROPERTY_LIST(CTriggerUnlockSideMission)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CTriggerUnlockSideMission::InitPropertyList()
{
    using T = CTriggerUnlockSideMission;
    Qorv::PropertyList& l = sPropertyList;
    // Maps are stored 1 below their id. A value outside leaves a trigger that could only do nothing.
    const auto maps = Qorv::PropertyValues::Range(CMapID::kMapHarbor - 1, CMapID::kMapAtoll - 1);
    l.AddNewEnumProperty("Map", offsetof(T, miMap), maps, Qorv::Property::kFailObject);
    l.AddNewProperty(Qorv::kPropertyTypeInt, "Side Mission Index", offsetof(T, muSideMissionIndex));
    // Another prerequisite type is never met.
    l.AddNewEnumProperty("Prerequisite Mission Type", offsetof(T, miPrerequisiteType),
                         Qorv::PropertyValues::Range(Mission::kTypeNone, Mission::kTypeMP),
                         Qorv::Property::kTakeOthers);
    l.AddNewEnumProperty("Prerequisite Map", offsetof(T, miPrerequisiteMap), maps, Qorv::Property::kFailObject);
    l.AddNewProperty(Qorv::kPropertyTypeInt, "Prerequisite Mission Index", offsetof(T, muPrerequisiteIndex));
    if (!l.AllAdded())
        Qorv::Log::Error("CTriggerUnlockSideMission", "not every property could be registered");
}
#pragma GCC diagnostic pop

uint32_t CTriggerUnlockSideMission::_onPostStuff()
{
    const uint32_t result = CTriggerObject::_onPostStuff();
    if (result != 0)
        return result;
    // Must happen exactly once per object: data value 0 becomes map 1. If the base class fails,
    // both maps stay as loaded.
    ++miMap;
    ++miPrerequisiteMap;
    // Only a warning, so the object still loads; the message subtracts the 1 again to show the
    // value from the data.
    if (miMap < CMapID::kMapHarbor || miMap > CMapID::kMapAtoll)
        Qorv::Log::Warning("CTriggerUnlockSideMission", "%s: \"Map\" %d names no map; it does nothing", GetName(),
                           miMap - 1);
    return 0;
}

bool CTriggerUnlockSideMission::IsPrerequisiteMet() const
{
    const CInventoryManager& inventory = *CInventoryManager::Instance();
    const unsigned int map = static_cast<unsigned int>(miPrerequisiteMap);
    switch (miPrerequisiteType)
    {
        // Without a prerequisite its map and index are not looked at.
        case Mission::kTypeNone:
            return true;
        case Mission::kTypeStory:
            return inventory.IsStoryMissionCompleted(map, muPrerequisiteIndex);
        case Mission::kTypeSide:
            return inventory.IsSideMissionCompleted(map, muPrerequisiteIndex);
        // The property list lets other types through, and they end here: such a trigger stays shut
        // however often it is fired.
        default:
            return false;
    }
}

void CTriggerUnlockSideMission::Trigger()
{
    // Nothing is remembered about a refused firing; the trigger has to be fired again after the
    // prerequisite is done.
    if (!IsPrerequisiteMet())
        return;
    CInventoryManager& inventory = *CInventoryManager::Instance();
    const unsigned int map = static_cast<unsigned int>(miMap);
    if (inventory.IsSideMissionUnlocked(map, muSideMissionIndex, true))
        return;
    inventory.SetSideMissionUnlocked(map, muSideMissionIndex, true);
    // An index past the stored side missions (or no map) stores nothing: nothing to announce.
    if (!inventory.IsSideMissionUnlocked(map, muSideMissionIndex, true))
        return;
    // The unlock stands even when there is no manager to announce it.
    if (CUpgradeNotificationManager* notices = CUpgradeNotificationManager::Instance())
        notices->QueueUnlockSideMission(miMap, muSideMissionIndex);
}
