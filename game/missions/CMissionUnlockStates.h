#pragma once
// Named objects that a mission enables while it runs: while enabled each puts
// a temporary lock or unlock on an upgradeable, an avatar or a landing zone,
// and disabling takes it away. Temporary states are never saved. Main thread
// only.
#include <cstdint>

#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "game/missions/CUnlockTriggers.h"

namespace InventoryParams {

class CMissionTempUnlockState : public CNamedObject
{
public:
    QORV_PLACEABLE_CLASS(CMissionTempUnlockState)
    QORV_CLASS_PROPERTY_LIST(CMissionTempUnlockState)

    uint32_t muUpgradeable = 0; // "Upgradeable"
    bool mbUnlocked = true;     // "Unlocked"

protected:
    uint32_t _onPostStuff() override;
    void _onEnable() override;
    void _onDisable() override;
};

class CMissionTempAvatarUnlockState : public CNamedObject
{
public:
    QORV_PLACEABLE_CLASS(CMissionTempAvatarUnlockState)
    QORV_CLASS_PROPERTY_LIST(CMissionTempAvatarUnlockState)

    // "Avatar to Unlock", class-wide like the avatar trigger's own: 1 the saucer, else the mech.
    static int32_t siAvatarToUnlock;
    bool mbIsSaucer = false;
    bool mbUnlocked = true; // "Unlocked"

protected:
    uint32_t _onPostStuff() override;
    void _onEnable() override;
    void _onDisable() override;
};

} // namespace InventoryParams

class CMissionTempLockLandingZone : public CNamedObject, public CLandingZoneObjectBase
{
public:
    QORV_PLACEABLE_CLASS(CMissionTempLockLandingZone)
    QORV_CLASS_PROPERTY_LIST(CMissionTempLockLandingZone)

    bool mbUnlocked = true; // "Unlocked"

protected:
    uint32_t _onInit() override;
    void _onEnable() override;
    // The pad is reset only while a level is present: during a flush it may be gone.
    void _onDisable() override;

private:
    int32_t miHeldMap = 0; // the zone the enable set temporarily; 0: none
    uint32_t muHeldZone = 0;
};
