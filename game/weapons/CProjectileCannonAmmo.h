#pragma once
// A cannon shell. It falls and flies as the physics projectile does; it predicts no
// landing site yet, so it raises no missile warning.
#include "framework/object/PlaceableClass.h"
#include "game/weapons/CProjectile.h"

class CProjectileCannonAmmo : public CProjectile
{
public:
    CProjectileCannonAmmo() = default;
    QORV_RUNTIME_CLASS(CProjectileCannonAmmo)
    ~CProjectileCannonAmmo() override;
};
