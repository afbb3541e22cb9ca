#pragma once
// A ball of lightning: a physics projectile with no hovering, seeking or zaps yet.
#include "framework/object/PlaceableClass.h"
#include "game/weapons/CProjectile.h"

class CProjectileBallLightning : public CProjectile
{
public:
    CProjectileBallLightning() = default;
    QORV_RUNTIME_CLASS(CProjectileBallLightning)
    ~CProjectileBallLightning() override;
};
