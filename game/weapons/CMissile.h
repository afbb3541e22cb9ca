#pragma once
// The missile. It flies as the physics projectile does for now: no steering yet.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/props/CGameOid.h"
#include "game/weapons/CProjectile.h"

class CMissile : public CProjectile
{
public:
    CMissile() = default;
    QORV_RUNTIME_CLASS(CMissile)
    ~CMissile() override;

    // What its weapon was aiming at as it fired (null: none); kept by handle, so a
    // target destroyed meanwhile reads as none.
    void SetTarget(CGameOid* target) { muTargetHandle = target ? target->GetHandle() : 0; }
    uint32_t GetTargetHandle() const { return muTargetHandle; }

private:
    uint32_t muTargetHandle = 0;
};
