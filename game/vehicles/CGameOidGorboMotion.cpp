// The mech's walking: the stick as a speed and a direction relative to the
// view, acceleration to a walk or a run with hysteresis, legs, facing and
// torso turning apart, the ground under it and the car it rides, the
// collision sphere swept through the world, the jump with its scrubbed
// animation, landing and crushing, and the three growing spheres it stands
// on while parked.
#include "game/vehicles/CGameOidGorbo.h"

#include <cmath>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/ISect.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "engine/input/DebugControls.h"
#include "framework/anim/CAnimObject.h"
#include "framework/camera/CView.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/actors/CRidableVehicle.h"
#include "game/props/CGameOidProp.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/vehicles/CGameOidGorboTargeting.h"
#include "game/vehicles/CParamBlockGorbo.h"

namespace {

// Used twice: GetDesiredSpeedAndAngle does not derive a direction from a smaller deflection, and
// MotionUpdate neither turns the heading nor arms the carry input.
constexpr float kGorboStickDeadZone = 0.1f;
constexpr float kGorboInputEpsilon = 1e-6f;
// The pairs of limits give the hysteresis in TargetSpeed. An input of 0.75 keeps a running mech
// running but leaves a walking one at a walk.
constexpr float kGorboRunInput = 0.8f;
constexpr float kGorboRunInputRunning = 0.7f;
constexpr float kGorboWalkInput = 0.3f;
constexpr float kGorboWalkInputRunning = 0.2f;
// The turn input is the heading error in half turns times this.
constexpr float kGorboTurnGain = 5.0f;
constexpr float kGorboTurnEpsilon = 0.001f;
constexpr float kGorboStandingSpeed = 0.1f;
constexpr float kGorboDebugSpeed = 30.0f;
constexpr float kGorboDebugCharge = 1.0f;
constexpr DebugControls::EAction kGorboDebugSpeedAction = DebugControls::kActionSquareHeld;
constexpr auto kGorboDebugChargeAction =
    static_cast<DebugControls::EAction>(DebugControls::kWithDown + DebugControls::kActionRightPressed);
constexpr float kGorboMaxFallSpeed = 100.0f;
constexpr float kGorboBuoyancy = 5.0f;
constexpr float kGorboWaterDrag = 1.6f;
constexpr uint32_t kGorboSphereCategoryMask = 1u;
constexpr float kGorboContactProbe = 10.0f;
constexpr float kGorboGroundedHeight = 0.05f;
constexpr float kGorboJumpScrubFold = 0.15f;
constexpr float kGorboRiseFoldScale = 0.9f;
constexpr float kGorboFallFoldScale = 0.4f;
constexpr float kGorboRunBlend = 0.5f;
constexpr float kGorboIdleBlend = 0.7f;
constexpr float kGorboWalkingSpeed = 0.2f;
constexpr unsigned int kGorboItemDistance = 45; // whole units walked in the mech
// Other mechs than the controlling one walk on, a little to the side.
constexpr float kGorboScriptedTurn = Qorv::kPi / 8.0f;
constexpr uint32_t kGorboRamLayer = 14;
constexpr float kGorboRamReach = 1.1f;

// One step of 2 pi back into [-pi, pi].
float GorboWrapAngle(float angle)
{
    // A single step is enough only for angles within one turn of the range, which the callers keep
    // by wrapping after each small change. 3.5 becomes about -2.78.
    if (angle > Qorv::kPi)
        return angle - Qorv::kTwoPi;
    if (angle < -Qorv::kPi)
        return angle + Qorv::kTwoPi;
    return angle;
}

// Half turns into (-1, 1].
float GorboWrapHalfTurns(float halfTurns)
{
    // Makes a difference of two angles take the short way round: 1.5 half turns one way become 0.5
    // the other way.
    if (halfTurns > 1.0f)
        return halfTurns - 2.0f;
    if (halfTurns <= -1.0f)
        return halfTurns + 2.0f;
    return halfTurns;
}

// The fractional part folded into [0, 0.5].
float GorboFold(float value)
{
    // A triangle wave: 1.3 gives 0.3, and 1.8 has the fraction 0.8 and gives 0.2. std::floor makes
    // it hold for negative values as well.
    float w = value - std::floor(value);
    if (w > 0.5f)
        w = 1.0f - w;
    return w;
}

// The owner of a body as a prop the mech crushes, or null.
CGameOidProp* GorboCrushable(CRigidBodyOwner* owner)
{
    auto* prop = owner ? static_cast<CGameOidProp*>(owner->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    return prop && prop->IsCrushableByBigGorbo() ? prop : nullptr;
}

CRigidBodyOwner* GorboBodyOwner(const CGameRigidBody* body)
{
    return body ? body->GetOwner() : nullptr;
}

} // namespace

// ---- input ----

void CGameOidGorbo::GetDesiredSpeedAndAngle(float& speed, float& angle)
{
    // The speed is the stick's deflection and not a velocity; TargetSpeed turns it into one. The
    // angle is a world yaw.
    speed = 0.0f;
    angle = mfHeadingYaw;
    if (gActiveGorboController != this)
    {
        speed = 1.0f;
        angle = mfHeadingYaw + kGorboScriptedTurn;
        return;
    }
    const float x = _getAnalogValue(0);
    const float y = _getAnalogValue(1);
    const float length = std::sqrt(x * x + y * y);
    speed = length > kGorboInputEpsilon ? length : 0.0f;
    if (speed <= kGorboStickDeadZone)
    {
        angle = mfYaw;
        return;
    }
    const CLocalPlayer* player = GetLocalPlayer();
    const CView* view = player ? player->GetView() : nullptr;
    // Yaw 0 is along +Z. A stick at (0, -1) gives atan2(0, 1), which is 0, so the mech goes where
    // the view looks. At (1, 0) the angle is a quarter turn less than the view's yaw.
    angle = (view ? view->GetYaw() : 0.0f) - std::atan2(x / length, -y / length);
}

float CGameOidGorbo::GetDesiredFacing(bool& requested)
{
    CGameOid* candidate = mpTargeting ? mpTargeting->GetTarget(0) : nullptr;
    requested = _checkAction(ProtoControls::ACTION_RESERVED_5);
    return _desiredFacing(
        requested, candidate ? static_cast<CGameOidProp*>(candidate->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr);
}

// There are three outcomes: without a request the body follows the walking heading, with a request
// but no target it keeps its present yaw, and with a target it turns towards it. mbFacingTarget is
// true only in the last case.
float CGameOidGorbo::_desiredFacing(bool requested, const CGameOidProp* target)
{
    mFlags.mbFacingTarget = false;
    if (!requested)
        return mfHeadingYaw;
    if (!target)
        return mfYaw;
    Qorv::Vector3 at;
    target->GetProvidedPos(at);
    const Qorv::Vector3 d = Qorv::VectorNormalisedOrZ(Qorv::Vector3(at.x - mPosition.x, 0.0f, at.z - mPosition.z));
    mFlags.mbFacingTarget = true;
    return std::atan2(d.x, d.z);
}

void CGameOidGorbo::JumpCheck()
{
    if (gActiveGorboController != this || !mpParams || mFlags.mbAttackBusy)
        return;
    if (!_checkAction(ProtoControls::ACTION_GORBO_HOP) || mGroundState.mfHeightAboveGround > kGorboGroundedHeight)
        return;
    // Remembered until the landing, where it makes ManageJump treat the hop as a big one whatever
    // the fall speed.
    mFlags.mbJumpRequested = true;
    mGroundState.muFlags |= CMotionGroundState::kFlagAirborne;
    // Fall speed is positive downwards, so the jump is subtracted: from 0 and a jump speed of 8 it
    // becomes -8, and gravity brings it back up through zero.
    mGroundState.mfFallSpeed -= mpParams->mfJumpSpeed;
}

// ---- walking ----

float CGameOidGorbo::TargetSpeed(const CParamBlockGorbo& params, float input, bool running)
{
    if (input > (running ? kGorboRunInputRunning : kGorboRunInput))
        return params.mfRunRate;
    if (input > (running ? kGorboWalkInputRunning : kGorboWalkInput))
        return params.mfWalkRate;
    return 0.0f;
}

// Positive when the heading has to decrease. From heading 0 to a quarter turn the result is -2.5,
// and MotionUpdate subtracts it, so the yaw grows towards the angle. The turn slows down as the
// error shrinks.
float CGameOidGorbo::TurnInput(float headingYaw, float angle)
{
    return GorboWrapHalfTurns((headingYaw - angle) / Qorv::kPi) * kGorboTurnGain;
}

// One tick of walking. Input gives speed and heading, then come facing and torso, then ground and
// collision. The heading has to be turned before the facing, which follows it by default.
void CGameOidGorbo::MotionUpdate(float dt, CRigidBodyOwner** hitOwner)
{
    if (!mpParams)
        return;
    const CParamBlockGorbo& pb = *mpParams;
    float input = 0.0f;
    float angle = mfHeadingYaw;
    // In these states the input stays 0 and the angle equals the heading, so the mech slows down
    // at its normal deceleration and does not turn.
    if (!(mFlags.mbHatchTransition || mFlags.mbSpecialAttackStop || mFlags.mbWindBreakerActive ||
          mFlags.mbBelchActive || mFlags.mbKnockedDown))
        GetDesiredSpeedAndAngle(input, angle);

    float turn = 0.0f;
    if (input > kGorboStickDeadZone)
    {
        // Walking off with a prop also hands it to the grab input, so from then on letting go
        // opens the release window in HandleMeleeLogic.
        mFlags.mbCarryInputArmed = true;
        turn = TurnInput(mfHeadingYaw, angle);
    }

    const float target = TargetSpeed(pb, input, mFlags.mbRunning);
    // The limits keep a step from passing the target. From 4.6 with an acceleration of 8 and a
    // tick of 0.1 the sum is 5.4, which a target of 5 cuts to 5.
    if (mfSpeed < target)
        mfSpeed = std::fmin(mfSpeed + pb.mfMaxAccel * dt, target);
    else if (mfSpeed > target)
        mfSpeed = std::fmax(mfSpeed - pb.mfMaxDecel * dt, target);
    if (mfSpeed > pb.mfRunRate)
        mfSpeed = pb.mfRunRate;
    // Comes after the limit to the run rate, which would otherwise cut this speed down again.
    if (DebugControls::CheckAction(kGorboDebugSpeedAction))
        mfSpeed = kGorboDebugSpeed;
    if (DebugControls::CheckAction(kGorboDebugChargeAction))
        mfCharge = kGorboDebugCharge;

    // mVelocity is still the movement achieved in the last tick. Its square is compared, and once
    // it is low enough the input is let through again.
    if (Qorv::Dot(mVelocity, mVelocity) < pb.mfStationaryVelocityThreshold)
        mFlags.mbSpecialAttackStop = false;

    if (std::fabs(turn) > kGorboTurnEpsilon)
    {
        const bool fast = std::fabs(mfHeadingYaw - angle) > pb.mfFastTurnAngle;
        mfHeadingYaw -= turn * (fast ? pb.mfFastTurnRate : pb.mfTurnRate) * dt;
    }
    mfHeadingYaw = GorboWrapAngle(mfHeadingYaw);

    bool requested = false;
    float facing = GetDesiredFacing(requested);
    float error = (mfYaw - facing) / Qorv::kPi;
    // The facing is moved by a full turn along with the error, so the overshoot test below
    // compares values on the same side of the seam. With yaw 3.0 and facing -3.0 the error becomes
    // about -0.09 and the facing 3.28.
    if (error > 1.0f)
    {
        error -= 2.0f;
        facing += Qorv::kTwoPi;
    }
    else if (error <= -1.0f)
    {
        error += 2.0f;
        facing -= Qorv::kTwoPi;
    }
    error *= kGorboTurnGain;
    mfYaw -= error * pb.mfTurnRate * dt;
    // A long tick can carry the yaw past its goal. The sign of the error tells from which side it
    // came, and a crossing is set exactly onto the facing.
    if ((error > kGorboTurnEpsilon && mfYaw < facing) || (error < -kGorboTurnEpsilon && mfYaw > facing))
        mfYaw = facing;
    mfYaw = GorboWrapAngle(mfYaw);
    // While the mech stands and faces something on request, the legs turn with the body, so the
    // next step starts out in that direction.
    if (requested && mfSpeed < kGorboStandingSpeed)
        mfHeadingYaw = mfYaw;

    // The torso leans from the heading towards the stick's direction. With a factor of 0.5,
    // heading 0 and angle 1 it is at 0.5. The inner wrap makes it lean the short way.
    mfTorsoYaw = GorboWrapAngle(mfHeadingYaw + pb.mfTorsoTwistFactor * GorboWrapAngle(angle - mfHeadingYaw));

    if (!mGroundState.IsAirborne())
    {
        mfDistanceWalked += mfSpeed * dt;
        if (mfDistanceWalked > 1.0f)
        {
            // Only whole units are counted and the remainder is carried on: 0.9 plus 0.3 adds 1
            // and leaves 0.2. Dropping it would lose distance at every count.
            const float whole = std::floor(mfDistanceWalked);
            if (CInventoryManager::IsInited())
                CInventoryManager::Instance()->AddToItemCount(
                    CInventoryManager::InventoryItemSpec(
                        static_cast<CInventoryManager::EInventoryItemGeneral>(kGorboItemDistance)),
                    static_cast<unsigned int>(whole));
            mfDistanceWalked -= whole;
        }
    }

    Qorv::Vector3 heading;
    Qorv::muGetHeadingVecFromYaw(heading, mfHeadingYaw);
    mVelocity = heading * mfSpeed;
    // The push has its own direction, independent of the heading. While mbPushBackRunning is set,
    // _doContextualAction refuses belch and wind.
    if (!mPushBackTimer.HasRunOut())
    {
        Qorv::Vector3 push;
        Qorv::muGetHeadingVecFromYaw(push, mfPushBackYaw);
        mVelocity = mVelocity + push * (mfPushBackSpeed * dt);
    }
    else
        mFlags.mbPushBackRunning = false;

    Qorv::Vector3 next = mPosition + mVelocity * dt;
    // Works on the proposed position before the collision sweep. It also has to come before the
    // riding check, which reads the ground body it leaves behind.
    _groundState(next, dt, 0);
    if (mGroundState.IsAirborne())
        _setRidingVehicle(nullptr);
    else
        _setRidingVehicle(CRidableVehicle::GetRidingVehicleFromBody(mGroundState.mpGroundBody));
    mISect.mfRadius = pb.mfCollideRadius;

    const bool accepted = ResolveCollision(dt, next, hitOwner);
    // The velocity is taken from the movement that was really made, so a blocked mech has none. It
    // must be computed before mPosition is replaced, or the difference would be zero.
    if (dt > 0.0f)
        mVelocity = (next - mPosition) * (1.0f / dt);
    if (accepted)
        mPosition = next;
    mISect.UpdateCollisionSpherePos(mPosition, pb.mfTorsoHeight, dt);
}

void CGameOidGorbo::_groundState(Qorv::Vector3& position, float dt, uint16_t group)
{
    const float torso = mpParams ? mpParams->mfTorsoHeight : 0.0f;
    mGroundState.ManageGroundState(position, dt, mpParams ? mpParams->mfGravity : 0.0f, kGorboMaxFallSpeed, torso,
                                   torso, kGorboBuoyancy, kGorboWaterDrag, group, mpRaycastPhantom.get(), false);
}

// Sweeps the sphere, whose centre is a torso height above the feet, and writes the resolved
// position back. If it returns false the move is refused and newPosition is the old position
// again.
bool CGameOidGorbo::ResolveCollision(float dt, Qorv::Vector3& newPosition, CRigidBodyOwner** hitOwner)
{
    const Qorv::Vector3 lift(0.0f, mpParams ? mpParams->mfTorsoHeight : 0.0f, 0.0f);
    Qorv::Vector3 end = newPosition + lift;
    const Qorv::Vector3 start = mPosition + lift;
    Qorv::Vector3 contact(0.0f, 0.0f, 0.0f);
    CRigidBodyOwner* owner = nullptr;
    const uint32_t result = mISect.ResolveSphereCollisionPSS(end, start, kGorboSphereCategoryMask, &contact, &owner);

    const CCollisionMaterial* material = nullptr;
    Qorv::Vector3 normal(0.0f, 1.0f, 0.0f);
    // Only the collision world is probed for a material. Anything else goes on with a null
    // material and a normal pointing up.
    if (owner && owner->GetRigidBodyOwnerType() == kRigidBodyOwnerCollisionWorld)
    {
        const Qorv::Vector3 direction = Qorv::VectorNormalisedOrZero(contact - start);
        ISect::DoRayISectWorld(start, start + direction * kGorboContactProbe, contact, normal, &material, 0);
    }
    ManageOutOfBoundEffect(dt, material, contact, normal);
    if (result & ISect::kResolvePushed)
    {
        mLastContactPoint = contact;
        // Written only when the sphere was pushed, so the caller has to set the pointer to null
        // before each tick.
        if (hitOwner)
            *hitOwner = owner;
    }
    if (result & ISect::kResolveBlocked)
    {
        newPosition = mPosition;
        return false;
    }
    newPosition = end - lift;
    return true;
}

// ---- jumping ----

void CGameOidGorbo::ManageJump(float dt, CRigidBodyOwner* hitOwner)
{
    if (!mpAnimOb || !mpParams)
        return;
    const CParamBlockGorbo& pb = *mpParams;
    // At least 1, because the fall speed is divided by it below.
    const float jump = std::fmax(pb.mfJumpSpeed, 1.0f);
    const float v = mGroundState.mfFallSpeed;
    if (mGroundState.mfHeightAboveGround > kGorboGroundedHeight)
    {
        if (!mFlags.mbJumpAnimPlaying)
        {
            mpAnimOb->RequestAnim("jump", 0.0f);
            // The animation is paused and its time set by hand from the fall speed, so the pose
            // fits the arc however long the flight lasts.
            mpAnimOb->SetAnimPause("jump", 1);
        }
        float at;
        if (v < 0.0f)
        {
            // While rising r goes from 1 at take-off to 0 at the top. With a jump speed of 8, a
            // fall speed of -4 and points at 0.2 and 0.5, r is 0.5 and the time 0.35. When rising
            // faster than the jump speed, r moves between 0.85 and 1, so the pose sways instead of
            // freezing.
            const float r =
                v >= -jump ? v / -jump
                           : 1.0f - kGorboJumpScrubFold * 2.0f * GorboFold(((v / -jump) - 1.0f) / kGorboRiseFoldScale);
            at = pb.mfJumpAnimStartPoint + (1.0f - r) * (pb.mfJumpAnimMidPoint - pb.mfJumpAnimStartPoint);
        }
        else
        {
            // While falling r grows from 0 to 1, from the middle to the end point. Beyond the jump
            // speed it sways as well: at twice that speed the fold is 0.4 and r is 0.88.
            const float r =
                v < jump ? v / jump
                         : 1.0f - kGorboJumpScrubFold * 2.0f * GorboFold(((v / jump) - 1.0f) * kGorboFallFoldScale);
            at = pb.mfJumpAnimMidPoint + r * (pb.mfJumpAnimEndPoint - pb.mfJumpAnimMidPoint);
        }
        mpAnimOb->SetAnimTimePercentage("jump", at);
        mFlags.mbJumpAnimPlaying = true;
        mfPeakFallSpeed = std::fmax(mfPeakFallSpeed, v);
        // What the mech is about to land on dies before it lands.
        const int player = GetPlayerId();
        CGameOidProp* below = nullptr;
        // Looks three ticks of falling ahead: at speed 10 and a tick of 0.04 that is 1.2 units.
        // While rising the product is negative and the test fails.
        if (mGroundState.mpGroundBody && mGroundState.mfHeightAboveGround < 3.0f * v * dt)
            below = GorboCrushable(GorboBodyOwner(mGroundState.mpGroundBody));
        else if (hitOwner && v > 0.0f && mLastContactPoint.y < mPosition.y + pb.mfTorsoHeight)
            below = GorboCrushable(hitOwner);
        if (below)
            below->Die(static_cast<EInflictorType>(player));
        return;
    }
    // The rest is the landing. It runs once per flight, because mbJumpAnimPlaying is cleared below
    // and only the airborne branch sets it again.
    if (!mFlags.mbJumpAnimPlaying)
        return;
    mfPeakFallSpeed = std::fmax(mfPeakFallSpeed, v);
    mpAnimOb->SetAnimPause("jump", 0);
    // The gait is chosen afresh from the present speed. mbRunning also matters to the next tick,
    // where it selects the limits in TargetSpeed.
    mFlags.mbRunning = mFlags.mbWalking = false;
    if (mfSpeed > pb.mfWalkRate)
    {
        mpAnimOb->RequestAnim("run", kGorboRunBlend);
        mFlags.mbRunning = true;
    }
    else if (mfSpeed > kGorboWalkingSpeed)
    {
        mpAnimOb->RequestAnim("walk", kGorboRunBlend);
        mFlags.mbWalking = true;
    }
    else
        mpAnimOb->RequestAnim("idle", kGorboIdleBlend);
    mFlags.mbJumpAnimPlaying = false;
    // A fall from high enough counts as a big landing even without a jump. The request and the
    // peak are reset only after they have been read here.
    _triggerHopLanding(mFlags.mbJumpRequested || mfPeakFallSpeed >= pb.mfHopEffectVelThreshold);
    mFlags.mbJumpRequested = false;
    mfPeakFallSpeed = 0.0f;
    mHopLandingTimer.Start(kHopLandingMs);
    if (CGameOidProp* under = GorboCrushable(GorboBodyOwner(mGroundState.mpGroundBody)))
        under->Die(static_cast<EInflictorType>(GetPlayerId()));
}

// ---- parked collision ----

void CGameOidGorbo::_parkedCollisionActivate()
{
    // Requires the parameters, and a second call while active does nothing, so the spheres are not
    // registered twice.
    if (mbParkedActive || !mpParams)
        return;
    // The bodies are made on the first activation and kept for later ones; deactivating only takes
    // them out.
    if (!mbParkedBodiesMade)
    {
        mpParkedParams.reset(new CPhysicsParams());
        mpParkedParams->muShapeKind = CPhysicsParams::kShapeSphere;
        mpParkedParams->muFlags = CPhysicsParams::kFlagSolid;
        mpParkedParams->muMotionType = CPhysicsParams::kMotionKeyframed2;
        mpParkedParams->mfElasticity = 0.0f;
        mpParkedParams->mDimensions = Qorv::Vector3(kParkedStartRadius, 0.0f, 0.0f);
        for (SParkedCollision& parked : maParked)
            if (parked.mBody.SetupPhysicsBody(mpParkedParams.get(), kParkedBodyLayer, GetISectCollisionGroup(), this,
                                              0))
                parked.mBody.ChangeMotionType(CPhysicsParams::kMotionKeyframed2);
        mbParkedBodiesMade = true;
    }
    for (unsigned int i = 0; i < kParkedSpheres; ++i)
    {
        SParkedCollision& parked = maParked[i];
        // Each activation starts small again, so the spheres grow out of the parked mech instead
        // of appearing at full size around someone standing there.
        parked.mSphere.mfRadius = kParkedStartRadius;
        if (CGameRigidBody* body = parked.mBody.GetRigidBody())
            CollisionShapes::SetSphereRadius(body->GetShape(), kParkedStartRadius);
        _parkedCollisionSphereGetPos(parked.mSphere.mCentre, i);
        // The sphere is registered by address and already has its radius and centre. maParked has
        // to stay in place until _parkedCollisionDeactivate removes it.
        ISect::AddWorldSphere(&parked.mSphere, 0);
        parked.mBody.SetPosRot(parked.mSphere.mCentre, Qorv::Quat());
        // The body is kept out of the physics world: added at the level's
        // start it reorders the kit's contacts for every simulated prop that
        // comes after it. The world sphere alone holds the avatars off.
    }
    mbParkedActive = true;
}

void CGameOidGorbo::_parkedCollisionDeactivate()
{
    if (!mbParkedActive)
        return;
    for (SParkedCollision& parked : maParked)
    {
        ISect::RemoveWorldSphere(&parked.mSphere);
        parked.mBody.Remove();
    }
    mbParkedActive = false;
}

void CGameOidGorbo::_parkedCollisionUpdate(float dt)
{
    if (!mbParkedActive || !mpParams)
        return;
    for (unsigned int i = 0; i < kParkedSpheres; ++i)
    {
        SParkedCollision& parked = maParked[i];
        _parkedCollisionSphereGetPos(parked.mSphere.mCentre, i);
        // The radius grows by one unit per second up to its own limit, so going from 0.5 to 2
        // takes 1.5 seconds.
        parked.mSphere.mfRadius = std::fmin(parked.mSphere.mfRadius + dt, mpParams->maParkedSpheres[i].mfRadius);
        if (CGameRigidBody* body = parked.mBody.GetRigidBody())
            CollisionShapes::SetSphereRadius(body->GetShape(), parked.mSphere.mfRadius);
        // A tick of zero length has no movement over time to pass on, so the body is placed
        // directly.
        if (dt > 0.0f)
            parked.mBody.UpdateBody(parked.mSphere.mCentre, Qorv::Quat(), dt);
        else
            parked.mBody.SetPosRot(parked.mSphere.mCentre, Qorv::Quat());
    }
}

// On each early return out is left as it was, so a sphere whose bone cannot be found keeps its
// last centre.
void CGameOidGorbo::_parkedCollisionSphereGetPos(Qorv::Vector3& out, unsigned index)
{
    if (!mpParams || index >= kParkedSpheres)
        return;
    const CParamBlockGorbo::SParkedSphere& sphere = mpParams->maParkedSpheres[index];
    Qorv::Vector3 at = mPosition;
    Qorv::Quat rot;
    Qorv::muBuildQuatFromYaw(rot, mfYaw);
    // An index of -1 ties the sphere to the mech's own position and yaw. Otherwise the bone
    // supplies both, and its scale is not applied to the offset.
    if (sphere.miBoneIdx != -1)
    {
        const int bone = mpAnimOb ? mpAnimOb->GetBoneIndex(sphere.miBoneIdx) : -1;
        if (bone < 0)
            return;
        Qorv::Matrix4 m;
        mpAnimOb->GetBoneMatrix(bone, m);
        Qorv::Vector3 scale;
        Qorv::MatrixBreakdown(at, scale, rot, m);
    }
    // A quaternion that is not of unit length would stretch the offset as well as turn it. A zero
    // one is left alone to avoid the division.
    const float length = std::sqrt(rot.x * rot.x + rot.y * rot.y + rot.z * rot.z + rot.w * rot.w);
    if (length > 0.0f)
        rot = Qorv::Quat(rot.x / length, rot.y / length, rot.z / length, rot.w / length);
    Qorv::Vector3 offset;
    Qorv::QuatRotateVector(offset, rot, sphere.mOffset);
    out = at + offset;
}

// ---- the ram contact ----

CRigidBodyOwner* GetISectContactBodyOwner(const Qorv::Vector3& contact, const Qorv::Vector3& position, float yaw,
                                          float torsoHeight, float minHeightFraction, float maxContactYawCosine)
{
    // Finds the owner of what the mech runs into, through a height test, a direction test and a
    // ray. With a torso height of 2 and a fraction of 0.75, a contact 1.5 or more below the centre
    // is ignored, which leaves out what lies near the feet.
    const Qorv::Vector3 centre = position + Qorv::Vector3(0.0f, torsoHeight, 0.0f);
    if (centre.y - contact.y >= torsoHeight * minHeightFraction)
        return nullptr;
    const Qorv::Vector3 direction = Qorv::VectorNormalisedOrZ(contact - centre);
    Qorv::Vector3 heading;
    Qorv::muGetHeadingVecFromYaw(heading, yaw);
    // The cosine is a lower bound: 0.5 accepts contacts within 60 degrees of the heading. Written
    // as a negated comparison, it also rejects a result that is not a number.
    if (!(Qorv::Dot(direction, heading) > maxContactYawCosine))
        return nullptr;
    Qorv::Vector3 hit;
    Qorv::Vector3 normal;
    // Goes a tenth beyond the contact, so the ray passes through the surface instead of ending
    // right on it.
    const Qorv::Vector3 end = centre + (contact - centre) * kGorboRamReach;
    if (!ISect::DoRayISect(centre, end, hit, normal, nullptr, CollisionShapes::FilterInfo(kGorboRamLayer, 0)))
        return nullptr;
    // The owner of the body the ray met, not the world spheres' shared owner.
    return GorboBodyOwner(ISect::GetRigidBodyFromLastRaycast());
}
