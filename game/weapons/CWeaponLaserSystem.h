#pragma once
// The anti-saucer weapon of armed AI cars. It only ever shoots at the
// player's saucer, and only while the saucer is in the world: each shot is a
// projectile of the block's archetype aimed straight at it, with no fire delay
// or ammunition of the base's. Its targeter (a member) sweeps probe beams and
// pulls the trigger once locked; the owner's own presses fire as well.
// Selecting the weapon enables the targeter, deselecting disables it.
#include "framework/object/PlaceableClass.h"
#include "game/weapons/CLaserTargeter.h"
#include "game/weapons/CParamBlockLaserSystem.h"
#include "game/weapons/CWeapon.h"

class CWeaponLaserSystem : public CWeapon
{
public:
    CWeaponLaserSystem() = default;
    QORV_RUNTIME_CLASS(CWeaponLaserSystem)
    ~CWeaponLaserSystem() override;

    // Always 1.0: the laser never runs dry.
    virtual float GetAmmoAsPercentOfMax() const { return 1.0f; }

    const CParamBlockLaserSystem* GetParamBlock() const { return mpParamBlock; }
    CLaserTargeter& GetTargeter() { return mTargeter; }

protected:
    void _switchFrom() override;
    void _switchTo() override;
    void _triggerPress() override { _fireProjectile(); }
    // False for a block of another class or one without its projectile archetype.
    bool _setWeaponParams(const CParamBlockWeapon* params) override;
    // Only while the saucer exists and is enabled.
    bool _canFireProjectile() override;
    // Straight at the saucer; +Z when the two coincide.
    void _calcProjectileAimVector(Qorv::Vector3& out) override;

private:
    const CParamBlockLaserSystem* mpParamBlock = nullptr;
    CLaserTargeter mTargeter;
};
