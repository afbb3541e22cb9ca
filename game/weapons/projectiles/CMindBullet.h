#pragma once
// The mind bullet: a simple projectile without a body that corkscrews toward
// its target and, on reaching it, deals its damage as mind-bullet damage and
// takes the same amount off the target's pending brain damage (an AI human)
// or pending transmogrification (any other prop). Its launcher sets the target
// and the spin; without a target, or once the target is gone, it finishes at
// its next update with no effect of its own.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/weapons/projectiles/CSimpleProjectile.h"

class CGameOid;
class CMindBulletArchetype;

class CMindBullet : public CSimpleProjectile
{
public:
    CMindBullet() = default;
    QORV_RUNTIME_CLASS(CMindBullet)
    ~CMindBullet() override;

    bool Update(float dt) override;

    // Kept by handle: a target destroyed meanwhile reads as none.
    void SetTarget(CGameOid* target);
    CGameOid* GetTarget() const;
    // period: seconds after which the spin time wraps (0 or less: never);
    // offset: radians the flight leans off the line to the target; sign: +1 or -1.
    void SetSpin(float period, float offset, float sign);

    const CMindBulletArchetype* GetMindBulletArchetype() const { return mpMindBulletArchetype; }
    float GetSpinTime() const { return mfSpinTime; }

protected:
    uint32_t _onInit() override;

private:
    void _turnToTarget(const Qorv::Vector3& aimPoint);
    void _faceDirection();
    void _hit(CGameOid& target);

    const CMindBulletArchetype* mpMindBulletArchetype = nullptr;
    uint32_t muTargetHandle = 0;
    float mfSpinTime = 0.0f;
    float mfSpinPeriod = 0.0f;
    float mfSpinOffset = 0.0f;
    float mfSpinSign = 1.0f;
};
