#pragma once
// The ion bolt: a physics projectile with no sticking or pulsing yet.
#include "framework/object/PlaceableClass.h"
#include "game/weapons/CProjectile.h"

class CProjectileIonBolt : public CProjectile
{
public:
    CProjectileIonBolt() = default;
    QORV_RUNTIME_CLASS(CProjectileIonBolt)
    ~CProjectileIonBolt() override;
};
