// The prop's side of being carried: the saucer's abduction ray, the mech's
// hand, throw and stomp, other carriers and props attached by scripts.
#include <cmath>

#include "engine/collision/CGameRigidBody.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/QuatMath.h"
#include "framework/motion/CForceAttachOffsetController.h"
#include "framework/physics/CPhysicsBody.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"

namespace {

constexpr uint32_t kAbductionRayLayer = 25;
constexpr uint32_t kThrownLayer = 11;
// These four are row numbers of kCollisionDamage in CGameOidPropDamage.cpp: 7 picks the
// mfUFOCarryDamage pair, 6 the mfUFODropDamage pair, 4 mfGQThrowDamage and 5 mfPushDamage.
// Reordering that table without them gives the wrong damage.
constexpr int32_t kCollisionSaucerCarry = 7;
constexpr int32_t kCollisionSaucerDrop = 6;
constexpr int32_t kCollisionGorboThrow = 4;
constexpr int32_t kCollisionGorboStomp = 5;
constexpr float kRaySettleMeasure = 5.0f;
constexpr float kReorientRate = 4.0f; // share of the remaining turn per second

// Spherical interpolation along the shorter arc, normalised.
Qorv::Quat Slerp(const Qorv::Quat& q0, const Qorv::Quat& q1, float t)
{
    float cosine = q0.x * q1.x + q0.y * q1.y + q0.z * q1.z + q0.w * q1.w;
    float sign = 1.0f;
    // q and -q are the same rotation, so a negative dot product means the short way round runs
    // through -q1.
    if (cosine < 0.0f)
    {
        cosine = -cosine;
        sign = -1.0f;
    }
    float w0, w1;
    // Near zero angle the sine is close to zero too and would spoil the division, so plain linear
    // weights are used.
    if (1.0f - cosine < 1e-5f)
    {
        w0 = 1.0f - t;
        w1 = t;
    }
    else
    {
        const float theta = std::acos(cosine);
        const float s = std::sin(theta);
        w0 = std::sin((1.0f - t) * theta) / s;
        w1 = std::sin(t * theta) / s;
    }
    w1 *= sign;
    Qorv::Quat out;
    out.x = w0 * q0.x + w1 * q1.x;
    out.y = w0 * q0.y + w1 * q1.y;
    out.z = w0 * q0.z + w1 * q1.z;
    out.w = w0 * q0.w + w1 * q1.w;
    const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z + out.w * out.w);
    if (length != 0.0f)
    {
        out.x /= length;
        out.y /= length;
        out.z /= length;
        out.w /= length;
    }
    return out;
}

} // namespace

void CGameOidProp::AbductionRayPickUp()
{
    muStatusC |= kStatusCInAbductionRay;
}

// The first call turns the prop into a thrown one with its own damage row and layer; later calls
// only push and turn it. Nothing is applied if the thrown state is refused.
void CGameOidProp::AbductionRayCarry(unsigned int group, const Qorv::Vector3& impulse, const Qorv::Vector3& force,
                                     float yaw, float dt)
{
    if (miState != kStateThrown && _dynamicsAllowed())
    {
        ChangeState(kStateThrown);
        // Read again because ChangeState need not have taken effect, and damage type and layer
        // belong to the thrown state only.
        if (miState == kStateThrown)
        {
            miCollisionDamageType = kCollisionSaucerCarry;
            if (mpPhysicsBody)
                mpPhysicsBody->SetCollisionLayer(kAbductionRayLayer, static_cast<uint16_t>(group & 0xFFFFu));
        }
    }
    if (miState != kStateThrown)
        return;
    mfSettleMeasure = kRaySettleMeasure;
    if (!mpPhysicsBody || !IsBodyDynamicInWorld())
        return;
    if (CGameRigidBody* body = mpPhysicsBody->GetRigidBody())
        body->Activate();
    mpPhysicsBody->ApplyLinearImpulse(impulse);
    mpPhysicsBody->ApplyForce(force, dt);
    if (mpParamBlock && mpParamBlock->HasFlagA(CParamBlockProp::kReorientOnSaucerCarry))
    {
        Qorv::Quat current;
        mpPhysicsBody->GetRot(current);
        Qorv::Quat heading;
        Qorv::QuatFromAxisAngle(heading, Qorv::Vector3(0.0f, 1.0f, 0.0f), yaw);
        // At dt 0.02 the share is 0.08, so a gap of 90 degrees closes by 7.2 in this step and by
        // less in the next. The heading is a pure yaw, so pitch and roll fade out as well.
        mpPhysicsBody->SetRot(Slerp(current, heading, kReorientRate * dt));
    }
}

// A prop still in flight keeps dealing damage, now by the drop row; in other states type 0 selects
// no row, so later contacts deal none.
void CGameOidProp::AbductionRayDrop()
{
    if (miState == kStateThrown)
    {
        miCollisionDamageType = kCollisionSaucerDrop;
        if (mpPhysicsBody)
            mpPhysicsBody->SetCollisionLayer(kThrownLayer, muCollisionGroup);
    }
    else
    {
        miCollisionDamageType = 0;
    }
    muStatusC &= static_cast<uint8_t>(~kStatusCInAbductionRay);
}

// Only the state change depends on IsEnabled(); the transform is written even for a disabled prop.
void CGameOidProp::ControlMotionUpdate(const Qorv::Vector3& pos, const Qorv::Quat& rot, float)
{
    // Carrying is not a dynamic motion: a prop that may not fly is still carried.
    if (IsEnabled() && miState != kStateCarried)
        ChangeState(kStateCarried);
    mProposedPosition = pos;
    _setPos(pos);
    _setRot(rot);
}

// The stored angles are not in axis order: x turns about Z, y about Y and z about X. Without a
// param block both vectors are zero. MatrixMult must accept out as operand and result at once.
void CGameOidProp::CalcGorboCarryTransMatrix(Qorv::Matrix4& out) const
{
    const Qorv::Vector3 offset = mpParamBlock ? mpParamBlock->mCarryOffset : Qorv::Vector3(0.0f, 0.0f, 0.0f);
    const Qorv::Vector3 angles = mpParamBlock ? mpParamBlock->mCarryRotation : Qorv::Vector3(0.0f, 0.0f, 0.0f);
    Qorv::Matrix4 turn;
    Qorv::MatrixTranslate(out, offset);
    Qorv::MatrixRotateZ(turn, angles.x);
    Qorv::MatrixMult(out, out, turn);
    Qorv::MatrixRotateY(turn, angles.y);
    Qorv::MatrixMult(out, out, turn);
    Qorv::MatrixRotateX(turn, angles.z);
    Qorv::MatrixMult(out, out, turn);
}

void CGameOidProp::GorboThrow(const Qorv::Vector3& dir, float speed, int thrower)
{
    muStatusC |= kStatusCRisingAfterMechThrow;
    // The thrower is kept because collision damage dealt and taken later names meThrower as its
    // inflictor.
    meThrower = static_cast<EInflictorType>(thrower);
    _Throw(kCollisionGorboThrow, Qorv::Vector3(dir.x * speed, dir.y * speed, dir.z * speed));
}

void CGameOidProp::GorboStomp(const Qorv::Vector3& dir, float speed)
{
    if (miState == kStateThrown || miState == kStateFadeOut || miState == kStateCarried)
        return;
    if (!mpParamBlock || !mpParamBlock->HasFlagA(CParamBlockProp::kPushableByBigGorbo))
        return;
    _Throw(kCollisionGorboStomp, Qorv::Vector3(dir.x * speed, dir.y * speed, dir.z * speed));
}

void CGameOidProp::AttachToProp(CGameOidProp* parent, const Qorv::Vector3& posOffset, const Qorv::Vector3& rotOffset,
                                bool flag, const Qorv::Vector3& extra)
{
    if (!parent)
        return;
    if (auto* controller = new CForceAttachOffsetController(this, parent, posOffset, rotOffset, flag, extra))
        controller->HandleAttachment();
    // Copied once, not followed afterwards; AbductionRayDrop hands this group on when it sets the
    // layer.
    muCollisionGroup = parent->muCollisionGroup;
}
