/*
 * Adds to the armed car a turning turret, a pitching barrel, an optional second gun and a turret
 * that can rise out of its hull. Requests from outside only store target angles and restart hold
 * timers; in the moving state _adjustTurrets brings the actual angles towards those targets.
 * _writePose then puts the angles on the mesh's bones before the collision step. Turret and
 * secondary yaws are kept relative to the hull, while the targets are world yaws. Shots use the
 * actual angles, so they leave where the guns point and not where they were asked to point.
 */
#include "game/bosses/cars/CGameOidAITank.h"

#include <cmath>
#include <initializer_list>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/render/Transform.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimPhysics.h"
#include "framework/motion/CForceAttachOffsetController.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/ai/AIAiming.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/bosses/cars/CCarArchetype.h"
#include "game/bosses/cars/CParamBlockAITank.h"
#include "game/weapons/CWeaponGenericGun.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAITank)
QORV_DEFINE_GETAS(CGameOidAITank, CGameOidAICarArmed)

namespace {

constexpr const char* kSpinAnim = "gun_spin_up";

float clampTo(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// A local matrix: the rotation with the translation.
void setLocal(Qorv::Transform& transform, const Qorv::Quat& rot, const Qorv::Vector3& at)
{
    Qorv::Matrix4 m;
    Qorv::QuatToMatrix(m, rot);
    m(3, 0) = at.x;
    m(3, 1) = at.y;
    m(3, 2) = at.z;
    m(3, 3) = 1.0f;
    transform.SetLocalMatrix(&m);
}

Qorv::Quat aboutAxis(const Qorv::Vector3& axis, float angle)
{
    Qorv::Quat q;
    Qorv::QuatFromAxisAngle(q, axis, angle);
    return q;
}

// The yaw brought between the limits' middle plus or minus half their span;
// equal limits leave it free.
float limitYaw(float yaw, float minYaw, float maxYaw)
{
    // Working from the middle of the range keeps limits that straddle the pi seam in one piece.
    // With limits of 3.0 and -3.0 the middle is pi and half the span about 0.14, so a yaw of -2.5
    // is brought to -3.0. With -0.5 and 1.0, a yaw of 1.5 becomes 1.0.
    if (minYaw == maxYaw)
        return yaw;
    const float half = 0.5f * AIWrapAngle(maxYaw - minYaw);
    const float mid = AIWrapAngle(minYaw + half);
    const float lo = half < 0.0f ? half : -half;
    const float hi = half < 0.0f ? -half : half;
    return AIWrapAngle(mid + clampTo(AIWrapAngle(yaw - mid), lo, hi));
}

} // namespace

// The type tag is what lets the driving code turn this car on the spot.
CGameOidAITank::CGameOidAITank()
{
    SetGameOidType(kTagTank);
}

// Releases what the tank made for itself; the main weapon is not handled here.
CGameOidAITank::~CGameOidAITank()
{
    _destroySecondaryWeapon();
    SoundManager::DestroySound(mpTurretSound);
    mpTurretSound = nullptr;
    delete mpTurretBody;
    delete mpBarrelBody;
    mpTurretBody = nullptr;
    mpBarrelBody = nullptr;
}

// The base step has already built the main weapon. Only the second gun's timings are set here; the
// gun itself is made in _onInit.
void CGameOidAITank::SetAIParameterBlock(const CParamBlockAI_Base* block)
{
    CGameOidAICarArmed::SetAIParameterBlock(block);
    mpTankBlock = block ? static_cast<const CParamBlockAITank*>(
                              const_cast<CParamBlockAI_Base*>(block)->GetAs(&CParamBlockAITank::s_ClassInfo))
                        : nullptr;
    if (!mpTankBlock)
        return;
    mSecondaryReloadTimer.SetDurationSeconds(mpTankBlock->mfSecondaryReloadTime);
    mSpinUpTimer.SetDurationSeconds(mpTankBlock->mfSecondaryWeaponSpinUpTime);
}

// True for a fixed emplacement, which aims and fires but does not drive. Without a tank block the
// answer is false.
bool CGameOidAITank::IsTurret() const
{
    return mpTankBlock && mpTankBlock->mbTurret;
}

// ---- set-up ----

uint32_t CGameOidAITank::_onInit()
{
    // A non-zero result from the base is passed straight back, and none of the tank's own parts
    // are made.
    const uint32_t result = CGameOidAICarArmed::_onInit();
    if (result != 0)
        return result;
    Qorv::CallTrace::Record("CGameOidAITank::_onInit");
    const CParamBlockAITank* block = mpTankBlock;
    // The second gun is optional. If it refuses its block it is deleted and the pointer stays
    // null, which the other methods check, so the tank still initialises.
    if (CParamBlockWeapon* params = block ? block->GetSecondaryWeaponParams() : nullptr)
    {
        auto* gun = new CWeaponGenericGun();
        if (gun->Initialize(this, params, false))
            mpSecondaryWeapon = gun;
        else
        {
            Qorv::Log::Error("AI", "%s: the tank's secondary gun did not take its block", GetName());
            delete gun;
        }
    }
    const Qorv::Vector3 zero(0.0f, 0.0f, 0.0f);
    // The main weapon goes on the barrel so that it follows the pitch. If that fails it goes on
    // the turret.
    if (CWeapon* weapon = GetWeapon(); weapon && mpMesh)
        if (!weapon->AttachToBone(mpMesh, kBarrelBone, zero, zero))
            weapon->AttachToBone(mpMesh, kTurretBone, zero, zero);
    if (mpSecondaryWeapon && mpMesh)
        mpSecondaryWeapon->AttachToBone(mpMesh, _attachSecondaryWeaponToMainTurret() ? kBarrelBone : kSecondaryBone,
                                        zero, zero);
    // The bone indices and rest positions must be known before _writePose first runs.
    _findBones();
    auto* sound = block ? ObjectReferenceAs<CSoundArchetype>(block->mpTurretMoveSound) : nullptr;
    // Made once and kept for the tank's life; the destructor gives it up.
    if (sound && !mpTurretSound)
    {
        mpTurretSound = SoundManager::CreatePersistent(sound);
        if (mpTurretSound)
            (new CForceAttachOffsetController(mpTurretSound, this, zero, zero, true, zero))->HandleAttachment();
    }
    _makeBodies();
    return 0;
}

// Records where each movable bone sits at rest. It has to run before _writePose raises the turret,
// because the height read here is the base that the pop-up offset is added to.
void CGameOidAITank::_findBones()
{
    miTurretIndex = miBarrelIndex = miSecondaryIndex = -1;
    Qorv::TransformHierarchy* hierarchy = mpMesh ? mpMesh->GetActiveTransformHierarchy() : nullptr;
    if (!hierarchy)
        return;
    // These tables share one order, turret, barrel, secondary, and maRestTranslation is indexed
    // the same way.
    int* indices[3] = {&miTurretIndex, &miBarrelIndex, &miSecondaryIndex};
    const int bones[3] = {kTurretBone, kBarrelBone, kSecondaryBone};
    for (int i = 0; i < 3; ++i)
    {
        const int index = mpMesh->GetBoneIndex(bones[i]);
        Qorv::Transform* transform = index >= 0 ? hierarchy->GetTransform(static_cast<unsigned int>(index)) : nullptr;
        // A mesh without this bone leaves its index at -1, and _writePose then passes over it.
        if (!transform)
            continue;
        *indices[i] = index;
        const Qorv::Matrix4& local = *transform->GetLocalMatrix();
        maRestTranslation[i] = Qorv::Vector3(local(3, 0), local(3, 1), local(3, 2));
    }
    mfTurretBaseHeight = maRestTranslation[0].y;
}

// Each body needs its own physics parameters and is made only once, so a second call does not
// replace or leak it. The bodies come into use in _onEnable.
void CGameOidAITank::_makeBodies()
{
    const CParamBlockAITank* block = mpTankBlock;
    if (!block || !mpMesh)
        return;
    const auto group = static_cast<unsigned short>(GetCollisionGroup());
    if (auto* params = ObjectReferenceAs<CPhysicsParams>(block->mpTurretPhysicsParams); params && !mpTurretBody)
        mpTurretBody = new CAnimPhysics(params, mpMesh, kTurretBone, kBodyLayer, group);
    if (auto* params = ObjectReferenceAs<CPhysicsParams>(block->mpBarrelPhysicsParams); params && !mpBarrelBody)
        mpBarrelBody = new CAnimPhysics(params, mpMesh, kBarrelBone, kBodyLayer, group);
}

// The pose is written first so that the bodies are enabled with their bones already at the current
// angles.
void CGameOidAITank::_onEnable()
{
    CGameOidAICarArmed::_onEnable();
    _writePose();
    for (CAnimPhysics* body : {mpTurretBody, mpBarrelBody})
        if (body)
            body->Enable();
}

// The tank's own bodies and sound are stopped before the base is disabled, the reverse of
// _onEnable.
void CGameOidAITank::_onDisable()
{
    for (CAnimPhysics* body : {mpTurretBody, mpBarrelBody})
        if (body)
            body->Disable();
    if (mpTurretSound)
        mpTurretSound->Stop();
    mbTurning = false;
    CGameOidAICarArmed::_onDisable();
}

// The bodies were given the collision group when they were made. Attaching may change the tank's
// group, so they are brought into line afterwards.
void CGameOidAITank::AttachToProp(CGameOidProp* parent, const Qorv::Vector3& posOffset, const Qorv::Vector3& rotOffset,
                                  bool flag, const Qorv::Vector3& extra)
{
    CGameOidAICarArmed::AttachToProp(parent, posOffset, rotOffset, flag, extra);
    for (CAnimPhysics* body : {mpTurretBody, mpBarrelBody})
        if (body)
            body->ChangeGroup(static_cast<unsigned short>(GetCollisionGroup()));
}

// The body is raised with the turret as it pops up.
void CGameOidAITank::_getPositionForPhysicsBody(Qorv::Vector3& out) const
{
    out = mPosition;
    out.y += mfPopUpOffset;
}

void CGameOidAITank::_destroySecondaryWeapon()
{
    delete mpSecondaryWeapon;
    mpSecondaryWeapon = nullptr;
}

// The bodies are only disabled here; they stay allocated until the destructor.
void CGameOidAITank::_deleteWeapons()
{
    CGameOidAICarArmed::_deleteWeapons();
    _destroySecondaryWeapon();
    for (CAnimPhysics* body : {mpTurretBody, mpBarrelBody})
        if (body)
            body->Disable();
}

// The second gun is held apart from the actor's weapon, so it has to be told of the attacked
// avatar separately.
void CGameOidAITank::_onAttackingAvatarSet()
{
    CGameOidAICarArmed::_onAttackingAvatarSet();
    if (mpSecondaryWeapon)
        mpSecondaryWeapon->SetAttackingAvatar(static_cast<CPlayer::EAvatarMode>(GetAttackedAvatarMode()));
}

// ---- requests ----

void CGameOidAITank::AIDesireMoveTurret(float yaw, float pitch)
{
    // The yaw is a world yaw. Both timers restart on each call, so the caller must repeat the
    // request: when they run out, the turret turns back to the hull's heading and sinks.
    mfMainTargetYaw = yaw;
    mfMainTargetPitch = pitch;
    mPopUpHoldTimer.Start();
    mMainAimHoldTimer.Start();
}

// A rising turret holds its fire until it is fully up, but the request still keeps it rising. With
// no pop-up distance, or no tank block, it fires at once.
void CGameOidAITank::AIDesireTankRangeAttack(float projectileSpeed)
{
    mPopUpHoldTimer.Start();
    const float distance = mpTankBlock ? mpTankBlock->mfTurretPopUpDistance : 0.0f;
    if (!(distance > 0.0f) || mfPopUpOffset >= distance)
        AIDesireRangeAttack(projectileSpeed);
}

// Unlike the main gun's request, this one does not raise the turret.
void CGameOidAITank::AIDesireMoveSecondaryWeapon(float yaw, float pitch)
{
    mfSecondaryTargetYaw = yaw;
    mfSecondaryTargetPitch = pitch;
    mSecondaryAimHoldTimer.Start();
}

// Meant to be called repeatedly. The first request after an idle spell only starts the spin-up,
// requests during the spin-up just keep the gun from going idle, and those after it fire. With a
// spin-up time of 1 s, steady requests from time 0 bring shots from about 1 s on.
void CGameOidAITank::AIDesireSecondaryRangeAttack(float projectileSpeed)
{
    if (!mpSecondaryWeapon || !mbSecondaryWeaponEnabled || !CanDesireChangeState())
        return;
    if (mSpinIdleTimer.HasExpired())
    {
        Qorv::Log::Info("Tanks", "%s spins up its gun", GetName());
        if (auto* sound =
                mpTankBlock ? ObjectReferenceAs<CSoundArchetype>(mpTankBlock->mpMachineGunSpinUpSound) : nullptr)
            SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
        mSpinUpTimer.Start();
        _blendSpin(1.0f);
    }
    else if (mSpinUpTimer.HasExpired())
    {
        if (auto* gun = static_cast<CWeaponGenericGun*>(mpSecondaryWeapon->GetAs(&CWeaponGenericGun::s_ClassInfo)))
            gun->SetProjectileSpeedOverride(projectileSpeed);
        _fireSecondaryWeapon();
    }
    // Every accepted request restarts this, even one that does not fire. If the gaps outlast the
    // timer, the gun has to spin up again.
    mSpinIdleTimer.Start();
}

// Uses the same gate as the main gun but with its own timers and delays, so neither gun holds the
// other back.
void CGameOidAITank::_fireSecondaryWeapon()
{
    CWeapon* weapon = mpSecondaryWeapon;
    if (!_readyToFire(weapon, mSecondaryReloadTimer, mSecondaryAimDelayTimer,
                      mpTankBlock ? mpTankBlock->mfSecondaryWeaponMinAimingDelay : 0.0f,
                      mpTankBlock ? mpTankBlock->mfSecondaryWeaponMaxAimingDelay : 0.0f))
        return;
    Qorv::Vector3 aim;
    // The stored yaw is relative to the hull, so the heading is added to get a world direction.
    _getAimDirectionFromAngles(aim, mfSecondaryYaw + GetYaw(), mfSecondaryPitch,
                               mpTankBlock ? mpTankBlock->mfSecondaryAimInaccuracyHorizontal : 0.0f,
                               mpTankBlock ? mpTankBlock->mfSecondaryAimInaccuracyVertical : 0.0f);
    weapon->SetAimDirection(aim);
    weapon->TriggerPress();
    weapon->TriggerRelease();
    Qorv::Log::Debug("AI", "%s fires its machine gun", GetName());
    // No minimap flash for this gun, though the leash still hears of the shot.
    _reportShot(false);
}

// Switching off also cancels a trigger in progress. It stops the main turret from turning too,
// unless an enabled second gun rides on it.
void CGameOidAITank::EnableWeapon(bool on)
{
    mbWeaponEnabled = on;
    if (!on)
        if (CWeapon* weapon = GetWeapon())
            weapon->TriggerCancel();
}

void CGameOidAITank::_calculateAimDirection(Qorv::Vector3& out)
{
    const CParamBlockAI_Base* ai = GetAIParameterBlock();
    // The mode indexes the inaccuracy tables, so anything outside 0 to 2 falls back to 0.
    const int mode = GetAttackedAvatarMode() >= 0 && GetAttackedAvatarMode() < 3 ? GetAttackedAvatarMode() : 0;
    _getAimDirectionFromAngles(out, mfTurretYaw + GetYaw(), mfBarrelPitch,
                               ai ? ai->mafAimInaccuracyHorizontal[mode] : 0.0f,
                               ai ? ai->mafAimInaccuracyVertical[mode] : 0.0f);
}

// ---- queries ----

Qorv::Vector3 CGameOidAITank::GetMainWeaponPosition() const
{
    const CWeapon* weapon = GetWeapon();
    return weapon ? weapon->GetPos() : Qorv::Vector3(0.0f, 0.0f, 0.0f);
}

Qorv::Vector3 CGameOidAITank::GetSecondaryWeaponPosition() const
{
    return mpSecondaryWeapon ? mpSecondaryWeapon->GetPos() : Qorv::Vector3(0.0f, 0.0f, 0.0f);
}

void CGameOidAITank::GetMainWeaponProjectileStartPosition(Qorv::Vector3& out) const
{
    out = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    if (CWeapon* weapon = GetWeapon())
        weapon->GetProjectileStartPos(out);
}

void CGameOidAITank::GetSecondaryWeaponProjectileStartPosition(Qorv::Vector3& out) const
{
    out = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    if (mpSecondaryWeapon)
        mpSecondaryWeapon->GetProjectileStartPos(out);
}

float CGameOidAITank::GetSecondaryBaseProjectileSpeed() const
{
    // 1 and not 0 stands for no gun, so a caller dividing a distance by the speed gets a finite
    // time.
    return mpSecondaryWeapon ? mpSecondaryWeapon->GetBaseProjectileSpeed() : 1.0f;
}

float CGameOidAITank::GetMaxSecondaryProjectileSpeed() const
{
    return mpSecondaryWeapon ? mpSecondaryWeapon->GetMaxProjectileSpeed() : 1.0f;
}

bool CGameOidAITank::IsSecondaryProjectileUsingGravity() const
{
    return mpSecondaryWeapon && mpSecondaryWeapon->IsProjectileUsingGravity();
}

// ---- per tick ----

void CGameOidAITank::_writePose()
{
    Qorv::TransformHierarchy* hierarchy = mpMesh ? mpMesh->GetActiveTransformHierarchy() : nullptr;
    if (!hierarchy)
        return;
    const auto transformAt = [hierarchy](int index) {
        return index >= 0 ? hierarchy->GetTransform(static_cast<unsigned int>(index)) : nullptr;
    };
    if (Qorv::Transform* turret = transformAt(miTurretIndex))
    {
        Qorv::Vector3 at = maRestTranslation[0];
        // Worked out from the rest height each time and not added to the current one, so repeated
        // calls do not make the turret climb.
        at.y = mfTurretBaseHeight + mfPopUpOffset;
        setLocal(*turret, aboutAxis(Qorv::Vector3(0.0f, 1.0f, 0.0f), mfTurretYaw), at);
    }
    if (Qorv::Transform* barrel = transformAt(miBarrelIndex))
        setLocal(*barrel, aboutAxis(Qorv::Vector3(-1.0f, 0.0f, 0.0f), mfBarrelPitch), maRestTranslation[1]);
    if (Qorv::Transform* secondary = transformAt(miSecondaryIndex))
    {
        // The secondary gun rides the hull, not the turret: its yaw is the turret's undone.
        const Qorv::Quat yaw = aboutAxis(Qorv::Vector3(0.0f, 1.0f, 0.0f), mfSecondaryYaw - mfTurretYaw);
        // A negative angle about +x is the same turn as the barrel's positive angle about -x, so
        // both pitches share one sign.
        const Qorv::Quat pitch = aboutAxis(Qorv::Vector3(1.0f, 0.0f, 0.0f), -mfSecondaryPitch);
        setLocal(*secondary, yaw * pitch, maRestTranslation[2]);
    }
    // Done once, after all three local matrices are in place.
    hierarchy->UpdateMatrices();
}

void CGameOidAITank::_blendSpin(float weight)
{
    // A mesh without the spin animation still fires; it just shows no spin.
    if (mpMesh && mpMesh->HasAnimOfName(kSpinAnim))
        mpMesh->RequestSubAnimBlend(kSpinAnim, weight, kSpinBlendSeconds);
}

// The pose goes first so that the second gun's update and the base step see this tick's bones.
void CGameOidAITank::PreCollideUpdate(float dt)
{
    _writePose();
    if (mpSecondaryWeapon)
        mpSecondaryWeapon->Update(dt, nullptr);
    if (mSpinIdleTimer.HasExpired())
        _blendSpin(0.0f);
    CGameOidAICarArmed::PreCollideUpdate(dt);
}

// The base step has by now taken the tank's position from its physics body, so the second gun
// follows the final place and does not trail a tick behind.
void CGameOidAITank::PostCollideUpdate(float dt)
{
    CGameOidAICarArmed::PostCollideUpdate(dt);
    if (mpSecondaryWeapon)
        mpSecondaryWeapon->UpdatePosition();
}

// Only the moving state is taken over, because the turrets have to be adjusted there;
// _onLeaveState makes the matching split.
void CGameOidAITank::_manageState(float dt)
{
    if (miState == kStateMoving)
        OnMoving(dt);
    else
        CGameOidAICarArmed::_manageState(dt);
}

void CGameOidAITank::_onLeaveState()
{
    if (miState == kStateMoving)
        OnMovingLeave();
    else
        CGameOidAICarArmed::_onLeaveState();
}

// A fixed turret skips the driving but still aims.
void CGameOidAITank::OnMoving(float dt)
{
    if (!IsTurret())
        CGameOidAICar::OnMoving(dt);
    _adjustTurrets(dt);
}

// _adjustTurrets stops running once this state ends, so the turning sound has to be silenced here.
void CGameOidAITank::OnMovingLeave()
{
    CGameOidAICar::OnMovingLeave();
    if (mpTurretSound)
        mpTurretSound->Stop();
    mbTurning = false;
}

CGameOidProp::EMotionScheme CGameOidAITank::_getMotionSchemeForState(int state) const
{
    if (state == kStateMoving && IsTurret())
        return kMotionAtRest;
    return CGameOidAICarArmed::_getMotionSchemeForState(state);
}

// Needs a tank block, which _adjustTurrets has checked. With a speed of 2, ticks of 0.1 s and a
// distance of 0.5, the offset goes 0.2, 0.4, 0.5. The cap makes it land exactly on the distance,
// which AIDesireTankRangeAttack waits for.
void CGameOidAITank::_adjustTurretPopup(float dt)
{
    const float distance = mpTankBlock->mfTurretPopUpDistance;
    const float speed = mpTankBlock->mfTurretPopUpSpeed;
    if (mPopUpHoldTimer.IsRunning())
    {
        const bool wasUp = mfPopUpOffset >= distance;
        mfPopUpOffset = std::fmin(mfPopUpOffset + speed * dt, distance);
        if (!wasUp && mfPopUpOffset >= distance)
            Qorv::Log::Debug("Tanks", "%s pops up", GetName());
    }
    else
    {
        // The barrel is levelled while the turret goes down.
        mfMainTargetPitch = 0.0f;
        mfPopUpOffset = std::fmax(mfPopUpOffset - speed * dt, 0.0f);
    }
}

// Moves both guns one tick towards their targets, then applies the yaw limits and the sound. It
// does nothing while the tank leans too far, and a zero tick is refused because the turn speed is
// found by dividing by dt.
void CGameOidAITank::_adjustTurrets(float dt)
{
    const CParamBlockAITank* block = mpTankBlock;
    if (!block || !_isUpright(kLevelUpY) || !(dt > 0.0f))
        return;
    if (block->mfTurretPopUpDistance > 0.0f)
        _adjustTurretPopup(dt);
    const float heading = GetYaw();
    if (mMainAimHoldTimer.HasExpired())
    {
        // Taking the heading as the target gives a relative yaw of zero, so the turret faces
        // forward again.
        mfMainTargetYaw = heading;
        mfMainTargetPitch = 0.0f;
    }
    mbTurning = false;
    if (mbWeaponEnabled || (mbSecondaryWeaponEnabled && _attachSecondaryWeaponToMainTurret()))
    {
        // Wrapping picks the short way round: a target of 3.0 with a heading of -3.0 gives about
        // -0.28 and not 6.0.
        const float rel = AIWrapAngle(mfMainTargetYaw - heading);
        const float err = AIWrapAngle(rel - mfTurretYaw);
        const float maxSpeed = block->mfBarrelYawSpeed;
        const float accel = block->mfBarrelAcceleration * dt;
        // Speed builds up by the acceleration each tick. The clamp drops any speed in the wrong
        // direction to zero at once, so the turret does not coast away from its target.
        if (err > 0.0f)
            mfTurretYawSpeed = clampTo(mfTurretYawSpeed + accel, 0.0f, maxSpeed);
        else
            mfTurretYawSpeed = clampTo(mfTurretYawSpeed - accel, -maxSpeed, 0.0f);
        const float yaw = _getDampedAngle(rel, mfTurretYaw, std::fabs(mfTurretYawSpeed) * dt);
        // The speed is taken back from the turn actually made. A short last step therefore lowers
        // it, and the next tick speeds up from the true value.
        mfTurretYawSpeed = AIWrapAngle(yaw - mfTurretYaw) / dt;
        mfTurretYaw = yaw;
        mfBarrelPitch = _getDampedAngle(mfMainTargetPitch, mfBarrelPitch, block->mfBarrelPitchSpeed * dt);
        mbTurning = std::fabs(mfTurretYawSpeed) > kTurningSpeed;
    }
    if (mSecondaryAimHoldTimer.HasExpired())
    {
        mfSecondaryTargetYaw = heading;
        mfSecondaryTargetPitch = 0.0f;
    }
    if (mbSecondaryWeaponEnabled)
    {
        // The second gun turns at a constant speed, without the main turret's build-up.
        mfSecondaryYaw = _getDampedAngle(AIWrapAngle(mfSecondaryTargetYaw - heading), mfSecondaryYaw,
                                         block->mfSecondaryWeaponYawSpeed * dt);
        mfSecondaryPitch =
            _getDampedAngle(mfSecondaryTargetPitch, mfSecondaryPitch, block->mfSecondaryWeaponPitchSpeed * dt);
    }
    mfTurretYaw = limitYaw(mfTurretYaw, block->mfTurretMinYaw, block->mfTurretMaxYaw);
    mfSecondaryYaw = limitYaw(mfSecondaryYaw, block->mfSecondaryTurretMinYaw, block->mfSecondaryTurretMaxYaw);
    if (!mpTurretSound)
        return;
    if (mbTurning)
    {
        const float minPitch = block->mfTurretSoundMinPitch;
        // Pitch rises with turning speed: a minimum of 0.6 at half the top speed gives 0.8. A top
        // speed of zero counts as full share, which avoids dividing by it.
        const float share =
            block->mfBarrelYawSpeed > 0.0f ? std::fabs(mfTurretYawSpeed) / block->mfBarrelYawSpeed : 1.0f;
        const float lo = minPitch < 1.0f ? minPitch : 1.0f;
        mpTurretSound->Play();
        mpTurretSound->SetPitch(clampTo(minPitch + share * (1.0f - minPitch), lo, 1.0f));
    }
    else
        mpTurretSound->Stop();
}

// Slows the drive while the tank faces away from its course: 45 degrees off gives half speed, and
// 90 or more gives none, so it turns first and then sets off.
float CGameOidAITank::_getSpeedMultiplierForTurningInPlace(float yawError) const
{
    const CParamBlockAITank* block = mpTankBlock;
    if (!block || !block->mbCanTurnInPlace)
        return 1.0f;
    return clampTo(1.0f - std::fabs(yawError) / (Qorv::kPi * 0.5f), 0.0f, 1.0f);
}

// Keeps _useDynamicBody from handing a fixed turret to the simulation.
bool CGameOidAITank::_isMovingStateDynamic() const
{
    return !IsTurret();
}

// With fewer than two wheels the motion is shown by scrolling the treads: speed 3 with a tread
// rate of 1.5 runs the shader at twice its pace, and reversing makes the scale negative.
void CGameOidAITank::_updateWheels(float dt, float forwardSpeed)
{
    const CCarArchetype* archetype = GetCarArchetype();
    if (archetype && archetype->GetWheelCount() > 1)
    {
        CGameOidAICarArmed::_updateWheels(dt, forwardSpeed);
        return;
    }
    const float treads = mpTankBlock ? mpTankBlock->mfTankTreadMetersPerSecond : 0.0f;
    if (treads > 0.0f && mpMesh)
        mpMesh->SetShaderAnimTimeScale(forwardSpeed / treads);
}
