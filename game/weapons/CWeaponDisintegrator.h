#pragma once
// The alien's ray gun: one projectile of its block's archetype each tick
// while the trigger is held, within the base's fire delay and ammunition.
// A press fires nothing by itself: the first shot leaves on the next update.
// Its upgradeable has an ammunition set (0: the capacity; each new level
// refills the gun) and a damage set (1: the damage, effects and fire sound of
// each shot), read at their current levels at every use.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/state/CInventoryManager.h"
#include "game/weapons/CWeapon.h"

class CParamBlockWeaponDisintegrator;

class CWeaponDisintegrator : public CWeapon
{
public:
    static constexpr CInventoryManager::EUpgradeable kUpgradeable = static_cast<CInventoryManager::EUpgradeable>(2);
    static constexpr unsigned short kUpgradeSetAmmo = 0;
    static constexpr unsigned short kUpgradeSetDamage = 1;

    CWeaponDisintegrator() { mbAmmoUsing = true; }
    QORV_RUNTIME_CLASS(CWeaponDisintegrator)
    // Gives up the upgrade callback when it is still this gun's.
    ~CWeaponDisintegrator() override;

    // Null until a disintegrator block was given.
    const CParamBlockWeaponDisintegrator* GetTuning() const { return mpTuning; }

    // A new ammunition level refills the gun to its new capacity; every upgrade
    // shows the alien's upgrade notice when the alien holds the gun. user: the gun.
    static void HandleUpgradeCallback(CInventoryManager::EUpgradeable which, unsigned short set, void* user);

protected:
    void _update(float dt) override;
    // Ends the burst: neither held nor firing afterwards.
    void _triggerRelease() override;
    // The damage level's effects, else the row's.
    CParamBlockSimpleProjectileFX* _getProjectileEffectsParams() override;
    uint32_t _getMaxAmmo() override;
    // False for a block of any other class (it is still kept as the base's).
    bool _setWeaponParams(const CParamBlockWeapon* params) override;
    // The damage level's fire sound (none: silent) and the block's muzzle flash.
    void _doFireEffects(const Qorv::Vector3& pos) override;
    void _initProjectile(CSimpleProjectile* projectile) override;

private:
    static unsigned int _level(unsigned short set);

    const CParamBlockWeaponDisintegrator* mpTuning = nullptr;
};
