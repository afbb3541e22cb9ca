#pragma once
// Trigger objects that grant progress when a script, a mission reward or a
// trigger group fires them: each unlocks one thing in the inventory (asked
// strictly, so cheats and temporary states never hide a missing unlock) and
// announces it through the upgrade notification manager; firing one for
// something already unlocked does nothing at all. The energy-cell trigger
// adds its cells every time; the relock trigger locks a landing zone again,
// silently. A value outside its table (logged at load) makes the object do
// nothing. Main thread only.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/world/CTriggerObject.h"

class CLandingPadUFO;

namespace InventoryParams {

class CTriggerUnlockUpgradeable : public CTriggerObject
{
public:
    QORV_PLACEABLE_CLASS(CTriggerUnlockUpgradeable)
    QORV_CLASS_PROPERTY_LIST(CTriggerUnlockUpgradeable)
    void Trigger() override;

    uint32_t muUpgradeable = 0; // "Upgradeable to Unlock"

protected:
    uint32_t _onPostStuff() override;
};

class CTriggerUnlockUnlockable : public CTriggerObject
{
public:
    QORV_PLACEABLE_CLASS(CTriggerUnlockUnlockable)
    QORV_CLASS_PROPERTY_LIST(CTriggerUnlockUnlockable)
    void Trigger() override;

    uint32_t muUnlockable = 0; // "Unlockable to Unlock"

protected:
    uint32_t _onPostStuff() override;
};

class CTriggerUnlockMap : public CTriggerObject
{
public:
    static constexpr int32_t kDefaultMap = 2;

    QORV_PLACEABLE_CLASS(CTriggerUnlockMap)
    QORV_CLASS_PROPERTY_LIST(CTriggerUnlockMap)
    void Trigger() override;

    // "Map Too Unlock" as loaded; the post step adds 2 (editor values 0..2 are maps 2..4).
    int32_t miMap = kDefaultMap;

protected:
    uint32_t _onPostStuff() override;
};

class CTriggerUnlockAvatar : public CTriggerObject
{
public:
    QORV_PLACEABLE_CLASS(CTriggerUnlockAvatar)
    QORV_CLASS_PROPERTY_LIST(CTriggerUnlockAvatar)
    void Trigger() override;

    // "Avatar to Unlock" is read into this class-wide value: a record without
    // it takes the value read last. 1 is the saucer, any other the mech.
    static int32_t siAvatarToUnlock;
    bool mbIsSaucer = false;

protected:
    uint32_t _onPostStuff() override;
};

class CTriggerAddEnergyCells : public CTriggerObject
{
public:
    QORV_PLACEABLE_CLASS(CTriggerAddEnergyCells)
    QORV_CLASS_PROPERTY_LIST(CTriggerAddEnergyCells)
    void Trigger() override;

    uint32_t muCells = 1; // "Energy Cells to Add"
};

} // namespace InventoryParams

// The landing-zone objects name a saucer pad ("UFOLandingPad"); the zone is
// the pad's index on the loaded map. Without a pad they fail their
// initialisation and are never used.
class CLandingZoneObjectBase
{
public:
    // Null once the pad is gone.
    CLandingPadUFO* GetPad() const;
    void SetPad(CLandingPadUFO* pad);

protected:
    // False (logged) when the reference names no saucer pad.
    bool _resolvePad(const char* owner);
    bool _zone(int& map, unsigned int& zone) const;

    void* mpPadRef = nullptr; // "UFOLandingPad", until init
    uint32_t muPad = 0;       // the pad's handle
};

class CTriggerUnlockLandingZone : public CTriggerObject, public CLandingZoneObjectBase
{
public:
    QORV_PLACEABLE_CLASS(CTriggerUnlockLandingZone)
    QORV_CLASS_PROPERTY_LIST(CTriggerUnlockLandingZone)
    void Trigger() override;

protected:
    uint32_t _onInit() override;
};

class CTriggerRelockLandingZone : public CTriggerObject, public CLandingZoneObjectBase
{
public:
    QORV_PLACEABLE_CLASS(CTriggerRelockLandingZone)
    QORV_CLASS_PROPERTY_LIST(CTriggerRelockLandingZone)
    void Trigger() override;

protected:
    uint32_t _onInit() override;
};
