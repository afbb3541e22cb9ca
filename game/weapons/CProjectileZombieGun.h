#pragma once
// The zombie gun's shot: a physics projectile that turns no one yet.
#include "framework/object/PlaceableClass.h"
#include "game/weapons/CProjectile.h"

class CProjectileZombieGun : public CProjectile
{
public:
    CProjectileZombieGun() = default;
    QORV_RUNTIME_CLASS(CProjectileZombieGun)
    ~CProjectileZombieGun() override;
};
