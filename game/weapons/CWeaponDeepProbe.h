#pragma once
// The alien's deep probe: one probe a press. A probe stuck in a human drains
// its brain (faster by the drain multiplier of set 0) and flies home along a
// curve when the brain comes out; a probe that misses turns back at once. Each
// probe hands its ammunition back when it comes home, exactly once. Set 1
// raises the maximum ammunition (and refills it); set 2 lets extracted brains
// fly to the alien after a random delay. The fire rumble runs while probes
// are out.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/state/CInventoryManager.h"
#include "game/weapons/CWeapon.h"

class CParamBlockWeaponDeepProbe;

class CWeaponDeepProbe : public CWeapon
{
public:
    static constexpr CInventoryManager::EUpgradeable kUpgradeable = CInventoryManager::kUpgradeableDeepProbe;
    static constexpr unsigned short kUpgradeSetDrain = 0;
    static constexpr unsigned short kUpgradeSetAmmo = 1;
    static constexpr unsigned short kUpgradeSetAutoCollect = 2;

    CWeaponDeepProbe() { mbAmmoUsing = true; }
    QORV_RUNTIME_CLASS(CWeaponDeepProbe)
    // Gives up the upgrade callback when it is still this weapon's.
    ~CWeaponDeepProbe() override;

    ETargetPointType GetTargetPointType() override { return static_cast<ETargetPointType>(1); }

    const CParamBlockWeaponDeepProbe* GetTuning() const { return mpTuning; }
    uint32_t GetProbesOut() const { return muProbesOut; }

    // A probe struck a human: the rumble ends when it was the only one out.
    void ProjectileImpact();
    // A probe came home: one unit back; the rumble ends with the last one.
    void ProjectileReturn();

    // A new ammunition level refills the weapon; every upgrade shows the
    // alien's upgrade notice when the alien holds it. user: the weapon.
    static void HandleUpgradeCallback(CInventoryManager::EUpgradeable which, unsigned short set, void* user);

protected:
    void _update(float dt) override;
    void _triggerPress() override;
    void _triggerRelease() override;
    uint32_t _getMaxAmmo() override;
    // False for a block of any other class (it is still kept as the base's).
    bool _setWeaponParams(const CParamBlockWeapon* params) override;
    void _initProjectile(CSimpleProjectile* projectile) override;

private:
    static unsigned int _level(unsigned short set);
    void _finishRumble();

    const CParamBlockWeaponDeepProbe* mpTuning = nullptr;
    bool mbFiredThisPress = false;
    uint32_t muProbesOut = 0;
};
