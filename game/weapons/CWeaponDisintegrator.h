#pragma once
// The alien's ray gun: one projectile of its block's archetype each tick
// while the trigger is held, within the base's fire delay and ammunition.
// A press fires nothing by itself: the first shot leaves on the next update.
#include "framework/object/PlaceableClass.h"
#include "game/weapons/CWeapon.h"

class CParamBlockWeaponDisintegrator;

class CWeaponDisintegrator : public CWeapon
{
public:
    CWeaponDisintegrator() { mbAmmoUsing = true; }
    QORV_RUNTIME_CLASS(CWeaponDisintegrator)

    // Null until a disintegrator block was given.
    const CParamBlockWeaponDisintegrator* GetTuning() const { return mpTuning; }

protected:
    void _update(float dt) override;
    // Ends the burst: neither held nor firing afterwards.
    void _triggerRelease() override;
    // False for a block of any other class (it is still kept as the base's).
    bool _setWeaponParams(const CParamBlockWeapon* params) override;

private:
    const CParamBlockWeaponDisintegrator* mpTuning = nullptr;
};
