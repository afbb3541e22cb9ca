/*
 * Steers a projectile whose body is carried by the physics step. Each update first lets the base
 * class follow the body and settle whether the missile lives on, then bends the unit direction
 * toward the target, moves the speed toward its limit and hands direction times speed to the body
 * as its velocity for the next step.
 */
#include "game/weapons/projectiles/CMissile.h"

#include <algorithm>
#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/VectorMath.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"

QORV_DEFINE_RUNTIME_CLASS(CMissile)
QORV_DEFINE_GETAS(CMissile, CProjectile)

CMissile::~CMissile() = default;

CGameOid* CMissile::GetTarget() const
{
    CGameObject* object = CGameObject::FromHandle(muTargetHandle);
    return object ? static_cast<CGameOid*>(object->GetAs(&CGameOid::s_ClassInfo)) : nullptr;
}

uint32_t CMissile::_onInit()
{
    const uint32_t result = CProjectile::_onInit();
    if (result != 0)
        return result;
    mpMissileArchetype = mpArchetype ? static_cast<const CProjectileMissileArchetype*>(
                                           mpArchetype->GetAs(&CProjectileMissileArchetype::s_ClassInfo))
                                     : nullptr;
    if (mpMissileArchetype)
        mfCurrentSpeed = std::min(mfCurrentSpeed, mpMissileArchetype->mfMaxSpeed);
    return 0;
}

bool CMissile::Update(float dt)
{
    // False means the base update has ended the flight and run its death effects.
    if (!CProjectile::Update(dt))
        return false;
    // A weapon may hand over an aim that is not of unit length.
    mDirection = Qorv::VectorNormalisedOrZ(mDirection);
    if (CGameOid* target = GetTarget())
    {
        Qorv::Vector3 targetPos;
        target->GetProvidedPos(targetPos);
        _turnToward(targetPos, dt);
    }
    _accelerate(dt);
    // The physics step carries the body, and the base update the missile with
    // it: moving it here as well would fly it at twice its speed.
    mBody.SetVelocity(mDirection * mfCurrentSpeed);
    return true;
}

void CMissile::_turnToward(const Qorv::Vector3& targetPos, float dt)
{
    const Qorv::Vector3 toTarget = Qorv::VectorNormalisedOrZ(targetPos - mPosition);
    const Qorv::Vector3 axis = Qorv::VectorNormalisedOrZero(Qorv::Cross(mDirection, toTarget));
    // Rounding can carry the dot product of two unit vectors just past 1, where acos gives NaN;
    // the clamp prevents that.
    const float angle = std::acos(std::clamp(Qorv::Dot(mDirection, toTarget), -1.0f, 1.0f));
    const float limit = (mpMissileArchetype ? mpMissileArchetype->mfTurnRate : 0.0f) * dt;
    // With a turn rate of 2 and a dt of 0.05 the limit is 0.1 radians: an angle of 0.08 snaps to
    // the target, one of 0.5 shrinks to 0.4.
    if (angle <= limit)
        mDirection = toTarget;
    else
        Qorv::VectorRotateAxis(mDirection, mDirection, axis, limit);
    Qorv::Quat rot;
    Qorv::muLookAtToQuat(rot, mDirection, Qorv::Vector3(0.0f, 1.0f, 0.0f));
    SetRot(rot);
}

void CMissile::_accelerate(float dt)
{
    if (!mpMissileArchetype)
        return;
    const float maxSpeed = mpMissileArchetype->mfMaxSpeed;
    // Neither branch oversteps the limit: speed 90 with a limit of 100 and a step of 20 gives 100,
    // not 110.
    const float step = mpMissileArchetype->mfMaxAcceleration * dt;
    if (mfCurrentSpeed < maxSpeed)
        mfCurrentSpeed = std::min(mfCurrentSpeed + step, maxSpeed);
    else if (mfCurrentSpeed > maxSpeed)
        mfCurrentSpeed = std::max(mfCurrentSpeed - step, maxSpeed);
}
