// The alien's ground motion: the stick turned into a speed and a direction
// relative to the camera, turning and facing, the ground under the alien, the
// car it stands on, the collision sphere against the world and cars that bump
// it, and the setters through which scripted flights drive it.
#include "game/player/zeth/CGameOidZeth.h"

#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/ISect.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "engine/input/DebugControls.h"
#include "framework/anim/CAnimObject.h"
#include "framework/camera/CView.h"
#include "framework/visual/CVisual.h"
#include "game/actors/CRidableVehicle.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/hud/CQEXHud.h"
#include "game/state/CInventoryManager.h"
#include "game/weapons/CGameOidAvatarTargeting.h"
#include "game/state/CLocalPlayer.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/props/CGameOidProp.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"

#include <cmath>

namespace {

// Up to 0.1 the stick is ignored; above that the alien turns, above 0.3 it also walks, and above
// 0.8 it runs.
constexpr float kZethStickDeadZone = 0.1f;
constexpr float kZethWalkDeflection = 0.3f;
constexpr float kZethRunDeflection = 0.8f;
// The turn rate scales with the angle left: 5 x "Turn Rate" at half a turn.
constexpr float kZethTurnGain = 5.0f;
constexpr float kZethFacingSnap = 0.001f;
constexpr float kZethStandingSpeed = 0.1f;
constexpr float kZethDebugSpeed = 30.0f;
constexpr DebugControls::EAction kZethDebugSpeedAction = DebugControls::kActionSquareHeld;
// Above the hatch by more than this, the alien counts as airborne while it
// flies into or out of the saucer.
constexpr float kZethSaucerAirborneHeight = 0.05f;
constexpr float kZethMaxFallSpeed = 100.0f;
constexpr float kZethBuoyancy = 5.0f;
constexpr float kZethWaterDrag = 1.6f;
constexpr float kZethSurfaceProbeLength = 10.0f;
// The world spheres of category 0: the other avatars.
constexpr uint32_t kZethSphereCategoryMask = 1u;

// One step of 2 pi back into [-pi, pi].
float ZethMotionWrapAngle(float angle)
{
    // One step is enough only for angles less than a full turn outside the range: 3.5 becomes
    // about -2.78.
    if (angle > Qorv::kPi)
        return angle - Qorv::kTwoPi;
    if (angle < -Qorv::kPi)
        return angle + Qorv::kTwoPi;
    return angle;
}

// An angle difference in half turns, brought into [-1, 1] the short way.
float ZethMotionWrapHalfTurns(float halfTurns)
{
    // For example 1.5 half turns one way becomes 0.5 the other way.
    if (halfTurns > 1.0f)
        return halfTurns - 2.0f;
    if (halfTurns < -1.0f)
        return halfTurns + 2.0f;
    return halfTurns;
}

// The yaw of the player's view; the fallback without a player or view.
float ZethMotionViewYaw(const CLocalPlayer* player, float fallback)
{
    const CView* view = player ? player->GetView() : nullptr;
    return view ? view->GetYaw() : fallback;
}

// The alien's own figure (the visual), whoever's figure the avatar shows.
CAnimObject* ZethMotionOwnFigure(CVisual* visual)
{
    return visual ? static_cast<CAnimObject*>(visual->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
}

} // namespace

// One step of motion: choose a velocity, form a candidate position, let the ground state and then
// the collision sphere correct it, and only then commit it. The speeds are finally cut to what was
// really achieved, so the next step starts from the true motion.
void CGameOidZeth::_motionUpdate(float dt)
{
    // Comes first because thrust changes the fall speed that the ground state uses further down.
    _jetpackManage(dt);
    const CParamBlockZeth* pb = mpParams;
    if (!pb)
        return;

    // Bump sets the time left to the whole stun time, so the push lasts for its first part only.
    // With a stun of 2 s and a bump time of 0.5 s, the alien slides while at least 1.5 s are left.
    const bool pushed = mFlagsB.mbBumped && mfStunTimeLeft >= pb->mfStunTime - pb->mfBumpTime;
    if (pushed)
    {
        Qorv::Vector3 heading;
        Qorv::muGetHeadingVecFromYaw(heading, mfKnockdownYaw);
        mVelocity = heading * pb->mfBumpSpeed;
    }
    else
    {
        // Stick, or what the controller set.
        float deflection = 0.0f;
        float target = mfMotionYaw;
        const bool controlled = mFlagsA.mbMotionControlled;
        if (controlled)
        {
            // Under a controller the ground speed takes the place of the stick deflection and
            // meets the same thresholds, so a speed of 2 selects the run rate.
            deflection = mfGroundSpeed;
            target = mfControlledYaw;
        }
        else if (!mFlagsB.mbKnockedDown && !mFlagsA.mbMechEntry)
        {
            // Axis 1 is down-positive: full up walks along the view's yaw
            // (the world's z without a view).
            const float x = _getAnalogValue(0);
            const float y = _getAnalogValue(1);
            // A knocked-down alien, or one entering the mech, never gets here; its deflection
            // stays 0, so it slows down and keeps its heading.
            deflection = std::sqrt(x * x + y * y);
            // The dead zone also keeps the division away from zero. Full up gives atan2(0, 1) = 0,
            // the view's own yaw; full right gives the view's yaw minus a quarter turn.
            target = deflection > kZethStickDeadZone
                         ? ZethMotionViewYaw(GetLocalPlayer(), 0.0f) - std::atan2(x / deflection, -y / deflection)
                         : mfYaw;
        }

        float turn = 0.0f;
        // From yaw 0 to a target of pi/2 the difference is -0.5 half turns and the turn -2.5.
        // Subtracting it below raises the yaw, and the turn slows as the target nears.
        if (deflection > kZethStickDeadZone || controlled)
            turn = ZethMotionWrapHalfTurns((mfMotionYaw - target) / Qorv::kPi) * kZethTurnGain;

        float targetSpeed = 0.0f;
        if (deflection > kZethRunDeflection)
            targetSpeed = pb->mfRunRate;
        else if (deflection > kZethWalkDeflection)
            targetSpeed = pb->mfWalkRate;
        float maxSpeed = pb->mfRunRate;
        if (mFlagsB.mbJetpackThrusting)
        {
            targetSpeed *= pb->mfJetpackSpeedBoost;
            maxSpeed *= pb->mfJetpackSpeedBoost;
        }

        // Speeding up and slowing down share one acceleration limit, and the fmin and fmax keep a
        // large step from passing the target.
        const float step = pb->mfMaxAccel * dt;
        if (mfGroundSpeed < targetSpeed)
            mfGroundSpeed = std::fmin(mfGroundSpeed + step, targetSpeed);
        else if (mfGroundSpeed > targetSpeed)
            mfGroundSpeed = std::fmax(mfGroundSpeed - step, targetSpeed);
        // Unlike the gradual change above, this cap acts at once: with a run rate of 4 and a boost
        // of 1.5, a speed of 6 drops to 4 in the step where the thrust ends.
        if (mfGroundSpeed > maxSpeed)
            mfGroundSpeed = maxSpeed;
        // Applied after the cap so that the debug speed can exceed it.
        if (DebugControls::CheckAction(kZethDebugSpeedAction))
            mfGroundSpeed = kZethDebugSpeed;

        if (std::fabs(turn) > kZethFacingSnap)
            mfMotionYaw -= turn * pb->mfTurnRate * dt;
        mfMotionYaw = ZethMotionWrapAngle(mfMotionYaw);

        // Facing.
        bool ruleApplies = false;
        // A controller dictates the facing, a snatched body outside PK mode looks where it walks,
        // and otherwise _getDesiredFacing decides and reports whether one of its rules applied.
        float facing;
        if (controlled)
            facing = mfControlledYaw;
        else if (mFlagsB.mbInBodySnatch && !mFlagsB.mbPKMode)
            facing = mfMotionYaw;
        else
            facing = _getDesiredFacing(ruleApplies);
        // A target is faced at once, with no turning time.
        if (mFlagsB.mbFacingTarget)
            mfYaw = facing;
        else
        {
            // When the short way crosses pi, the facing is moved a full turn as well, so the
            // overshoot test compares like with like. From yaw 3.0 to -3.0 the facing becomes
            // about 3.28, and the yaw rises towards it.
            float e = (mfYaw - facing) / Qorv::kPi;
            if (e > 1.0f)
            {
                e -= 2.0f;
                facing += Qorv::kTwoPi;
            }
            else if (e < -1.0f)
            {
                e += 2.0f;
                facing -= Qorv::kTwoPi;
            }
            e *= kZethTurnGain;
            mfYaw -= dt * e * pb->mfTurnRate;
            // A positive e lowers the yaw and a negative one raises it, so having crossed the
            // facing means the step was too long and is cut back to it.
            if ((e > kZethFacingSnap && mfYaw < facing) || (e < -kZethFacingSnap && mfYaw > facing))
                mfYaw = facing;
            // Needed after the clamp, because the shifted facing may lie outside the range.
            mfYaw = ZethMotionWrapAngle(mfYaw);
        }

        // A standing alien that turns to face something walks off that way.
        if (ruleApplies && mfGroundSpeed < kZethStandingSpeed)
            mfMotionYaw = mfYaw;
        // Placed after turning and before the heading is built, so that a turn given by the car
        // also steers this step's walk.
        _updateVehicleRiding(dt);
        Qorv::Vector3 heading;
        Qorv::muGetHeadingVecFromYaw(heading, mfMotionYaw);
        mVelocity = heading * mfGroundSpeed;
        if (!_groundStateIsAirborne())
        {
            // Only ground covered on foot counts. Whole units go to the statistic and the rest is
            // carried over: 1.25 adds 1 and keeps 0.25.
            mfDistanceAccumulator += mfGroundSpeed * dt;
            if (mfDistanceAccumulator > 1.0f)
            {
                const float whole = std::floor(mfDistanceAccumulator);
                CInventoryManager::Instance()->AddToItemCount(
                    CInventoryManager::InventoryItemSpec(CInventoryManager::kItemDistanceWalked),
                    static_cast<unsigned int>(whole));
                mfDistanceAccumulator -= whole;
            }
        }
    }

    Qorv::Vector3 candidate = mPosition + mVelocity * dt;

    // On the way into or out of the saucer the hatch serves as the ground and the fall speed is
    // fixed. Clearing the ground body keeps a car below from being taken as the ridden one.
    if (mFlagsA.mbSaucerEntry || mFlagsA.mbSaucerExit)
    {
        if (const CGameOidUfo* ufo = CSharedAvatarManager::Instance()->GetUfo())
            mGroundState.mfHeightAboveGround = mPosition.y - ufo->GetHatchHeight();
        mGroundState.mfFallSpeed = pb->mfUfoEntryExitSpeed;
        mGroundState.mpGroundBody = nullptr;
    }
    else
    {
        _runGroundState(candidate, dt);
    }

    // Riding is worked out afresh in each step, so leaving the ground also leaves the car.
    if (_groundStateIsAirborne())
        _setRidingVehicle(nullptr);
    else
        _setRidingVehicle(CRidableVehicle::GetRidingVehicleFromBody(mGroundState.mpGroundBody));

    // The controller places the alien through SetControlPos, so the step computed above must not
    // be added on top. The ground state has still been updated, and the collision below still runs
    // from the current position.
    if (mFlagsA.mbMotionControlled)
        candidate = mPosition;

    float scale = 1.0f;
    if (mFlagsB.mbInBodySnatch && mpSnatchedHuman)
        scale = mpSnatchedHuman->GetSphereScaleForBodySnatching();
    // The sphere and the height of its centre shrink or grow together with the snatched body. Both
    // must be set before _resolveCollision, which lifts the sphere by that height.
    mISect.mfRadius = mfISectSize * scale;
    mfISectRadius = pb->mfTorsoHeight * scale;

    const bool accepted = _resolveCollision(dt, candidate);

    // The division below needs a step longer than 0.
    if (dt > 0.0f)
    {
        // Velocity is taken from the distance really moved, so it must be computed before the
        // position is overwritten. A blocked move gives zero.
        mVelocity = (candidate - mPosition) * (1.0f / dt);
        // Fall speed that produced no movement is dropped: falling at 5 onto a floor that stops
        // the alien leaves 0 instead of letting the speed build up.
        if (std::fabs(mGroundState.mfFallSpeed) > std::fabs(mVelocity.y))
            mGroundState.mfFallSpeed = -mVelocity.y;
        // The ground speed is only ever lowered here. Running at 4 into a wall and sliding along
        // it at 1 leaves 1, while being pushed faster does not raise it.
        const float achieved = std::sqrt(mVelocity.x * mVelocity.x + mVelocity.z * mVelocity.z);
        if (mfGroundSpeed > achieved)
            mfGroundSpeed = achieved;
    }

    if (accepted)
        mPosition = candidate;
    // Also when blocked: a sphere left with its last velocity would drift off.
    mISect.UpdateCollisionSpherePos(mPosition, mfISectRadius, dt);
}

// Picks what the alien should look at, in order: the camera while carrying, then a target, then
// the camera if no target is left, and finally its walking direction. It also sets the two facing
// flags, of which the caller reads the target one to skip the gradual turn.
float CGameOidZeth::_getDesiredFacing(bool& ruleApplies)
{
    ruleApplies = false;
    mFlagsB.mbFacingTarget = false;
    bool faceCamera = false;
    const CLocatable* target = nullptr;
    if (mFlagsB.mbPKCarrying)
    {
        ruleApplies = true;
        faceCamera = true;
    }
    else if (mFlagsB.mbWeaponFaceTarget || mFaceTargetTimer.IsRunning())
    {
        ruleApplies = true;
        faceCamera = true;
        // With an active ability other than carrying, the PK target goes before the weapon's lock.
        if (mFlagsB.mbPKMode && miPKAbility != kPKAbilityCarry && miPKAbility != kPKAbilityNone)
            target = mpPKTarget;
        else
        {
            target = mpTargeting ? mpTargeting->GetTarget(0) : nullptr;
            // Without a weapon in hand nothing asks for the lock: face the camera.
            if (target && !(mpCurrentWeapon && mpCurrentWeapon->WeaponWantsAutolock()))
                target = nullptr;
        }
    }

    if (target)
    {
        Qorv::Vector3 at;
        target->GetProvidedPos(at);
        const float dx = at.x - mPosition.x;
        const float dz = at.z - mPosition.z;
        mFlagsB.mbFacingTarget = true;
        mFlagsB.mbFacingCamera = false;
        // Yaw 0 looks along +z, so a target straight along +x gives pi/2. A target exactly above
        // or below has no direction and gives 0.
        return (dx == 0.0f && dz == 0.0f) ? 0.0f : std::atan2(dx, dz);
    }
    if (faceCamera)
    {
        mFlagsB.mbFacingCamera = true;
        // Without a view the current yaw is returned, so the alien just stays as it is.
        return ZethMotionViewYaw(GetLocalPlayer(), mfYaw);
    }
    mFlagsB.mbFacingCamera = false;
    return ruleApplies ? mfYaw : mfMotionYaw;
}

// Moves the collision sphere from the current position to the candidate and writes back where it
// may go. On false the candidate equals the old position and the caller must not advance.
bool CGameOidZeth::_resolveCollision(float dt, Qorv::Vector3& candidate)
{
    // Positions are kept at the feet, while the sphere is resolved around its centre; the same
    // lift is taken off again at the end.
    const Qorv::Vector3 lift(0.0f, mfISectRadius, 0.0f);
    const Qorv::Vector3 start = mPosition + lift;
    Qorv::Vector3 end = candidate + lift;
    // Kept apart because the resolver may change the end point, and the difference between the two
    // is the push used for cars below.
    const Qorv::Vector3 requested = end;
    Qorv::Vector3 contact = requested;
    CRigidBodyOwner* owner = nullptr;
    const uint32_t result = mISect.ResolveSphereCollisionPSS(end, start, kZethSphereCategoryMask, &contact, &owner);

    const CCollisionMaterial* material = nullptr;
    Qorv::Vector3 surfacePoint = requested;
    Qorv::Vector3 surfaceNormal(0.0f, 1.0f, 0.0f);
    if (owner)
    {
        const int type = owner->GetRigidBodyOwnerType();
        if (type == kRigidBodyOwnerCollisionWorld || type == kRigidBodyOwnerDecoration)
        {
            // The ray looks for the touched surface by going 10 units beyond the requested centre
            // towards the contact. If the two points coincide the direction is zero and the ray
            // ends at the requested centre.
            const Qorv::Vector3 probe = Qorv::VectorNormalisedOrZero(contact - requested);
            ISect::DoRayISectWorld(start, requested + probe * kZethSurfaceProbeLength, surfacePoint, surfaceNormal,
                                   &material, 0);
        }
        else if (auto* car = static_cast<CRidableVehicle*>(owner->GetAs(&CRidableVehicle::s_ClassInfo)))
        {
            if (!car->IsBeingCarried() && car->CanBumpZeth() && mpParams)
            {
                // Only a car driving into the alien along the push bumps it.
                const Qorv::Vector3 push = Qorv::VectorNormalisedOrZero(end - requested);
                Qorv::Vector3 carVelocity;
                car->GetVelocity(carVelocity);
                // Only the part of the car's velocity along the push counts. With a push along x
                // and a velocity of (3, 0, 4) that is 3, not the full speed of 5.
                if (Qorv::Dot(push, carVelocity) > mpParams->mfMinCarSpeedForBump)
                {
                    // Damage comes before the bump, and Bump ignores a dead avatar, so a deadly
                    // hit causes no knockdown.
                    TakeDamage(mpParams->mfBumpDamageGiven, kDamageActionPlain, kDamageStandard, car->GetPosition(),
                               kInflictorNone);
                    Bump(carVelocity, car->GetPosition());
                }
            }
        }
    }
    // Called for every step, also without a contact; then the material is null, the point is the
    // requested centre and the normal points up.
    ManageOutOfBoundEffect(dt, material, surfacePoint, surfaceNormal);

    if (result & ISect::kResolveBlocked)
    {
        candidate = mPosition;
        return false;
    }
    candidate = end - lift;
    return true;
}

void CGameOidZeth::_runGroundState(Qorv::Vector3& pos, float dt)
{
    // The torso height used here was set in the previous step, since _motionUpdate rescales it
    // only after the ground state has run.
    const float torso = mfISectRadius;
    mGroundState.ManageGroundState(pos, dt, mpParams ? mpParams->mfGravity : 0.0f, kZethMaxFallSpeed, torso, torso,
                                   kZethBuoyancy, kZethWaterDrag, 0, mpRaycastPhantom.get(), mbGroundStateFlag);
}

bool CGameOidZeth::_groundStateIsAirborne() const
{
    // During saucer entry and exit the ground state itself is not updated, so its own airborne
    // flag would be out of date; the height above the hatch decides instead.
    if (mFlagsA.mbSaucerEntry || mFlagsA.mbSaucerExit)
        return mGroundState.mfHeightAboveGround > kZethSaucerAirborneHeight;
    return mGroundState.IsAirborne();
}

// Hands the two yaws to the car as quaternions and reads them back, so the car can turn the
// rider's walking direction and facing separately.
void CGameOidZeth::_updateVehicleRiding(float)
{
    CRidableVehicle* car = GetRidingVehicle();
    if (!car)
        return;
    Qorv::Quat motion;
    Qorv::Quat facing;
    Qorv::muBuildQuatFromYaw(motion, mfMotionYaw);
    Qorv::muBuildQuatFromYaw(facing, mfYaw);
    car->UpdateRider(mPosition, motion, facing);
    mfMotionYaw = Qorv::muGetYawFromQuat(motion);
    mfYaw = Qorv::muGetYawFromQuat(facing);
}

void CGameOidZeth::GetVelocity(Qorv::Vector3& out) const
{
    // A rider reports the car's velocity, not its own walking speed on top of the car.
    if (const CRidableVehicle* car = GetRidingVehicle())
        car->GetVelocity(out);
    else
        out = mVelocity;
}

// Writes the position without any collision test; the collision sphere follows at the end of the
// next _motionUpdate.
void CGameOidZeth::SetControlPos(const Qorv::Vector3& pos)
{
    mPosition = pos;
}

void CGameOidZeth::SetMotionVelocity(const Qorv::Vector3& velocity)
{
    mGroundState.mfFallSpeed = velocity.y;
    mfGroundSpeed = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
    // A purely vertical velocity has no heading, so the old one is kept.
    if (mfGroundSpeed > 0.0f)
        mfMotionYaw = Qorv::muGetYawFromHeadingVec(Qorv::Vector3(velocity.x, 0.0f, velocity.z));
}

// Ends a scripted flight and finishes whichever transition was under way: mech entry, saucer entry
// or saucer exit, tested in that order. Control returns to the stick in all cases, because the
// controlled flag is cleared first.
void CGameOidZeth::MotionControllerDone(bool skipped)
{
    mpFlightController = nullptr;
    mFlagsA.mbMotionControlled = false;
    CLocalPlayer* player = GetLocalPlayer();
    if (mFlagsA.mbMechEntry)
    {
        mFlagsA.mbMechEntry = false;
        // Clearing the leap flag lets _manageJump go back to its normal jump and flight poses.
        mFlagsA.mbMechEntryLeap = false;
        if (player)
            player->SetAvatarMode(CPlayer::kAvatarModeGorbo, nullptr, nullptr);
        mfHealth = mfMaxHealth;
    }
    else if (mFlagsA.mbSaucerEntry)
    {
        if (CGameOidUfo* ufo = CSharedAvatarManager::Instance()->GetUfo())
            ufo->StartTakeoff(skipped);
        // A skipped entry changes to the saucer camera here, before the avatar mode changes.
        if (skipped && player)
            player->SwitchCam(CLocalPlayer::kCameraUfo, 0.0f, true);
        mFlagsA.mbSaucerEntry = false;
        if (player)
            player->SetAvatarMode(CPlayer::kAvatarModeUfo, nullptr, nullptr);
        CAnimObject* figure = ZethMotionOwnFigure(mpVisual);
        if (figure)
            figure->RequestSubAnimBlend("weaponup_partial", 0.0f, 0.2f);
        mfHealth = mfMaxHealth;
        // The figure is put at the alien's final position by hand.
        if (figure)
            figure->SetControlPos(mPosition);
    }
    else if (mFlagsA.mbSaucerExit)
    {
        mFlagsA.mbSaucerExit = false;
        mFlagsB.mbPKDisabled = false;
        if (CAnimObject* figure = ZethMotionOwnFigure(mpVisual))
            figure->SetAnimPause("weapondown_partial", 0);
        if (CQEXHud* hud = CQEXHud::Instance())
            hud->SetShowUFOEntryExitSkipPrompt(false);
        if (player && mpParams)
            player->FreezeCameraControlTemporarily(mpParams->mfUfoExitCameraFreezeTime);
    }
}

void CGameOidZeth::BodyEnter(CRigidBodyOwner* other)
{
    // The owner type must be checked before the cast below, which does no checking of its own.
    if (!other || other->GetRigidBodyOwnerType() != kRigidBodyOwnerProjectile)
        return;
    auto* projectile = static_cast<CProjectile*>(other);
    // Shots fired by the alien itself pass without harm.
    if (!projectile->IsFirer(this))
        _onCollidedProjectile(projectile);
}

void CGameOidZeth::_onCollidedProjectile(CProjectile* projectile)
{
    // A projectile without an archetype still does its damage, as a plain hit of the standard
    // type.
    const CSimpleProjectileArchetype* archetype = projectile->GetProjectileArchetype();
    const EDamageAction action = archetype ? archetype->meDamageAction : kDamageActionPlain;
    const EDamageType type = archetype ? archetype->meDamageType : kDamageStandard;
    TakeDamage(projectile->GetDamage(), action, type, projectile->GetPosition(), projectile->GetFirerInflictorId());
}

bool CGameOidZeth::OnOutsideCollisionWorld(CGameRigidBody*)
{
    return false;
}

void CGameOidZeth::Bump(const Qorv::Vector3& push, const Qorv::Vector3&)
{
    // One knockdown at a time: further bumps are ignored while down, during the debounce time, in
    // a body-snatch transition or when dead.
    if (mFlagsB.mbKnockedDown || mKnockdownDebounceTimer.IsRunning() || mFlagsB.mbBodySnatchTransition ||
        IsAvatarDead())
        return;
    mFlagsB.mbBumped = true;
    mFlagsB.mbStunned = true;
    mFlagsB.mbKnockedDown = true;
    mKnockdownDebounceTimer.Start();
    mfKnockdownYaw = Qorv::muGetYawFromHeadingVec(push);
    Qorv::Vector3 heading;
    // The old facing must be read before the yaw is replaced below, as it decides which way the
    // alien falls.
    Qorv::muGetHeadingVecFromYaw(heading, mfYaw);
    // Pushed from behind the alien falls along the push, else it faces the push.
    if (Qorv::Dot(heading, push) > 0.0f)
    {
        mFlagsB.mbKnockdownForward = true;
        mfYaw = mfKnockdownYaw;
    }
    else
    {
        // Half a turn is added to look against the push, then wrapped: a knockdown yaw of 2 gives
        // about 5.14 and ends as -1.14.
        mfYaw = mfKnockdownYaw + Qorv::kPi;
        if (mfYaw > Qorv::kPi)
            mfYaw -= Qorv::kTwoPi;
        else if (mfYaw <= -Qorv::kPi)
            mfYaw += Qorv::kTwoPi;
    }
    // The walking direction is aligned too, so the alien does not turn back to its old course
    // after the push.
    mfMotionYaw = mfYaw;
    EnableWeapons(false);
    EnableJetpack(false);
    EnablePK(false);
    // The full stun time opens the push window tested in _motionUpdate.
    mfStunTimeLeft = mpParams ? mpParams->mfStunTime : 0.0f;
}
