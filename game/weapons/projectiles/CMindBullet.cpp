/*
 * Flies a homing projectile that spirals around the line to its target and deals its damage on
 * arrival. Each Update finds the target again from its handle, hits if this step would reach it,
 * and otherwise turns and moves on. It returns false once the target is gone or has been hit.
 */
#include "game/weapons/projectiles/CMindBullet.h"

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/VectorMath.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/actors/CGameOid.h"
#include "game/props/CGameOidProp.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"

QORV_DEFINE_RUNTIME_CLASS(CMindBullet)
QORV_DEFINE_GETAS(CMindBullet, CSimpleProjectile)

namespace {

constexpr float kMindBulletTwoPi = 6.28318530718f;

} // namespace

CMindBullet::~CMindBullet() = default;

uint32_t CMindBullet::_onInit()
{
    const uint32_t result = CSimpleProjectile::_onInit();
    if (result != 0)
        return result;
    // Stays null for an archetype of another class; _turnToTarget then uses a rotation frequency
    // of 0.
    mpMindBulletArchetype =
        mpArchetype ? static_cast<const CMindBulletArchetype*>(mpArchetype->GetAs(&CMindBulletArchetype::s_ClassInfo))
                    : nullptr;
    return 0;
}

void CMindBullet::SetTarget(CGameOid* target)
{
    // A handle is kept instead of a pointer, so GetTarget looks the object up anew each time.
    muTargetHandle = target ? target->GetHandle() : 0;
}

CGameOid* CMindBullet::GetTarget() const
{
    CGameObject* object = CGameObject::FromHandle(muTargetHandle);
    return object ? static_cast<CGameOid*>(object->GetAs(&CGameOid::s_ClassInfo)) : nullptr;
}

void CMindBullet::SetSpin(float period, float offset, float sign)
{
    mfSpinPeriod = period;
    mfSpinOffset = offset;
    mfSpinSign = sign;
}

bool CMindBullet::Update(float dt)
{
    CGameOid* target = GetTarget();
    if (!target)
        return false;
    const float step = mfSpeed * dt;
    Qorv::Vector3 aimPoint;
    auto* prop = static_cast<CGameOidProp*>(target->GetAs(&CGameOidProp::s_ClassInfo));
    if (prop && prop->IsKind(CGameOid::kKindAIHuman))
        prop->GetPKTargetPos(aimPoint);
    else
        target->GetProvidedPos(aimPoint);
    const Qorv::Vector3 toAim = aimPoint - mPosition;
    // Compares squares to save a root: at speed 20 and dt 0.1 the step is 2, so a target 1.5 away
    // gives 2.25 against 4 and is hit.
    if (Qorv::Dot(toAim, toAim) <= step * step)
    {
        _hit(*target);
        return false;
    }
    mfSpinTime += dt;
    // A period of 0 would never leave this loop.
    if (mfSpinPeriod > 0.0f)
        while (mfSpinTime > mfSpinPeriod)
            mfSpinTime -= mfSpinPeriod;
    _turnToTarget(aimPoint);
    SetPos(mPosition + mDirection * step, dt);
    return true;
}

void CMindBullet::_hit(CGameOid& target)
{
    target.TakeDamage(mfDamage, kDamageActionTransmogrify, kDamageMindBullets, mPosition, meFirerInflictorId);
    auto* prop = static_cast<CGameOidProp*>(target.GetAs(&CGameOidProp::s_ClassInfo));
    if (!prop)
        return;
    // Takes this bullet's damage back out of the pending total, which is kept separately for
    // humans.
    if (prop->IsKind(CGameOid::kKindAIHuman))
        prop->RemovePendingBrainDamage(mfDamage);
    else
        prop->RemovePendingTransmogrifyDamage(mfDamage);
}

// Tilts the heading away from the aim line by mfSpinOffset, about a side axis that itself turns
// around that line. With a frequency of 0.5, one second turns the side by half a circle. An offset
// of 0 flies straight.
void CMindBullet::_turnToTarget(const Qorv::Vector3& aimPoint)
{
    const Qorv::Vector3 toAim = Qorv::VectorNormalisedOrZ(aimPoint - mPosition);
    Qorv::Vector3 side = Qorv::VectorNormalisedOrZero(Qorv::Cross(Qorv::Vector3(0.0f, 1.0f, 0.0f), toAim));
    const float freq = mpMindBulletArchetype ? mpMindBulletArchetype->mfRotationFreq : 0.0f;
    // Straight above or below there is no side to lean to: it flies at the target.
    mDirection = toAim;
    if (side.x != 0.0f || side.y != 0.0f || side.z != 0.0f)
    {
        Qorv::VectorRotateAxis(side, side, toAim, kMindBulletTwoPi * mfSpinTime * freq * mfSpinSign);
        Qorv::VectorRotateAxis(mDirection, toAim, side, mfSpinOffset);
    }
    _faceDirection();
}

void CMindBullet::_faceDirection()
{
    Qorv::Quat rot;
    Qorv::muLookAtToQuat(rot, mDirection, Qorv::Vector3(0.0f, 1.0f, 0.0f));
    CSimpleProjectile::SetRot(rot);
}
