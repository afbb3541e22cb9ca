#pragma once
// The missile. It flies as the physics projectile does for now: no steering yet.
#include "framework/object/PlaceableClass.h"
#include "game/weapons/CProjectile.h"

class CMissile : public CProjectile
{
public:
    CMissile() = default;
    QORV_RUNTIME_CLASS(CMissile)
    ~CMissile() override;
};
