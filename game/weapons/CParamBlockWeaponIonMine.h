#pragma once
// The ion mine's tuning: the throw speeds and the charge time, the bolt's
// archetype (the base row's projectile), the charging hum and rumbles, the
// maximum ammunition by set-0 level (level 0 is the base "Max Ammo") and the
// explosion block by set-1 level. A block without the archetype fails its link.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/weapons/CParamBlockWeapon.h"

class CParamBlockStunAndDamage;
class CProjectileIonBoltArchetype;
class CSoundArchetype;

class CParamBlockWeaponIonMine : public CParamBlockWeapon
{
public:
    static constexpr unsigned int kLevels = 3;

    CParamBlockWeaponIonMine() = default;
    QORV_PLACEABLE_CLASS(CParamBlockWeaponIonMine)
    QORV_CLASS_PROPERTY_LIST(CParamBlockWeaponIonMine)
    ~CParamBlockWeaponIonMine() override;

    CProjectileIonBoltArchetype* GetProjectileArchetype() const;
    CSoundArchetype* GetChargeUpSound() const;
    // Levels past the table read the last; a negative count is 0.
    uint32_t GetMaxAmmo(unsigned int level) const;
    const CParamBlockStunAndDamage* GetExplosion(unsigned int level) const;

    float mfMinVelocity = 10.0f;
    float mfMaxVelocity = 0.0f;
    float mfMaxChargeTime = 3.0f; // seconds
    float mfLaunchAngle = 45.0f;  // degrees in the data, radians once loaded; unused
    void* mpChargeUpSound = nullptr;
    float mfChargeUpSoundMaxPitchBend = 0.5f;
    void* mpChargeUpVib = nullptr; // a CVibration
    void* mpDetonateVib = nullptr; // a CVibration
    int32_t maiLevelMaxAmmo[kLevels - 1] = {0, 0};
    void* mapExplosion[kLevels] = {};

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
};
