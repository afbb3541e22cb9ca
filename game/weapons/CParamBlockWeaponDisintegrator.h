#pragma once
// The disintegrator's tuning: the weapon block with the projectile it fires
// and the rows of its two upgrade sets. "Projectile Archetype Ref" fills the
// base row's archetype, so the weapon fires it through the base's row
// fall-back; a block without it cannot fire and fails its link. The ammunition
// set (0) gives the capacity, the damage set (1) the damage, effects and fire
// sound of each shot; level 0 of each row is the weapon block's own value.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/weapons/CParamBlockWeapon.h"

class CParamBlockSimpleProjectileFX;
class CProjectileArchetype;
class CSoundArchetype;

class CParamBlockWeaponDisintegrator : public CParamBlockWeapon
{
public:
    static constexpr unsigned int kNumLevels = 3;

    CParamBlockWeaponDisintegrator() = default;
    QORV_PLACEABLE_CLASS(CParamBlockWeaponDisintegrator)
    QORV_CLASS_PROPERTY_LIST(CParamBlockWeaponDisintegrator)
    ~CParamBlockWeaponDisintegrator() override;

    // The linked "Projectile Archetype Ref", or null.
    CProjectileArchetype* GetProjectileArchetype() const;

    // Per level; a level past the table reads the last one. A negative capacity is 0.
    uint32_t GetMaxAmmo(unsigned int level) const;
    float GetDamage(unsigned int level) const;
    // Null for an empty level (or a reference of another class).
    CParamBlockSimpleProjectileFX* GetProjectileFX(unsigned int level) const;
    CSoundArchetype* GetFireSound(unsigned int level) const;

    // Levels 1 and 2; level 0 is "Max Ammo", the base row's effects and "Fire Sound Ref".
    int32_t maiLevelMaxAmmo[kNumLevels - 1] = {}; // "Level 1 Max Ammo", "Level 2 Max Ammo"
    void* mapLevelFX[kNumLevels - 1] = {};        // "Level 1 FX", "Level 2 FX"
    void* mapLevelFireSound[kNumLevels - 1] = {}; // "Level 1 Fire Sound", "Level 2 Fire Sound"
    float mafDamage[kNumLevels] = {};             // "Level Base Damage", "Level 1 Damage", "Level 2 Damage"

protected:
    uint32_t _onLink() override;
};
