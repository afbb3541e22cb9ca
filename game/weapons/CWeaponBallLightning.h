#pragma once
// The alien's ball lightning: while the trigger is held, one ball each tick
// within the base's fire delay and ammunition. Each live ball holds one unit
// of ammunition until it is destroyed, so "Max Ammo" bounds the balls out at
// once. Upgrades raise the arcs (set 0) and the zap damage (set 1), read at
// each launch. The weapon listens to its live balls and stops when it goes.
#include <cstdint>

#include "framework/object/CGameObjectListener.h"
#include "framework/object/PlaceableClass.h"
#include "game/state/CInventoryManager.h"
#include "game/weapons/CWeapon.h"

class CParamBlockWeaponBallLightning;
class CProjectileBallLightning;

class CWeaponBallLightning : public CWeapon, public CGameObjectListener
{
public:
    static constexpr CInventoryManager::EUpgradeable kUpgradeable = CInventoryManager::kUpgradeableBallLightning;
    static constexpr unsigned short kUpgradeSetArcs = 0;
    static constexpr unsigned short kUpgradeSetDamage = 1;
    // Balls whose end gives ammunition back; far above any "Max Ammo".
    static constexpr uint32_t kMaxLiveBalls = 64;

    CWeaponBallLightning() { mbAmmoUsing = true; }
    QORV_RUNTIME_CLASS(CWeaponBallLightning)
    // Stops listening to its balls and gives up the upgrade callback.
    ~CWeaponBallLightning() override;

    // AI actors, the mech's antenna and none.
    bool IsGameOidValidTarget(CGameOid* object) override;
    float GetProjectileSpeed() override;
    void OnGameObjectDestroyed(CGameObject* object) override;

    const CParamBlockWeaponBallLightning* GetTuning() const { return mpTuning; }
    uint32_t GetLiveBallCount() const { return muLiveBalls; }

    // The alien's upgrade notice when the alien holds the weapon. user: the weapon.
    static void HandleUpgradeCallback(CInventoryManager::EUpgradeable which, unsigned short set, void* user);

protected:
    void _update(float dt) override;
    void _triggerPress() override {}
    // Ends the burst: neither held nor firing afterwards.
    void _triggerRelease() override;
    void _EMPEffectOn() override;
    void _EMPEffectOff() override;
    // False for a block of any other class (it is still kept as the base's).
    bool _setWeaponParams(const CParamBlockWeapon* params) override;
    void _initProjectile(CSimpleProjectile* projectile) override;

private:
    static unsigned int _level(unsigned short set);
    void _showZapMesh(bool show);

    const CParamBlockWeaponBallLightning* mpTuning = nullptr;
    CProjectileBallLightning* mapLiveBalls[kMaxLiveBalls] = {};
    uint32_t muLiveBalls = 0;
};
