#pragma once
// The alien's shrink ray: one shrink projectile of its block's archetype each
// tick while the trigger is held, within the base's fire delay and ammunition;
// each projectile carries the block's mass limit, enemy rule and victim count.
// A shrinking prop reads its timing from the block of the first local
// player's on-foot alien's ray, which that alien registers here.
#include "framework/object/PlaceableClass.h"
#include "game/weapons/CParamBlockWeaponShrinkRay.h"
#include "game/weapons/CWeapon.h"

class CWeaponShrinkRay : public CWeapon
{
public:
    CWeaponShrinkRay() { mbAmmoUsing = true; }
    QORV_RUNTIME_CLASS(CWeaponShrinkRay)

    // Null until a shrink ray block was given.
    const CParamBlockWeaponShrinkRay* GetParamBlock() const { return mpParamBlock; }

    // The ray of the first local player's on-foot alien, or null.
    static CWeaponShrinkRay* GetFirstLocalPlayerRay() { return spFirstLocal; }
    static void SetFirstLocalPlayerRay(CWeaponShrinkRay* ray) { spFirstLocal = ray; }

protected:
    void _update(float dt) override;
    // Ends the burst: neither held nor firing afterwards.
    void _triggerRelease() override;
    // False for a block of any other class (it is still kept as the base's).
    bool _setWeaponParams(const CParamBlockWeapon* params) override;
    void _initProjectile(CSimpleProjectile* projectile) override;

private:
    const CParamBlockWeaponShrinkRay* mpParamBlock = nullptr;
    static CWeaponShrinkRay* spFirstLocal;
};
