#pragma once
// The phase splitter's charge: a physics projectile with no splitting yet.
#include "framework/object/PlaceableClass.h"
#include "game/weapons/projectiles/CProjectile.h"

class CProjectilePhaseSplitter : public CProjectile
{
public:
    CProjectilePhaseSplitter() = default;
    QORV_RUNTIME_CLASS(CProjectilePhaseSplitter)
    ~CProjectilePhaseSplitter() override;
};
