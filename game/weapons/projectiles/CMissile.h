#pragma once
// The homing missile: a physics projectile that turns toward the object its
// weapon was tracking as it fired, at most "Turn Rate" radians a second, while
// its own speed climbs from 0 by "Max Acceleration" a second up to "Max
// Speed". Without a target, or once the target is gone, it flies straight on.
// Its body carries it: the launch speed the weapon gave the body for the first
// step, then the missile's own speed. The range check still counts the launch
// speed.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/actors/CGameOid.h"
#include "game/weapons/projectiles/CProjectile.h"

class CProjectileMissileArchetype;

class CMissile : public CProjectile
{
public:
    CMissile() = default;
    QORV_RUNTIME_CLASS(CMissile)
    ~CMissile() override;

    // What its weapon was aiming at as it fired (null: none); kept by handle, so a
    // target destroyed meanwhile reads as none and the missile flies straight on.
    void SetTarget(CGameOid* target) { muTargetHandle = target ? target->GetHandle() : 0; }
    uint32_t GetTargetHandle() const { return muTargetHandle; }
    // Null when it has none or the target is gone.
    CGameOid* GetTarget() const;

    bool Update(float dt) override;

    const CProjectileMissileArchetype* GetMissileArchetype() const { return mpMissileArchetype; }
    float GetCurrentSpeed() const { return mfCurrentSpeed; }

protected:
    uint32_t _onInit() override;

private:
    void _turnToward(const Qorv::Vector3& targetPos, float dt);
    void _accelerate(float dt);

    const CProjectileMissileArchetype* mpMissileArchetype = nullptr;
    uint32_t muTargetHandle = 0;
    float mfCurrentSpeed = 0.0f;
};
