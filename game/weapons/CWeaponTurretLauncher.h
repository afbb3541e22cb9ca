#pragma once
// The missile launcher of armed AI cars: every trigger press fires one missile
// at once, with no fire delay and no ammunition, and hands it the target the
// weapon tracks. The missiles start at the launch position, which the owning
// car keeps at the launcher's muzzle; until the car sets it, it is the
// weapon's own position.
#include "engine/core/math/Vector3.h"
#include "framework/object/PlaceableClass.h"
#include "game/weapons/CParamBlockTurretLauncher.h"
#include "game/weapons/CWeapon.h"

class CWeaponTurretLauncher : public CWeapon
{
public:
    CWeaponTurretLauncher() = default;
    QORV_RUNTIME_CLASS(CWeaponTurretLauncher)
    ~CWeaponTurretLauncher() override;

    // The launch position.
    void GetProjectileStartPos(Qorv::Vector3& out) override;
    // Always 100: the launcher never runs dry.
    virtual float GetAmmoAsPercentOfMax() const { return 100.0f; }

    // World position the next missiles start from.
    void SetLaunchPosition(const Qorv::Vector3& pos);
    const CParamBlockTurretLauncher* GetParamBlock() const { return mpParamBlock; }

protected:
    void _triggerPress() override { _fireProjectile(); }
    // False for a block of any other class (it is still kept as the base's).
    bool _setWeaponParams(const CParamBlockWeapon* params) override;
    bool _canFireProjectile() override { return true; }
    void _initProjectile(CSimpleProjectile* projectile) override;

private:
    const CParamBlockTurretLauncher* mpParamBlock = nullptr;
    Qorv::Vector3 mLaunchPosition{0.0f, 0.0f, 0.0f};
    bool mbLaunchPositionSet = false;
};
