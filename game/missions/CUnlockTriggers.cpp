/*
 * Changes the player's inventory when level triggers fire. The unlock triggers share one path:
 * return if the target is invalid or already unlocked, write the inventory, then queue a notice if
 * the notification manager exists. Relocking a landing zone takes the same path in reverse,
 * without a notice, and the energy cell trigger adds its amount at every firing. Landing zone
 * triggers resolve their pad during initialisation, keep it as a handle, and take the map from the
 * current level when fired.
 */
#include "game/missions/CUnlockTriggers.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/state/CMissionReport.h"
#include "game/missions/CUpgradeNotificationManager.h"
#include "game/world/CLandingPad.h"
#include "platform/Log.h"

namespace {

// May return null, so callers test it before queueing; an unlock is stored whether or not it can
// be announced.
CUpgradeNotificationManager* notices()
{
    return CUpgradeNotificationManager::Instance();
}

// Dereferenced without a test: the inventory manager must exist before a trigger here fires.
CInventoryManager& inventory()
{
    return *CInventoryManager::Instance();
}

// Callers check this before they cast a map to unsigned, where -1 would turn into 4294967295.
bool validMap(int map)
{
    return map >= CMapID::kMapHarbor && map <= CMapID::kMapAtoll;
}

void addProperty(Qorv::PropertyList& list, uint32_t type, const char* name, size_t offset)
{
    list.AddNewProperty(type, name, static_cast<unsigned int>(offset));
}

void checkAdded(const Qorv::PropertyList& list, const char* owner)
{
    if (!list.AllAdded())
        Qorv::Log::Error(owner, "not every property could be registered");
}

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace InventoryParams {

QORV_REGISTER_PLACEABLE(CTriggerUnlockUpgradeable, CTriggerObject)
QORV_REGISTER_PROPERTY_LIST(CTriggerUnlockUpgradeable)
QORV_REGISTER_PLACEABLE(CTriggerUnlockUnlockable, CTriggerObject)
QORV_REGISTER_PROPERTY_LIST(CTriggerUnlockUnlockable)
QORV_REGISTER_PLACEABLE(CTriggerUnlockMap, CTriggerObject)
QORV_REGISTER_PROPERTY_LIST(CTriggerUnlockMap)
QORV_REGISTER_PLACEABLE(CTriggerUnlockAvatar, CTriggerObject)
QORV_REGISTER_PROPERTY_LIST(CTriggerUnlockAvatar)
QORV_REGISTER_PLACEABLE(CTriggerAddEnergyCells, CTriggerObject)
QORV_REGISTER_PROPERTY_LIST(CTriggerAddEnergyCells)

int32_t CTriggerUnlockAvatar::siAvatarToUnlock = 0;

// ---- Upgradeable ----

void CTriggerUnlockUpgradeable::InitPropertyList()
{
    sPropertyList.AddNewEnumProperty("Upgradeable to Unlock", offsetof(CTriggerUnlockUpgradeable, muUpgradeable),
                                     Qorv::PropertyValues::Count(CInventoryManager::kUpgradeables),
                                     Qorv::Property::kFailObject);
    checkAdded(sPropertyList, "CTriggerUnlockUpgradeable");
}

uint32_t CTriggerUnlockUpgradeable::_onPostStuff()
{
    const uint32_t result = CTriggerObject::_onPostStuff();
    // An index out of range is only logged. The base class's result is returned unchanged, so the
    // object still loads and Trigger turns the index away.
    if (result == 0 && muUpgradeable >= CInventoryManager::kUpgradeables)
        Qorv::Log::Warning("CTriggerUnlockUpgradeable",
                           "%s: \"Upgradeable to Unlock\" %u is not below %u; it does nothing", GetName(),
                           muUpgradeable, CInventoryManager::kUpgradeables);
    return result;
}

void CTriggerUnlockUpgradeable::Trigger()
{
    // The range test stands first, so an index out of range never reaches the inventory. The
    // second test keeps a repeated firing from queueing another notice.
    if (muUpgradeable >= CInventoryManager::kUpgradeables || inventory().IsUpgradeableUnlocked(muUpgradeable, true))
        return;
    inventory().SetUpgradeableUnlockState(muUpgradeable, true, true);
    if (notices())
        notices()->QueueUnlockNotification(muUpgradeable);
}

// ---- Unlockable ----

void CTriggerUnlockUnlockable::InitPropertyList()
{
    sPropertyList.AddNewEnumProperty("Unlockable to Unlock", offsetof(CTriggerUnlockUnlockable, muUnlockable),
                                     Qorv::PropertyValues::Count(CInventoryManager::kUnlockableCount),
                                     Qorv::Property::kFailObject);
    checkAdded(sPropertyList, "CTriggerUnlockUnlockable");
}

uint32_t CTriggerUnlockUnlockable::_onPostStuff()
{
    const uint32_t result = CTriggerObject::_onPostStuff();
    // The check is skipped when the base class has failed, since that failure already decides the
    // result.
    if (result == 0 && muUnlockable >= CInventoryManager::kUnlockableCount)
        Qorv::Log::Warning("CTriggerUnlockUnlockable",
                           "%s: \"Unlockable to Unlock\" %u is not below %u; it does nothing", GetName(), muUnlockable,
                           CInventoryManager::kUnlockableCount);
    return result;
}

void CTriggerUnlockUnlockable::Trigger()
{
    // The order matters here too: the inventory is asked only about an index below the count.
    if (muUnlockable >= CInventoryManager::kUnlockableCount || inventory().IsUnlockableUnlocked(muUnlockable, true))
        return;
    inventory().SetUnlockState(muUnlockable, true);
    if (notices())
        notices()->QueueUnlockableNotification(muUnlockable);
}

// ---- Map ----

void CTriggerUnlockMap::InitPropertyList()
{
    // Editor values 0 to 2 name maps 2 to 4.
    sPropertyList.AddNewEnumProperty("Map Too Unlock", offsetof(CTriggerUnlockMap, miMap),
                                     Qorv::PropertyValues::Range(0, CMapID::kMapAtoll - 2),
                                     Qorv::Property::kFailObject);
    checkAdded(sPropertyList, "CTriggerUnlockMap");
}

uint32_t CTriggerUnlockMap::_onPostStuff()
{
    const uint32_t result = CTriggerObject::_onPostStuff();
    if (result != 0)
        return result;
    // Shifted once, after the base class has succeeded: editor value 1 becomes map 3, the id
    // Trigger passes to the inventory. The warning takes the 2 off again to show the value as it
    // was entered.
    miMap += 2;
    if (!validMap(miMap))
        Qorv::Log::Warning("CTriggerUnlockMap", "%s: \"Map Too Unlock\" %d names no map 2 to 4; it does nothing",
                           GetName(), miMap - 2);
    return 0;
}

void CTriggerUnlockMap::Trigger()
{
    // Trigger relies on this test because a map that failed the check at load time was only
    // logged.
    if (!validMap(miMap) || inventory().IsMapUnlocked(static_cast<unsigned int>(miMap), true))
        return;
    inventory().SetMapUnlocked(static_cast<unsigned int>(miMap), true);
    if (notices())
        notices()->QueueUnlockMapNotification(miMap);
}

// ---- Avatar ----

void CTriggerUnlockAvatar::InitPropertyList()
{
    // 1 is the saucer; 0, 2 and any other value the mech.
    sPropertyList.AddNewEnumPropertyAt("Avatar to Unlock", &siAvatarToUnlock, Qorv::PropertyValues::Range(0, 2),
                                       Qorv::Property::kTakeOthers);
    checkAdded(sPropertyList, "CTriggerUnlockAvatar");
}

uint32_t CTriggerUnlockAvatar::_onPostStuff()
{
    const uint32_t result = CTriggerObject::_onPostStuff();
    // The property is written to a static slot shared by the whole class, not into the object, so
    // each trigger must copy its choice here before another record overwrites the slot. A value of
    // 1 gives true; 0 and 2 give false.
    if (result == 0)
        mbIsSaucer = siAvatarToUnlock == 1;
    return result;
}

void CTriggerUnlockAvatar::Trigger()
{
    if (mbIsSaucer)
    {
        // Saucer and mech are separate flags in the inventory. This branch returns on both of its
        // paths, so a saucer trigger never unlocks the mech.
        if (inventory().IsSaucerUnlocked(true))
            return;
        inventory().SetSaucerUnlocked(true);
        if (notices())
            notices()->QueueUnlockNotificationUFO();
        return;
    }
    if (inventory().IsGorboUnlocked(true))
        return;
    inventory().SetGorboUnlocked(true);
    if (notices())
        notices()->QueueUnlockNotificationGorbo();
}

// ---- Energy cells ----

void CTriggerAddEnergyCells::InitPropertyList()
{
    addProperty(sPropertyList, Qorv::kPropertyTypeInt, "Energy Cells to Add",
                offsetof(CTriggerAddEnergyCells, muCells));
    checkAdded(sPropertyList, "CTriggerAddEnergyCells");
}

void CTriggerAddEnergyCells::Trigger()
{
    using Spec = CInventoryManager::InventoryItemSpec;
    // There is no test for an earlier firing: each one adds the cells again.
    inventory().AddToItemCount(Spec(CInventoryManager::kMissionSetAll, CInventoryManager::kMissionDataEnergyCells),
                               muCells);
    // Cells are counted in the set for all maps and in the set of the current map. With 5 cells on
    // a valid map both grow by 5; without a valid map only the first does. The mission report, if
    // there is one, gets the 5 either way.
    const int map = CMapID::GetCurrentMapID();
    if (validMap(map))
        inventory().AddToItemCount(
            Spec(static_cast<CInventoryManager::EMissionSet>(map), CInventoryManager::kMissionDataEnergyCells),
            muCells);
    if (CMissionReport* report = CMissionReport::GetInstance())
        report->AddEnergyCells(muCells);
}

} // namespace InventoryParams

// ---- Landing zones ----

QORV_REGISTER_PLACEABLE(CTriggerUnlockLandingZone, CTriggerObject)
QORV_REGISTER_PROPERTY_LIST(CTriggerUnlockLandingZone)
QORV_REGISTER_PLACEABLE(CTriggerRelockLandingZone, CTriggerObject)
QORV_REGISTER_PROPERTY_LIST(CTriggerRelockLandingZone)

CLandingPadUFO* CLandingZoneObjectBase::GetPad() const
{
    // The pad is looked up from its handle at every use instead of being kept as a pointer, so
    // callers must be ready for null, as _zone is.
    return ObjectHandleAs<CLandingPadUFO>(muPad);
}

void CLandingZoneObjectBase::SetPad(CLandingPadUFO* pad)
{
    // Handle 0 stands for no pad, which is what _resolvePad tests.
    muPad = pad ? pad->GetHandle() : 0;
}

bool CLandingZoneObjectBase::_resolvePad(const char* owner)
{
    // The loaded reference is used once and then cleared, so a later call keeps the handle.
    // Without a reference, a pad given through SetPad before this call stays in place; with one,
    // the reference replaces it.
    if (mpPadRef)
    {
        muPad = ObjectReferenceHandle<CLandingPadUFO>(mpPadRef);
        mpPadRef = nullptr;
    }
    if (muPad)
        return true;
    Qorv::Log::Error("CLandingZone", "%s: \"UFOLandingPad\" names no saucer landing pad; it is not used", owner);
    return false;
}

bool CLandingZoneObjectBase::_zone(int& map, unsigned int& zone) const
{
    // The map is written even on failure but the zone only on success, so callers may use the two
    // only when this returns true. The zone index is the pad's own, paired with whichever map is
    // current at that moment.
    const CLandingPadUFO* pad = GetPad();
    map = CMapID::GetCurrentMapID();
    if (!pad || !validMap(map))
        return false;
    zone = pad->GetLandingZoneIndex();
    return true;
}

void CTriggerUnlockLandingZone::InitPropertyList()
{
    addProperty(sPropertyList, Qorv::kPropertyTypeInstance, "UFOLandingPad",
                offsetof(CTriggerUnlockLandingZone, mpPadRef));
    checkAdded(sPropertyList, "CTriggerUnlockLandingZone");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"UFOLandingPad", "CLandingPadUFO"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CTriggerUnlockLandingZone", takes);
}

uint32_t CTriggerUnlockLandingZone::_onInit()
{
    const uint32_t result = CTriggerObject::_onInit();
    if (result != 0)
        return result;
    // A trigger without a pad fails its initialisation. Trigger still checks the pad through
    // _zone, as the handle may stop resolving later.
    return _resolvePad(GetName()) ? 0 : static_cast<uint32_t>(-1);
}

void CTriggerUnlockLandingZone::Trigger()
{
    int map;
    unsigned int zone;
    // Both variables start uninitialised. The short-circuit keeps the inventory from being asked
    // with them unless _zone has filled them in.
    if (!_zone(map, zone) || inventory().IsLandingZoneUnlocked(static_cast<unsigned int>(map), zone, true))
        return;
    inventory().SetLandingZoneUnlocked(static_cast<unsigned int>(map), zone, true);
    // The pad is reset only after the inventory holds the new state. _zone has just found it, so
    // it is used without another test.
    GetPad()->ResetForLock();
    if (notices())
        notices()->QueueUnlockNotificationLandingZone();
}

void CTriggerRelockLandingZone::InitPropertyList()
{
    addProperty(sPropertyList, Qorv::kPropertyTypeInstance, "UFOLandingPad",
                offsetof(CTriggerRelockLandingZone, mpPadRef));
    checkAdded(sPropertyList, "CTriggerRelockLandingZone");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"UFOLandingPad", "CLandingPadUFO"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CTriggerRelockLandingZone", takes);
}

uint32_t CTriggerRelockLandingZone::_onInit()
{
    const uint32_t result = CTriggerObject::_onInit();
    if (result != 0)
        return result;
    // As with the unlocking trigger, a pad that cannot be resolved makes the object fail.
    return _resolvePad(GetName()) ? 0 : static_cast<uint32_t>(-1);
}

void CTriggerRelockLandingZone::Trigger()
{
    int map;
    unsigned int zone;
    // The unlock test is reversed: a zone that is already locked is left alone and its pad is not
    // reset.
    if (!_zone(map, zone) || !inventory().IsLandingZoneUnlocked(static_cast<unsigned int>(map), zone, true))
        return;
    // Clears the same flag the unlocking trigger sets, so that trigger can later unlock the zone,
    // and announce it, again.
    inventory().SetLandingZoneUnlocked(static_cast<unsigned int>(map), zone, false);
    GetPad()->ResetForLock();
}

#pragma GCC diagnostic pop
