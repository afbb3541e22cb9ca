/*
 * Turns placed objects into temporary overrides held by the inventory manager: enabling one writes
 * its override, disabling it clears the same one. The property loader fills the fields first, then
 * _onPostStuff or _onInit checks or resolves them, and the enable and disable hooks rely on that
 * result. The upgradeable and avatar objects find their override again from their own fields. The
 * landing zone object records what it set, because the pad it was derived from may not outlive it.
 */
#include "game/missions/CMissionUnlockStates.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/state/GameState.h"
#include "game/state/CInventoryManager.h"
#include "game/world/CLandingPad.h"
#include "platform/Log.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace InventoryParams {

QORV_REGISTER_PLACEABLE(CMissionTempUnlockState, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CMissionTempUnlockState)
QORV_REGISTER_PLACEABLE(CMissionTempAvatarUnlockState, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CMissionTempAvatarUnlockState)

int32_t CMissionTempAvatarUnlockState::siAvatarToUnlock = 0;

void CMissionTempUnlockState::InitPropertyList()
{
    sPropertyList.AddNewEnumProperty("Upgradeable", offsetof(CMissionTempUnlockState, muUpgradeable),
                                     Qorv::PropertyValues::Count(CInventoryManager::kUpgradeables),
                                     Qorv::Property::kFailObject);
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeBool, "Unlocked", offsetof(CMissionTempUnlockState, mbUnlocked));
    if (!sPropertyList.AllAdded())
        Qorv::Log::Error("CMissionTempUnlockState", "not every property could be registered");
}

// An index equal to kUpgradeables is already out of range. It is only logged: the object still
// loads, since the base's result is returned unchanged.
uint32_t CMissionTempUnlockState::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result == 0 && muUpgradeable >= CInventoryManager::kUpgradeables)
        Qorv::Log::Warning("CMissionTempUnlockState", "%s: \"Upgradeable\" %u is not below %u; it does nothing",
                           GetName(), muUpgradeable, CInventoryManager::kUpgradeables);
    return result;
}

void CMissionTempUnlockState::_onEnable()
{
    CNamedObject::_onEnable();
    // The manager's call takes a locked flag, so the property is inverted: "Unlocked" true passes
    // false.
    CInventoryManager::Instance()->SetTempLockState(muUpgradeable, !mbUnlocked);
}

void CMissionTempUnlockState::_onDisable()
{
    CNamedObject::_onDisable();
    // Cleared by index alone, whichever way the lock was set, so muUpgradeable must keep its value
    // while the object is enabled.
    CInventoryManager::Instance()->ClearTempLockState(muUpgradeable);
}

void CMissionTempAvatarUnlockState::InitPropertyList()
{
    // 1 is the saucer; 0, 2 and any other value the mech.
    sPropertyList.AddNewEnumPropertyAt("Avatar to Unlock", &siAvatarToUnlock, Qorv::PropertyValues::Range(0, 2),
                                       Qorv::Property::kTakeOthers);
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeBool, "Unlocked",
                                 offsetof(CMissionTempAvatarUnlockState, mbUnlocked));
    if (!sPropertyList.AllAdded())
        Qorv::Log::Error("CMissionTempAvatarUnlockState", "not every property could be registered");
}

// The property is written to one class-wide variable, so the next object loaded overwrites it.
// Copying the choice into the object here keeps them apart: if one loads 1 and the next loads 0,
// the first still has mbIsSaucer true.
uint32_t CMissionTempAvatarUnlockState::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result == 0)
        mbIsSaucer = siAvatarToUnlock == 1;
    return result;
}

void CMissionTempAvatarUnlockState::_onEnable()
{
    CNamedObject::_onEnable();
    if (mbIsSaucer)
        CInventoryManager::Instance()->SetSaucerTempUnlocked(mbUnlocked);
    else
        CInventoryManager::Instance()->SetGorboTempUnlocked(mbUnlocked);
}

// Branches on the object's own flag, not on siAvatarToUnlock, which may by now hold another
// object's choice; the avatar cleared is thus the one the enable set.
void CMissionTempAvatarUnlockState::_onDisable()
{
    CNamedObject::_onDisable();
    if (mbIsSaucer)
        CInventoryManager::Instance()->ClearSaucerTempUnlocked();
    else
        CInventoryManager::Instance()->ClearGorboTempUnlocked();
}

} // namespace InventoryParams

QORV_REGISTER_PLACEABLE(CMissionTempLockLandingZone, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CMissionTempLockLandingZone)

void CMissionTempLockLandingZone::InitPropertyList()
{
    // mpPadRef is inherited, yet its offset counts from the start of this class, as the property
    // list needs. Such an offsetof is outside what standard C++ guarantees, hence the warning
    // switched off above.
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeInstance, "UFOLandingPad",
                                 offsetof(CMissionTempLockLandingZone, mpPadRef));
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeBool, "Unlocked",
                                 offsetof(CMissionTempLockLandingZone, mbUnlocked));
    if (!sPropertyList.AllAdded())
        Qorv::Log::Error("CMissionTempLockLandingZone", "not every property could be registered");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"UFOLandingPad", "CLandingPadUFO"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CMissionTempLockLandingZone", takes);
}

// A pad that cannot be resolved fails the init with -1, so the hooks below can expect one from a
// successful start.
uint32_t CMissionTempLockLandingZone::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    return _resolvePad(GetName()) ? 0 : static_cast<uint32_t>(-1);
}

void CMissionTempLockLandingZone::_onEnable()
{
    CNamedObject::_onEnable();
    int map;
    unsigned int zone;
    // Without a zone nothing is set and miHeldMap stays 0, which makes the matching disable skip
    // its clearing too.
    if (!_zone(map, zone))
        return;
    // The override goes in before the pad is reset, so a lock state looked up during the reset is
    // already the new one.
    CInventoryManager::Instance()->SetLandingZoneTempUnlocked(static_cast<unsigned int>(map), zone, mbUnlocked);
    miHeldMap = map;
    muHeldZone = zone;
    GetPad()->ResetForLock();
}

void CMissionTempLockLandingZone::_onDisable()
{
    CNamedObject::_onDisable();
    if (miHeldMap == 0)
        return;
    // The zone the enable set: the pad or the map id may already be gone in a flush.
    CInventoryManager::Instance()->ClearLandingZoneTempUnlocked(static_cast<unsigned int>(miHeldMap), muHeldZone);
    // Forgotten before the level check, so that a second disable clears nothing even when this one
    // leaves early.
    miHeldMap = 0;
    if (!GameState::IsLevelPresent())
        return;
    if (CLandingPadUFO* pad = GetPad())
        pad->ResetForLock();
}

#pragma GCC diagnostic pop
