#pragma once
// The disintegrator's tuning: the weapon block with the projectile it fires.
// "Projectile Archetype Ref" fills the base row's archetype, so the weapon
// fires it through the base's row fall-back; a block without it cannot fire
// and fails its link.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/weapons/CParamBlockWeapon.h"

class CProjectileArchetype;

class CParamBlockWeaponDisintegrator : public CParamBlockWeapon
{
public:
    CParamBlockWeaponDisintegrator() = default;
    QORV_PLACEABLE_CLASS(CParamBlockWeaponDisintegrator)
    QORV_CLASS_PROPERTY_LIST(CParamBlockWeaponDisintegrator)
    ~CParamBlockWeaponDisintegrator() override;

    // The linked "Projectile Archetype Ref", or null.
    CProjectileArchetype* GetProjectileArchetype() const;

protected:
    uint32_t _onLink() override;
};
