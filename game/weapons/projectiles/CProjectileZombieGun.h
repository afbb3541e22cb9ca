#pragma once
// The zombie gun's shot: a physics projectile that turns a human who may
// become a zombie into one at once (counted in the statistics unless the
// human is of a kind that does not count) and dies on every contact, dealing
// its damage to whatever it touched. Gone at the start of a cutscene.
#include "framework/object/PlaceableClass.h"
#include "game/weapons/projectiles/CProjectile.h"

class CProjectileZombieGunArchetype;

class CProjectileZombieGun : public CProjectile
{
public:
    CProjectileZombieGun() = default;
    QORV_RUNTIME_CLASS(CProjectileZombieGun)
    ~CProjectileZombieGun() override;

    bool DestroyOnCutscene() override { return true; }
    const CProjectileZombieGunArchetype* GetZombieArchetype() const { return mpZombieArchetype; }

protected:
    uint32_t _onInit() override;
    void _onBodyEnter(SBodyEnterData* data) override;

private:
    const CProjectileZombieGunArchetype* mpZombieArchetype = nullptr;
};
