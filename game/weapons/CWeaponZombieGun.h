#pragma once
// The alien's zombie gun: one zombie shot of its block's archetype each tick
// while the trigger is held, within the base's fire delay and ammunition. Its
// upgrades (chance to infect, zombie health) are read by the humans at the
// moment of use; the gun only shows the alien's upgrade notice.
#include "framework/object/PlaceableClass.h"
#include "game/state/CInventoryManager.h"
#include "game/weapons/CWeapon.h"

class CParamBlockWeaponZombieGun;

class CWeaponZombieGun : public CWeapon
{
public:
    static constexpr CInventoryManager::EUpgradeable kUpgradeable = CInventoryManager::kUpgradeableZombieGun;

    CWeaponZombieGun() { mbAmmoUsing = true; }
    QORV_RUNTIME_CLASS(CWeaponZombieGun)
    // Gives up the upgrade callback when it is still this gun's.
    ~CWeaponZombieGun() override;

    const CParamBlockWeaponZombieGun* GetTuning() const { return mpTuning; }

    // The alien's upgrade notice when the alien holds the gun. user: the gun.
    static void HandleUpgradeCallback(CInventoryManager::EUpgradeable which, unsigned short set, void* user);

protected:
    void _update(float dt) override;
    // Ends the burst: neither held nor firing afterwards.
    void _triggerRelease() override;
    // False for a block of any other class (it is still kept as the base's).
    bool _setWeaponParams(const CParamBlockWeapon* params) override;

private:
    const CParamBlockWeaponZombieGun* mpTuning = nullptr;
};
