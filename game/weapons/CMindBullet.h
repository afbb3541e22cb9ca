#pragma once
// The mind bullet: a simple projectile that flies straight along its
// direction and dies when it has flown its range (or by the shared causes).
#include "framework/object/PlaceableClass.h"
#include "game/weapons/CSimpleProjectile.h"

class CMindBullet : public CSimpleProjectile
{
public:
    CMindBullet() = default;
    QORV_RUNTIME_CLASS(CMindBullet)
    ~CMindBullet() override;

    bool Update(float dt) override;
};
