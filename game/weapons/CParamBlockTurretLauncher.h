#pragma once
// The turret launcher's tuning: the weapon block with the missile archetype it
// fires, which the link makes the base row's archetype. A block without a
// missile archetype or without "Fire Sound Ref" fails its link.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/weapons/CParamBlockWeapon.h"

class CProjectileMissileArchetype;

class CParamBlockTurretLauncher : public CParamBlockWeapon
{
public:
    CParamBlockTurretLauncher() = default;
    QORV_PLACEABLE_CLASS(CParamBlockTurretLauncher)
    QORV_CLASS_PROPERTY_LIST(CParamBlockTurretLauncher)
    ~CParamBlockTurretLauncher() override;

    // The linked "Projectile Missile Archetype Ref" when it makes missiles, or null.
    CProjectileMissileArchetype* GetMissileArchetype() const;

    void* mpMissileArchetype = nullptr;

protected:
    uint32_t _onLink() override;
};
