#pragma once
// The shrink ray's bolt: a physics projectile with no shrinking yet.
#include "framework/object/PlaceableClass.h"
#include "game/weapons/CProjectile.h"

class CProjectileShrinkRay : public CProjectile
{
public:
    CProjectileShrinkRay() = default;
    QORV_RUNTIME_CLASS(CProjectileShrinkRay)
    ~CProjectileShrinkRay() override;
};
