#pragma once
// A thrown grenade: a falling physics projectile, no fuse or bounce yet.
#include "framework/object/PlaceableClass.h"
#include "game/weapons/CProjectile.h"

class CProjectileGrenade : public CProjectile
{
public:
    CProjectileGrenade() = default;
    QORV_RUNTIME_CLASS(CProjectileGrenade)
    ~CProjectileGrenade() override;
};
