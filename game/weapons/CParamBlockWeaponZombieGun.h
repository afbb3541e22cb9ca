#pragma once
// The zombie gun's tuning: the shot's archetype (the base row's projectile)
// and the zombie rules every AI human reads, even when no gun exists: what a
// human turns into, its effect, the chance that zombie-gun damage infects
// (set 0) and a new zombie's health (set 1), four levels each. The first block
// constructed is the class-wide instance until it is destroyed. A block
// without the archetype fails its link.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/weapons/CParamBlockWeapon.h"

class CAnimObjectArchetype;
class CEffectArchetype;
class CProjectileZombieGunArchetype;

class CParamBlockWeaponZombieGun : public CParamBlockWeapon
{
public:
    static constexpr unsigned int kLevels = 4;

    CParamBlockWeaponZombieGun();
    QORV_PLACEABLE_CLASS(CParamBlockWeaponZombieGun)
    QORV_CLASS_PROPERTY_LIST(CParamBlockWeaponZombieGun)
    ~CParamBlockWeaponZombieGun() override;

    // The first block constructed while it lives, else null.
    static CParamBlockWeaponZombieGun* Instance() { return spInstance; }

    CProjectileZombieGunArchetype* GetProjectileArchetype() const;
    // At the current levels of the zombie gun's sets 0 and 1.
    float GetZombieChanceToInfect() const;
    int32_t GetZombieHealth() const;
    const CAnimObjectArchetype* GetZombieAnimObject() const;
    const CEffectArchetype* GetZombieEffect() const;

    void* mpZombieAnimObject = nullptr;
    void* mpZombieEffect = nullptr;
    float mafChanceToInfect[kLevels] = {0.05f, 0.05f, 0.05f, 0.05f};
    int32_t maiZombieHealth[kLevels] = {100, 100, 100, 100};

protected:
    uint32_t _onLink() override;

private:
    static inline CParamBlockWeaponZombieGun* spInstance = nullptr;
};
