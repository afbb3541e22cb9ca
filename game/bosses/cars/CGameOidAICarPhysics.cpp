// The AI car's driving model: a car is an ordinary dynamic body that pushes
// itself with a handful of forces each tick (tyres, side grip, drive, yaw
// torque); a boat drives only while it floats upright and leaves a wake.
// Forces are per unit mass and scaled by the body's mass when applied.
#include "game/bosses/cars/CGameOidAICar.h"

#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/ISect.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/collision/CGameRigidBody.h"
#include "engine/gfx/render/Transform.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CCollisionWorld.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/bosses/cars/CCarArchetype.h"
#include "game/bosses/cars/CParamBlockAICar.h"
#include "game/bosses/cars/CParamBlockCarSounds.h"
#include "game/props/CParamBlockProp.h"
#include "game/state/CQexCollisionMaterialParams.h"

#include <cmath>

namespace CarModel {

using Qorv::Quat;
using Qorv::Vector3;

// The tyre points in the car's frame, before the params' offset and the box lift.
const Vector3 kTyrePoints[4] = {
    Vector3(-0.5f, 0.05f, -1.0f),
    Vector3(0.5f, 0.05f, -1.0f),
    Vector3(-0.5f, 0.05f, 1.0f),
    Vector3(0.5f, 0.05f, 1.0f),
};
// Spring push at one tyre per metre of compression: 0.1 m gives 2.0, and four such tyres give 8.0.
constexpr float kTyreStiffness = 20.0f;
constexpr float kTyreDamping = 1.8f;
// The summed tyre push that counts as full grip: a sum of 5 gives 0.5, and 10 or more gives 1.
constexpr float kGripNormaliser = 10.0f;
constexpr float kSidewaysFactor = 0.4f;
constexpr float kStickySidewaysFactor = 0.8f;
constexpr float kSidewaysFactorCap = 200.0f;
constexpr float kSidewaysForceDrop = 0.06f;
constexpr float kDriveGain = 4.0f;
constexpr float kCarDriveDrop = 0.2f;
constexpr float kBoatDriveDrop = 0.03f;
constexpr float kReverseBelowSpeed = 1.0f;
// Only a target well behind the car makes it back up; the forward speed must also be below
// kReverseBelowSpeed.
constexpr float kReverseYawError = 1.884956f; // 108 degrees
constexpr float kStuckSpeed = 0.2f;
constexpr float kStopSnapSpeedSq = 1.0f;
constexpr float kYawRateGain = 1.5f;
constexpr float kSteerMinSpeed = 0.1f;
constexpr float kYawRateLimit = 20.0f;
constexpr float kYawTorqueGain = 30.0f;
constexpr float kYawDamping = 15.0f;
constexpr float kYawTorqueLimit = 35.0f;
constexpr float kStickyYawTorqueLimit = 50.0f;
constexpr float kCarBoxLift = 0.3f;
constexpr float kBoatUpright = 0.7f;
constexpr float kWakeSpeed = 0.1f;
constexpr float kSteerGain = 4.2f;
constexpr float kSteerLimit = Qorv::kPi * 0.25f;
// Seconds; a tick this long or longer brings the front wheels to their steering angle in one go.
constexpr float kSteerSmoothing = 0.1f;
// The ground ray starts this far above the car's position, so a car sunk a
// little into the road still finds it.
constexpr float kGroundProbeUp = 1.0f;
// What a car with no ground within the ray's reach counts as: every tyre off.
constexpr float kNoGround = 1.0e6f;

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

Vector3 Rotate(const Quat& q, const Vector3& v)
{
    Vector3 out;
    Qorv::QuatRotateVector(out, q, v);
    return out;
}

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Into -pi..pi by one step of 2 pi.
float WrapOnce(float a)
{
    // One step is enough for the difference of two yaws that each lie in -pi..pi. For example 3.5
    // becomes about -2.78.
    if (a > Qorv::kPi)
        return a - 2.0f * Qorv::kPi;
    if (a < -Qorv::kPi)
        return a + 2.0f * Qorv::kPi;
    return a;
}

Quat AboutAxis(const Vector3& axis, float angle)
{
    Quat q;
    Qorv::QuatFromAxisAngle(q, axis, angle);
    return q;
}

// A wheel's local matrix: the rotation, with the translation it had.
void SetLocalRotation(Qorv::Transform& wheel, const Quat& rot)
{
    // The translation sits in row 3 of the matrix. It is copied from the old one because a matrix
    // built from a rotation alone would lose the wheel's place on the car.
    Qorv::Matrix4 m;
    Qorv::QuatToMatrix(m, rot);
    const Qorv::Matrix4* old = wheel.GetLocalMatrix();
    m(3, 0) = (*old)(3, 0);
    m(3, 1) = (*old)(3, 1);
    m(3, 2) = (*old)(3, 2);
    m(3, 3) = 1.0f;
    wheel.SetLocalMatrix(&m);
    wheel.TreeUpdateComposedMatrix();
}

// A turn about the vertical axis written straight as a quaternion, which takes half the angle: a
// yaw of pi/2 gives a y and w of about 0.707 each.
Quat HeadingRotation(float yaw)
{
    return Quat(0.0f, std::sin(0.5f * yaw), 0.0f, std::cos(0.5f * yaw));
}

} // namespace CarModel

using namespace CarModel;

bool CGameOidAICar::_isWaterPowered() const
{
    return mpParamBlock && mpParamBlock->HasFlagB(CParamBlockProp::kWaterPowered);
}

// The tyre points are raised by this amount too, so the box and the tyres stay matched.
float CGameOidAICar::_getPhysicsBoxMoveUp() const
{
    return _isWaterPowered() ? 0.0f : kCarBoxLift;
}

// Hands the car over to the physics simulation. Nothing happens without a body, when it is already
// simulated, or when the moving state is not dynamic, as for a tank that is a fixed turret.
void CGameOidAICar::_useDynamicBody()
{
    if (!mpPhysicsBody || meMotionScheme == kMotionSimulated || !_isMovingStateDynamic())
        return;
    // Read before the scheme changes, since that change may put the body into the world.
    const bool wasOut = (muFlags & kFlagBodyOutOfWorld) != 0;
    // All the yaws start from the present heading, so no earlier turn target is left over.
    mfFacingYaw = mfTargetFacingYaw = mfMovementYaw = mfTargetMovementYaw = mfYaw;
    _setMotionScheme(kMotionSimulated);
    // The prop puts a body it adds at its position only: the car keeps its heading.
    if (wasOut)
        mpPhysicsBody->SetPosRot(mPosition, HeadingRotation(mfYaw));
}

// After the collision step the body is the authority on where the car is, so position, yaw and
// velocity are copied back from it. The base update runs last and works with the new values.
void CGameOidAICar::PostCollideUpdate(float dt)
{
    if (IsBodyDynamicInWorld())
    {
        Vector3 pos;
        Quat rot;
        mpPhysicsBody->GetPos(pos);
        mpPhysicsBody->GetRot(rot);
        mpPhysicsBody->GetVelocity(mVelocity);
        // The old position and yaw must be saved before the next lines overwrite them.
        mMoveFrom = mPosition;
        mfMoveFromYaw = mfYaw;
        mPosition = pos;
        mfYaw = Qorv::muGetYawFromQuat(rot);
        muMoveTime = CGameTimer::GetMilliseconds();
        mbMoved = true;
    }
    CGameOidAI::PostCollideUpdate(dt);
}

// Casts a ray down from 1 m above mBodyPosition and gives the height of that position over the
// hit. At a height of 5.0 with ground at 4.8 the distance is 0.2; with ground at 5.3 it is -0.3, a
// sunken car. mBodyPosition must be current when this is called.
void CGameOidAICar::_findGround(float& distance, Vector3& normal)
{
    const Vector3& at = mBodyPosition;
    Vector3 hit;
    const CCollisionMaterial* material = nullptr;
    const Vector3 from(at.x, at.y + kGroundProbeUp, at.z);
    if (ISect::DoGroundISect(from, hit, normal, &material, 0.0f, ISect::GetGroundFindMaxDistance(), muCollisionGroup,
                             nullptr))
    {
        distance = at.y - hit.y;
        mpGroundMaterial = material ? material->GetParams() : nullptr;
        return;
    }
    // A huge distance with an upright normal puts every tyre point beyond its rest length, so no
    // tyre pushes.
    distance = kNoGround;
    normal = Vector3(0.0f, 1.0f, 0.0f);
    mpGroundMaterial = nullptr;
}

// One tick of driving: read the body, find the ground, push at four tyre points, resist sideways
// sliding, then drive and steer if anything touches. The summed tyre push ties the steps together,
// since both the side force and the grip are derived from it.
void CGameOidAICar::_doCarPhysics(float dt)
{
    if (!mpPhysicsBody)
        return;
    Quat R;
    mpPhysicsBody->GetRot(R);
    const Vector3 up = Rotate(R, Vector3(0.0f, 1.0f, 0.0f));
    const Vector3 forward = Rotate(R, Vector3(0.0f, 0.0f, 1.0f));
    const Vector3 right = Rotate(R, Vector3(1.0f, 0.0f, 0.0f));
    Vector3 v(0.0f, 0.0f, 0.0f);
    Vector3 w(0.0f, 0.0f, 0.0f);
    mpPhysicsBody->GetVelocity(v);
    mpPhysicsBody->GetAngularVelocity(w);
    // On its roof or beyond its side the car has no say in where it goes.
    if (up.y < 0.0f)
        return;
    // _findGround and _applyTirePhysics both read mBodyPosition, so it has to be refreshed before
    // either runs.
    mpPhysicsBody->GetPos(mBodyPosition);

    float groundDistance = 0.0f;
    Vector3 n(0.0f, 1.0f, 0.0f);
    _findGround(groundDistance, n);
    // The body is kept active before the forces below are applied to it.
    if (mpPhysicsBody->IsAdded())
        if (CGameRigidBody* body = mpPhysicsBody->GetRigidBody())
            body->Activate();

    const Vector3 offset = mpPhysicsParams ? mpPhysicsParams->mOffset : Vector3(0.0f, 0.0f, 0.0f);
    const float height = mpPhysicsParams ? mpPhysicsParams->mDimensions.y : 0.0f;
    // Moves the tyre points from the box's centre down to its underside. With a height of 1.2 and
    // a car's lift of 0.3 this is -0.3, so with no offset a tyre point lies at -0.25.
    const float lift = _getPhysicsBoxMoveUp() - 0.5f * height;
    float sum = 0.0f;
    for (const Vector3& p0 : kTyrePoints)
    {
        const Vector3 point(p0.x + offset.x, p0.y + offset.y + lift, p0.z + offset.z);
        sum += _applyTirePhysics(dt, R, n, v, w, forward, up, groundDistance, point);
    }
    // The negated test also covers a negative sum, which damping can produce while the car rises
    // quickly.
    if (!(sum > 0.0f))
        mpGroundMaterial = nullptr; // airborne: no surface to brake or skid on
    const float grip = Clamp(sum / kGripNormaliser, 0.0f, 1.0f);

    const bool sticky = mpCarBlock && mpCarBlock->mbSuperStickyTires;
    // The side axis is flattened so that side grip neither lifts the car nor presses it down. It
    // is not made unit length again, so the grip weakens as the car rolls.
    Vector3 side(right.x, 0.0f, right.z);
    const float s = CarModel::Dot(v, side);
    // Opposes the sideways speed and grows with the load on the tyres: sliding at 2 with a tyre
    // sum of 10 gives -8, or -16 on sticky tyres.
    float k = -(sticky ? kStickySidewaysFactor : kSidewaysFactor) * s * sum;
    k = std::fmin(k, kSidewaysFactorCap);
    // Kept for _updateSurfaceSounds, which turns its size into skidding.
    mfSidewaysForceFactor = k;
    const float mass = GetMass();
    const Vector3 arm = Rotate(R, Vector3(0.0f, offset.y - kSidewaysForceDrop, 0.0f));
    mpPhysicsBody->ApplyForce(side * (k * mass), mBodyPosition + arm, dt);

    // With no tyre pushing, the car can neither drive nor steer, and its wheels keep their last
    // pose.
    if (grip > 0.0f)
    {
        _doTurningAndAcceleration(dt, kCarDriveDrop, grip, kYawDamping,
                                  sticky ? kStickyYawTorqueLimit : kYawTorqueLimit);
        _updateWheels(dt, CarModel::Dot(forward, v));
    }
}

// A spring and damper at one tyre point. The returned push, before scaling by mass, goes into the
// caller's sum; a tyre clear of the ground adds nothing.
float CGameOidAICar::_applyTirePhysics(float dt, const Quat& R, const Vector3& groundNormal, const Vector3& velocity,
                                       const Vector3& angularVelocity, const Vector3& forward, const Vector3& up,
                                       float groundDistance, const Vector3& tyrePoint)
{
    (void)forward;
    const Vector3 p = Rotate(R, tyrePoint);
    // Height of the tyre point over the ground, never below zero, so the spring compresses by its
    // rest length at most. On flat ground a point 0.25 below a body that is 0.5 up gives 0.25.
    const float h = std::fmax(0.0f, CarModel::Dot(p, groundNormal) + groundDistance);
    if (h >= kTyreRestLength)
        return 0.0f;
    // The point's own velocity includes the car's spin, so damping also calms pitching and
    // rolling.
    const Vector3 vp = velocity + CarModel::Cross(angularVelocity, p);
    // On level ground, a still tyre pressed in by 0.1 gives 2.0. If it is also moving down at 0.5,
    // damping adds 0.9 for a total of 2.9.
    const float value = CarModel::Dot(up, groundNormal) * (kTyreStiffness * (kTyreRestLength - h) - kTyreDamping * CarModel::Dot(vp, up));
    // Applied at the tyre and not at the centre, so uneven compression turns the body back towards
    // level.
    mpPhysicsBody->ApplyForce(groundNormal * (value * GetMass()), mBodyPosition + p, dt);
    return value;
}

// Shared by cars and boats: the caller gives the grip and how far below the offset point the drive
// force acts. It works towards mfDesiredSpeed and mfDesiredYaw and leaves mfYawError for the
// wheels and mfDriveCommand for the sounds.
void CGameOidAICar::_doTurningAndAcceleration(float dt, float driveDrop, float grip, float yawDamping,
                                              float maxTorque)
{
    if (!mpPhysicsBody)
        return;
    Quat R;
    mpPhysicsBody->GetRot(R);
    const Vector3 forward = Rotate(R, Vector3(0.0f, 0.0f, 1.0f));
    Vector3 v(0.0f, 0.0f, 0.0f);
    Vector3 w(0.0f, 0.0f, 0.0f);
    mpPhysicsBody->GetVelocity(v);
    mpPhysicsBody->GetAngularVelocity(w);
    const float fs = CarModel::Dot(forward, v);
    const float mass = GetMass();

    // A car that has let its passengers out waits for leave to drive on.
    if (mbPassengersDropped && !mbAllowAutopilot)
        mfDesiredSpeed = 0.0f;
    // Measured from the body's present rotation, since mfYaw is refreshed only after the collision
    // step.
    mfYawError = WrapOnce(mfDesiredYaw - Qorv::muGetYawFromQuat(R));

    if (CarModel::Dot(v, v) < kStopSnapSpeedSq && mfDesiredSpeed == 0.0f)
    {
        // Standing: no creeping on its springs.
        mpPhysicsBody->SetVelocity(Vector3(0.0f, v.y, 0.0f));
    }
    else
    {
        float target = mfDesiredSpeed * _getSpeedMultiplierForTurningInPlace(mfYawError);
        // Backing up begins only at low forward speed. A car already rolling backwards still
        // passes this test, so it goes on reversing until the yaw error shrinks.
        bool reverse = fs < kReverseBelowSpeed && std::fabs(mfYawError) > kReverseYawError;
        if (target > kStuckSpeed && std::fabs(fs) < kStuckSpeed)
        {
            // The car wants to move but barely does. The first such tick starts the stuck timer;
            // if the car is still held when it expires, the back-up timer starts and the stuck
            // timing begins afresh. Moving again cancels the timing.
            if (!mbStuckTiming)
            {
                mStuckTimer.Start();
                mbStuckTiming = true;
            }
            else if (mStuckTimer.HasExpired())
            {
                mBackUpTimer.Start();
                mbStuckTiming = false;
            }
        }
        else
        {
            mbStuckTiming = false;
        }
        if (mBackUpTimer.IsRunning())
            reverse = true;
        if (reverse)
            target = -target;
        // Drive grows with the gap between wanted and actual speed: a target of 10 at speed 8 with
        // grip 0.5 gives 4. Above the target it turns negative and brakes.
        mfDriveCommand = kDriveGain * (target - fs) * grip;
        const Vector3 offset = mpPhysicsParams ? mpPhysicsParams->mOffset : Vector3(0.0f, 0.0f, 0.0f);
        const Vector3 arm = Rotate(R, Vector3(offset.x, offset.y - driveDrop, offset.z));
        mpPhysicsBody->ApplyForce(forward * (mfDriveCommand * mass), mBodyPosition + arm, dt);
    }

    // A tank turns on the spot; a car steers only while it rolls.
    float rate = 0.0f;
    if (GetGameOidType() == kTagTank)
        rate = kYawRateGain * mfYawError;
    else if (std::fabs(fs) >= kSteerMinSpeed)
        rate = kYawRateGain * mfYawError * std::fabs(fs);
    rate = Clamp(rate, -kYawRateLimit, kYawRateLimit);
    // Only the correcting part is limited; the damping is taken off afterwards. A wanted rate of
    // 1.5 against an actual 0.5 at full grip gives 30, less 7.5 of damping, so 22.5.
    const float torque =
        Clamp(kYawTorqueGain * (rate - w.y) * grip, -maxTorque, maxTorque) - w.y * grip * yawDamping;
    mpPhysicsBody->ApplyTorque(Vector3(0.0f, torque * mass, 0.0f), dt);
}

// Drives and trails a wake only while the buoyancy point is under water. With water at 2.0, the
// boat at 1.5 and a buoyancy centre of 0.2, the depth is 0.3 and it floats.
void CGameOidAICar::_doBoatPhysics(float dt)
{
    const CParamBlockProp* pb = mpParamBlock;
    if (IsBodyDynamicInWorld())
        mpPhysicsBody->GetPos(mBodyPosition);
    else
        mBodyPosition = mPosition;
    const Vector3& at = mBodyPosition;
    const float depth = mGroundState.mfWaterHeight - (at.y + (pb ? pb->mfBuoyancyCenter : 0.0f));
    if (!(depth > 0.0f))
    {
        if (mpWakeEffect)
            mpWakeEffect->StopEmission();
        return;
    }
    if (mpPhysicsBody)
    {
        Quat R;
        mpPhysicsBody->GetRot(R);
        // An up.y of 0.7 is a lean of about 45 degrees; beyond that the boat gets no drive or
        // steering. Grip is a fixed 1, as there are no tyres.
        if (Rotate(R, Vector3(0.0f, 1.0f, 0.0f)).y > kBoatUpright)
            _doTurningAndAcceleration(dt, kBoatDriveDrop, 1.0f, kYawDamping, kYawTorqueLimit);
    }
    const CEffectArchetype* wake = mpCarBlock ? mpCarBlock->GetTrailEffectArchetype() : nullptr;
    if (!wake)
        return;
    Vector3 v(0.0f, 0.0f, 0.0f);
    GetVelocity(v);
    if (CarModel::Dot(v, v) > kWakeSpeed * kWakeSpeed)
    {
        // The wake is made the first time the boat moves, then reused until _destroyWake.
        if (!mpWakeEffect)
        {
            CVisual* made = wake->MakeVisual();
            mpWakeEffect = made ? static_cast<CEffect*>(made->GetAs(&CEffect::s_ClassInfo)) : nullptr;
            // A visual of some other class cannot serve as the wake, so it is destroyed here and
            // not leaked.
            if (made && !mpWakeEffect)
                CVisual::DestroyObject(made);
        }
        if (mpWakeEffect)
        {
            // Placed before emission resumes, so the first particles do not start at the old spot.
            _updateTrailEffect();
            mpWakeEffect->Enable();
            mpWakeEffect->ResumeEmission();
        }
    }
    else if (mpWakeEffect)
    {
        mpWakeEffect->StopEmission();
    }
}

// Only the heading turns the offset, so the wake does not pitch or roll with the boat.
void CGameOidAICar::_updateTrailEffect()
{
    if (!mpWakeEffect)
        return;
    const Quat q = HeadingRotation(GetFacingYaw());
    const Vector3 offset = mpCarBlock ? mpCarBlock->mTrailEffectOffset : Vector3(0.0f, 0.0f, 0.0f);
    Vector3 at = mPosition;
    if (IsBodyDynamicInWorld())
        mpPhysicsBody->GetPos(at);
    mpWakeEffect->SetControlPosRot(at + Rotate(q, offset), q);
}

void CGameOidAICar::_destroyWake()
{
    if (mpWakeEffect)
        CVisual::DestroyObject(mpWakeEffect);
    // Cleared so that the next moving tick can make a new wake.
    mpWakeEffect = nullptr;
}

// Purely visual. Wheels 0 and 1 steer and spin, the rest only spin, and nothing is done unless the
// car shows its own mesh with wheels of a known circumference.
void CGameOidAICar::_updateWheels(float dt, float forwardSpeed)
{
    const CCarArchetype* archetype = mpCarArchetype;
    const uint32_t wheels = archetype ? archetype->GetWheelCount() : 0;
    if (wheels == 0 || !mpMesh || mpMesh != mpVisual || GetTransmogrifyIndex() >= 0)
        return;
    const float circumference = archetype->GetWheelCircumference();
    if (!(circumference > 0.0f))
        return;
    Qorv::TransformHierarchy* hierarchy = mpMesh->GetActiveTransformHierarchy();
    if (!hierarchy)
        return;
    // A fast car on small wheels turns them more than a whole turn in a tick.
    mfWheelSpin = WrapOnce(std::fmod(mfWheelSpin + 2.0f * Qorv::kPi * (forwardSpeed / circumference) * dt,
                                     2.0f * Qorv::kPi));
    // Distance over circumference gives the turns: speed 10 on a 2 m wheel for 0.1 s is half a
    // turn, or pi.
    const Quat X = AboutAxis(Vector3(1.0f, 0.0f, 0.0f), mfWheelSpin);
    for (uint32_t i = 2; i < wheels; ++i)
        if (Qorv::Transform* wheel = hierarchy->GetTransform(static_cast<unsigned int>(
                archetype->GetWheelTransformIndex(i))))
            SetLocalRotation(*wheel, X);

    const float steer = Clamp(kSteerGain * mfYawError, -kSteerLimit, kSteerLimit);
    // Eases towards the steering angle: a tick of 0.02 s covers a fifth of the gap.
    const float t = std::fmin(dt / kSteerSmoothing, 1.0f);
    mfSteeringAngle = mfSteeringAngle * (1.0f - t) + steer * t;
    const Quat Y = AboutAxis(Vector3(0.0f, 1.0f, 0.0f), mfSteeringAngle);
    // Steer and spin are multiplied in a set order, because turns about two different axes do not
    // commute.
    for (uint32_t i = 0; i < 2 && i < wheels; ++i)
        if (Qorv::Transform* wheel = hierarchy->GetTransform(static_cast<unsigned int>(
                archetype->GetWheelTransformIndex(i))))
            SetLocalRotation(*wheel, Y * X);
}

// Must run after the tick's physics, whose drive and side values it reads. The drive value is
// negated because braking is drive against the motion.
void CGameOidAICar::_updateSurfaceSounds(float dt)
{
    const CParamBlockCarSounds* sounds = mpCarArchetype ? mpCarArchetype->GetSoundsParams() : nullptr;
    if (sounds)
    {
        const CQexCollisionMaterialParams* surface =
            mpGroundMaterial ? static_cast<const CQexCollisionMaterialParams*>(
                                   const_cast<CCollisionMaterialParams*>(mpGroundMaterial)
                                       ->GetAs(&CQexCollisionMaterialParams::s_ClassInfo))
                             : nullptr;
        _updateCarSounds(dt, -mfDriveCommand, surface ? surface->mpCarBraking : nullptr, mBrakeSound,
                         sounds->mBraking);
        _updateCarSounds(dt, std::fabs(mfSidewaysForceFactor), surface ? surface->mpCarSkidding : nullptr,
                         mSkidSound, sounds->mSkidding);
    }
    // Cleared even without sounds, so a tick in which no force is worked out does not replay the
    // last one's braking or skidding.
    mfDriveCommand = 0.0f;
    mfSidewaysForceFactor = 0.0f;
}
