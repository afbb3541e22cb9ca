// The boss mech's ranged attacks: EMP slam, rock throw and eye beam.
#include <cmath>

#include "engine/collision/PhysicsManager.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/actors/CGameOidAvatar.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/ai/AIAiming.h"
#include "game/ai/BestSpeedAndAngle.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/bosses/CGameOidAIMech.h"
#include "game/bosses/CParamBlockAIMech.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/StunZoneManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/weapons/projectiles/CSimpleProjectile.h"

namespace {

// Half the range of the 32-bit millisecond clock, about 24.8 days. OnEyeBeamEnter sets its timer's
// start this far back so that the first shot waits for no cooldown.
constexpr uint32_t kRangedLongAgo = 0x80000000u;
// The same value, in the same AddStunZone argument, as kBlowZoneKinds has for the melee blows.
constexpr int kRangedRockZoneFlags = 30;
constexpr float kRangedRockThrowRange = 100000.0f;
constexpr float kRangedRockSuccessWindow = 3.0f;
// The head follows its target with a lag of a tenth of a second.
constexpr float kRangedTurretLag = 0.1f;
// Serves as the second argument when sounds are teleported, and as the zero offset when the eye
// beam has no parameter block.
const Qorv::Vector3 kRangedStill(0.0f, 0.0f, 0.0f);

// Takes the pointer by reference so the caller's field becomes null along with the effect. A
// second call on the same field therefore does nothing.
void rangedKillEffect(CEffect*& effect)
{
    if (effect)
        CVisual::DestroyObject(effect);
    effect = nullptr;
}

// Shows nothing when the reference yields no effect archetype.
void rangedEffectAt(void* reference, const Qorv::Vector3& at)
{
    if (auto* archetype = ObjectReferenceAs<CEffectArchetype>(reference))
        CSimpleProjectile::DoEffects(archetype, nullptr, at);
}

// A projectile of the archetype reference, managed and not yet started; null
// when the archetype is missing or makes no projectile.
CSimpleProjectile* rangedMakeProjectile(void* reference)
{
    auto* archetype = ObjectReferenceAs<CObjectArchetype>(reference);
    CGameObject* made = archetype ? archetype->MakeObject() : nullptr;
    if (!made)
        return nullptr;
    // An archetype may build some other class of object. Nobody else holds that object yet, so it
    // has to be destroyed here rather than dropped.
    auto* projectile = static_cast<CSimpleProjectile*>(made->GetAs(&CSimpleProjectile::s_ClassInfo));
    if (!projectile)
        CGameObject::DestroyObject(made);
    return projectile;
}

// The projectile is set up fully before it is enabled, so it never runs without its direction,
// range and speed. The caller must pass a non-null projectile, and gives up ownership of it here.
void rangedLaunch(CSimpleProjectile* projectile, const Qorv::Vector3& muzzle, const Qorv::Vector3& direction,
                  float range, float speed, const CGameOid* firer, void* fx)
{
    projectile->Initialize(muzzle, direction, range, speed, firer,
                           ObjectReferenceAs<CParamBlockSimpleProjectileFX>(fx));
    // Owned by the framework until the level goes, in case the frame never ends.
    CGameObject::ManageObject(projectile);
    projectile->Enable();
}

// No square root is taken: points 3 apart in x and 4 apart in z give 25, not 5.
float rangedDistanceSquared(const Qorv::Vector3& a, const Qorv::Vector3& b)
{
    const Qorv::Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

} // namespace

// ---- shared pieces ----

bool CGameOidAIMech::_onRangedAnimEvent(char* eventId)
{
    // Matches ids by pointer, as the melee handler does. The four handlers check the current state
    // themselves, so an event that arrives after its attack has ended does nothing, yet is still
    // claimed with true.
    if (!eventId)
        return false;
    if (eventId == smaeId_EMP_START)
        _onEMPSlamStart();
    else if (eventId == smaeId_EMP_TRIGGER)
        _onEMPSlamTrigger();
    else if (eventId == smaeId_THROW_DIG)
        _onThrowDig();
    else if (eventId == smaeId_THROW_RELEASE)
        _onThrowRelease();
    else
        return false;
    return true;
}

// Gives the translation part of the bone's matrix, or the mech's own position when there is no
// figure.
void CGameOidAIMech::_bonePosition(int slot, Qorv::Vector3& out) const
{
    const CAnimObject* figure = GetAnimOb();
    if (!figure)
    {
        out = mPosition;
        return;
    }
    Qorv::Matrix4 bone;
    figure->GetBoneMatrix(maiBones[slot], bone);
    out = Qorv::Vector3(bone.m[12], bone.m[13], bone.m[14]);
}

// Works out a direction and a launch speed from the muzzle. Speed and pitch come from the arc
// needed to reach the target, yaw from leading its movement, and the per-mode inaccuracy is then
// applied to both angles.
void CGameOidAIMech::_getAim(const SMechProjectileParams& params, const Qorv::Vector3& muzzle,
                             Qorv::Vector3& outDirection, float& outSpeed)
{
    CGameOid* target = GetAttackTarget();
    if (!target)
    {
        // With no target the shot goes level along the wanted facing at full speed, without
        // spread. A rock whose target vanished mid-throw thus flies where the mech was last told
        // to face.
        outSpeed = params.mfMaxSpeed;
        Qorv::muFromSphericalToVec(outDirection, mfTargetFacingYaw, 0.0f, 1.0f);
        return;
    }
    Qorv::Vector3 aimPoint;
    target->GetTargetPoint(aimPoint, static_cast<ETargetPointType>(0));
    const float dx = aimPoint.x - muzzle.x;
    const float dz = aimPoint.z - muzzle.z;
    // Distance is measured on the ground plane only, 3 by 4 giving 5; the height difference goes
    // to the solver as a value of its own.
    const float distance = std::sqrt(dx * dx + dz * dz);
    float speed = 0.0f;
    float pitch = 0.0f;
    GetBestSpeedAndAngle(speed, pitch, distance, aimPoint.y - muzzle.y, params.mfMinPitch, params.mfMaxPitch,
                         params.mfMinSpeed, params.mfMaxSpeed, -PhysicsManager::GetGravity());
    Qorv::Vector3 at;
    Qorv::Vector3 velocity;
    target->GetProvidedPos(at);
    target->GetVelocity(velocity);
    float yaw = 0.0f;
    float leadPitch = 0.0f;
    float leadDistance = 0.0f;
    // This needs the speed found above, because the lead depends on how long the shot is in
    // flight. Only the yaw is used afterwards: leadPitch and leadDistance are dropped, and the
    // pitch stays the one solved for the arc.
    GetLeadYawAndPitch(at, velocity, muzzle, distance * distance, GetLeadFactor(), speed, yaw, leadPitch,
                       leadDistance);
    const int kind = GetAttackedAvatarMode();
    // Modes outside 0 to 2 fall back to 0, so the inaccuracy arrays are never read past those
    // three entries.
    const int mode = kind >= 0 && kind < 3 ? kind : 0;
    const CParamBlockAI_Base* ai = GetAIParameterBlock();
    const float spreadYaw = ai ? ai->mafAimInaccuracyHorizontal[mode] : 0.0f;
    const float spreadPitch = ai ? ai->mafAimInaccuracyVertical[mode] : 0.0f;
    _getAimDirectionFromAngles(outDirection, yaw, pitch, spreadYaw, spreadPitch);
    outSpeed = speed;
}

// ---- EMP slam (37) ----

void CGameOidAIMech::_killEMPHandEffects()
{
    // Clears both hands together, in keeping with the rule that both glow or neither does.
    rangedKillEffect(mapEMPHandEffects[0]);
    rangedKillEffect(mapEMPHandEffects[1]);
}

// Phase 1 is the charge and phase 3 the slam; OnEMPSlam moves between them. The sound is only
// moved to the chest here, and starts with the smaeId_EMP_START event.
void CGameOidAIMech::OnEMPSlamEnter()
{
    mfTargetSpeed = 0.0f;
    SetAnimation("emp_slam_charge", false, kStateBlend);
    if (mpEMPChargeSound)
    {
        Qorv::Vector3 chest;
        _bonePosition(kBoneChest, chest);
        mpEMPChargeSound->Teleport(chest, kRangedStill);
    }
    miEMPPhase = 1;
}

// Answers the charge animation's event by starting the sound and lighting the hands. Without a
// charge effect in the parameters the sound still plays.
void CGameOidAIMech::_onEMPSlamStart()
{
    if (miState != kStateEMPSlam)
        return;
    if (mpEMPChargeSound)
        mpEMPChargeSound->Play();
    if (!mpMechParams || !mpMechParams->mpEMPSlamParticleCharge)
        return;
    // A repeated start event would otherwise overwrite the two pointers and leave the old effects
    // with no one to end them.
    _killEMPHandEffects();
    CEffect* a = _makeEffect(mpMechParams->mpEMPSlamParticleCharge);
    CEffect* b = _makeEffect(mpMechParams->mpEMPSlamParticleCharge);
    // Both hands glow or neither.
    if (!a || !b)
    {
        rangedKillEffect(a);
        rangedKillEffect(b);
        return;
    }
    mapEMPHandEffects[0] = a;
    mapEMPHandEffects[1] = b;
    Qorv::Vector3 at;
    _bonePosition(kBoneHandA, at);
    // Each effect is moved to its hand before being enabled, so it does not appear elsewhere
    // first.
    a->SetPos(at);
    _bonePosition(kBoneHandB, at);
    b->SetPos(at);
    a->Enable();
    b->Enable();
}

// Keeps the glow on the hands for as long as both effects exist, then advances the phase when the
// current animation is done.
void CGameOidAIMech::OnEMPSlam(float)
{
    if (mapEMPHandEffects[0] && mapEMPHandEffects[1])
    {
        Qorv::Vector3 at;
        _bonePosition(kBoneHandA, at);
        mapEMPHandEffects[0]->SetPos(at);
        _bonePosition(kBoneHandB, at);
        mapEMPHandEffects[1]->SetPos(at);
    }
    if (!GetAnimIsDone())
        return;
    // The first finished animation is the charge, so the slam starts without a blend and the
    // action begins to count. The next one to finish is the slam itself, which ends the state.
    if (miEMPPhase == 1)
    {
        SetAnimation("emp_slam", false, 0.0f);
        if (CAnimObject* figure = GetAnimOb())
            figure->ForcePose();
        miEMPPhase = 3;
        _setMechFlag(kMechFlagActionCounts, true);
    }
    else if (miEMPPhase == 3)
        ChangeState(kStateIdle);
}

// The blast itself, fired by the animation event. It ends the charge's sound and glow even when
// there is no parameter block, then shows the explosion midway between the hands and disables
// whichever of the player's bodies it reaches.
void CGameOidAIMech::_onEMPSlamTrigger()
{
    if (miState != kStateEMPSlam)
        return;
    if (mpEMPChargeSound)
        mpEMPChargeSound->Stop();
    _killEMPHandEffects();
    const CParamBlockAIMech* p = mpMechParams;
    if (!p)
        return;
    if (p->mpEMPSlamParticleExplode)
    {
        Qorv::Vector3 a;
        Qorv::Vector3 b;
        _bonePosition(kBoneHandA, a);
        _bonePosition(kBoneHandB, b);
        rangedEffectAt(p->mpEMPSlamParticleExplode, (a + b) * 0.5f);
    }
    // Here mech means the player's Gorbo, not the boss. Either it or the player's avatar may be
    // missing, so both are checked before use.
    CGameOidGorbo* mech = CSharedAvatarManager::Instance()->GetGorbo();
    CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    CGameOidLocalAvatar* alien = player ? player->GetZethAvatar() : nullptr;
    const bool piloted = mech && mech->IsActive();
    bool hit = false;
    Qorv::Vector3 at;
    // An unpiloted Gorbo can be hit as well, and that counts as a success too.
    if (mech)
    {
        mech->GetProvidedPos(at);
        if (rangedDistanceSquared(mPosition, at) < p->mfEMPSlamBlastRadius)
        {
            mech->SetEMPEffect(p->mfEMPSlamDisableTimeGorbo);
            // The pilot sits inside: it goes down with its mech.
            if (piloted && alien)
                alien->SetEMPEffect(p->mfEMPSlamDisableTimeZeth);
            hit = true;
        }
    }
    // The alien is measured by its own position only when it is not piloting. This keeps a pilot
    // from being struck a second time after going down with Gorbo above.
    if (!piloted && alien)
    {
        alien->GetProvidedPos(at);
        if (rangedDistanceSquared(mPosition, at) < p->mfEMPSlamBlastRadius)
        {
            alien->SetEMPEffect(p->mfEMPSlamDisableTimeZeth);
            hit = true;
        }
    }
    // However many bodies were hit, success is sent once. The flag is kept for OnEMPSlamLeave,
    // which passes it to the script.
    if (hit)
    {
        _sendSuccessfulAction(kMechActionEMPSlam);
        _setMechFlag(kMechFlagActionSucceeded, true);
    }
}

// Clears up after a slam cut short before its trigger event as well as a finished one. The success
// flag is read for the script call first and cleared after, so it cannot carry over to the next
// slam.
void CGameOidAIMech::OnEMPSlamLeave()
{
    _killEMPHandEffects();
    if (mpEMPChargeSound)
        mpEMPChargeSound->Stop();
    miEMPPhase = 0;
    _callLuaActionComplete(kMechActionEMPSlam, (muMechFlags & kMechFlagActionSucceeded) != 0);
    _setMechFlag(kMechFlagActionSucceeded, false);
}

// ---- rock throw (38) ----

void CGameOidAIMech::_attachHeldRock()
{
    // The held rock is a separate object from the projectile, so it has to be carried by hand:
    // each call copies the bone's position and rotation onto it.
    const CAnimObject* figure = GetAnimOb();
    if (!mpHeldRock || !figure)
        return;
    Qorv::Matrix4 bone;
    figure->GetBoneMatrix(maiBones[kBoneHandA], bone);
    Qorv::Quat rotation;
    Qorv::QuatFromMatrix(rotation, bone);
    mpHeldRock->SetPosRot(Qorv::Vector3(bone.m[12], bone.m[13], bone.m[14]), rotation);
}

void CGameOidAIMech::_faceAttackTarget()
{
    // A target gone mid-throw leaves the facing where it was.
    CGameOid* target = GetAttackTarget();
    if (!target)
        return;
    Qorv::Vector3 at;
    target->GetProvidedPos(at);
    // Only the wanted facing is set. _getAim falls back on this same value when the target is gone
    // by the time of the release.
    mfTargetFacingYaw = GetYawToTarget(at, this);
}

// Phase 1 is the dig, phase 2 the throw. Without a held rock the attack still runs, only with an
// empty hand.
void CGameOidAIMech::OnRockThrowEnter()
{
    mfTargetSpeed = 0.0f;
    SetAnimation("rock_dig", false, kStateBlend);
    miRockThrowPhase = 1;
    if (!mpHeldRock)
        return;
    Qorv::Quat rotation;
    GetProvidedRot(rotation);
    mpHeldRock->Enable();
    mpHeldRock->SetPosRot(mPosition, rotation);
    // The rock plays its grab animation from the first frame, placed at the mech's own position;
    // it is not attached to the hand until the throw begins.
    mpHeldRock->RequestAnim("grab", 0.0f);
    mpHeldRock->SetAnimTimePercentage("grab", 0.0f);
    mpHeldRock->ForcePose();
}

// Digging strikes by itself: debris and a stun zone appear at the hand, and either may be missing
// from the parameters without affecting the other.
void CGameOidAIMech::_onThrowDig()
{
    if (miState != kStateRockThrow || !mpMechParams)
        return;
    Qorv::Vector3 at;
    _bonePosition(kBoneHandA, at);
    rangedEffectAt(mpMechParams->mpRockThrowDigParticle, at);
    if (auto* block = ObjectReferenceAs<CParamBlockStunAndDamage>(mpMechParams->mpRockDiggingStunAndDamage))
        StunZoneManager::AddStunZone(at, at, kRangedRockZoneFlags, this, true, block, kInflictorNone, nullptr);
}

// The mech turns to its target once as the dig ends, and then on every tick of the throw.
void CGameOidAIMech::OnRockThrow(float)
{
    if (miRockThrowPhase == 1)
    {
        if (!GetAnimIsDone())
            return;
        _faceAttackTarget();
        SetAnimation("rock_throw", false, kStateBlend);
        miRockThrowPhase = 2;
        if (mpHeldRock)
        {
            // The rock leaves its grab pose and is put in the hand in the same tick that the throw
            // starts, so it is not left at the dig position for a frame.
            mpHeldRock->RequestAnim("idle", 0.0f);
            mpHeldRock->ForcePose();
            _attachHeldRock();
        }
        return;
    }
    _faceAttackTarget();
    // _onThrowRelease disables the held rock, so this test also ends the carrying once the
    // projectile has taken over.
    if (mpHeldRock && mpHeldRock->IsEnabled())
        _attachHeldRock();
    if (GetAnimIsDone())
        ChangeState(kStateIdle);
}

// Swaps the carried rock for a real projectile launched from the same hand.
void CGameOidAIMech::_onThrowRelease()
{
    if (miState != kStateRockThrow)
        return;
    const CParamBlockAIMech* p = mpMechParams;
    if (CSimpleProjectile* rock = p ? rangedMakeProjectile(p->mRockProjectile.mpProjectile) : nullptr)
    {
        Qorv::Vector3 muzzle;
        _bonePosition(kBoneHandA, muzzle);
        Qorv::Vector3 direction;
        float speed = 0.0f;
        _getAim(p->mRockProjectile, muzzle, direction, speed);
        rangedLaunch(rock, muzzle, direction, kRangedRockThrowRange, speed, this, p->mRockProjectile.mpProjectileFX);
    }
    // This happens even if no projectile could be made: the hand is emptied and the throw counts
    // all the same.
    if (mpHeldRock)
        mpHeldRock->Disable();
    _setMechFlag(kMechFlagActionCounts, true);
    // The rock is still in the air at this point, so success is left pending for the length of the
    // window instead of being decided now.
    _setPendingSuccess(kMechActionRockThrow, kRangedRockSuccessWindow);
}

void CGameOidAIMech::OnRockThrowLeave()
{
    // A rock still enabled here means that the release event never came. It is hidden, and the
    // parameters may give an effect to show it breaking in the hand.
    if (mpHeldRock && mpHeldRock->IsEnabled())
    {
        mpHeldRock->Disable();
        if (mpMechParams && mpMechParams->mpRockDestroyedPremature)
        {
            Qorv::Vector3 at;
            _bonePosition(kBoneHandA, at);
            rangedEffectAt(mpMechParams->mpRockDestroyedPremature, at);
        }
    }
    miRockThrowPhase = 0;
    // The target belongs to this throw alone and is dropped, so a later attack does not inherit
    // it.
    muAttackTargetHandle = 0;
    _callLuaActionComplete(kMechActionRockThrow, false);
}

// ---- eye beam (44) ----

void CGameOidAIMech::_eyeBeamMuzzle(Qorv::Vector3& out) const
{
    // The offset is given in the eye bone's own space, so it is turned by the bone's rotation
    // before being added to the bone's position. Without a figure it is added to the mech's
    // position unturned.
    const CAnimObject* figure = GetAnimOb();
    const Qorv::Vector3 offset = mpMechParams ? mpMechParams->mEyeBeamEffectOffset : kRangedStill;
    if (!figure)
    {
        out = mPosition + offset;
        return;
    }
    Qorv::Matrix4 bone;
    figure->GetBoneMatrix(maiBones[kBoneEye], bone);
    Qorv::Quat rotation;
    Qorv::QuatFromMatrix(rotation, bone);
    Qorv::Vector3 turned;
    Qorv::QuatTransformVector(turned, offset, rotation);
    out = Qorv::Vector3(bone.m[12], bone.m[13], bone.m[14]) + turned;
}

// The turret animation is a full turn laid out over its length, so the angle picks a point in it:
// half a turn, pi, is 0.5.
void CGameOidAIMech::_setTurretAnim()
{
    if (CAnimObject* figure = GetAnimOb())
        figure->SetAnimTimePercentage("eyebeam_turret", mfTurretAngle / Qorv::kTwoPi);
}

// The phases do not run in number order: 1 enters, 4 tracks, 2 charges, 3 fires and returns to 4,
// and 5 turns the head home before the state ends.
void CGameOidAIMech::OnEyeBeamEnter()
{
    miEyeBeamPhase = 1;
    mfTargetSpeed = 0.0f;
    mfTurretAngle = 0.0f;
    muActionTimerStart = CGameTimer::GetMilliseconds() - kRangedLongAgo;
    muActionTimerLength = 0;
    SetAnimation("eyebeam_enter_turret", false, kStateBlend);
}

// Eases the turret angle towards the target. The angle is measured from the body's facing, and
// grows as the yaw to the target falls.
void CGameOidAIMech::_eyeBeamTrackTarget(float dt)
{
    CGameOid* target = GetAttackTarget();
    if (!target)
        return;
    Qorv::Vector3 at;
    target->GetProvidedPos(at);
    float want = mfFacingYaw - GetYawToTarget(at, this);
    if (want < 0.0f)
        want += Qorv::kTwoPi;
    // The share of the gap closed this tick: a dt of 0.02 closes a fifth of it. The cap at 1 lets
    // a long tick land on the target without overshooting.
    const float k = dt / kRangedTurretLag < 1.0f ? dt / kRangedTurretLag : 1.0f;
    // One of the two angles is raised by a full turn when they lie more than half a turn apart, so
    // the blend takes the short way round. From 6.0 to a wanted 0.2, the goal becomes about 6.48;
    // with k at 0.2 the angle moves to about 6.10 instead of swinging back through pi.
    if (mfTurretAngle - want > Qorv::kPi)
        want += Qorv::kTwoPi;
    else if (want - mfTurretAngle > Qorv::kPi)
        mfTurretAngle += Qorv::kTwoPi;
    mfTurretAngle = mfTurretAngle * (1.0f - k) + want * k;
    // The blend may have passed either end, so the angle is brought back within one turn, as
    // _setTurretAnim needs a fraction between 0 and 1.
    if (mfTurretAngle < 0.0f)
        mfTurretAngle += Qorv::kTwoPi;
    else if (mfTurretAngle > Qorv::kTwoPi)
        mfTurretAngle -= Qorv::kTwoPi;
    _setTurretAnim();
}

// Begins one shot: it resets the firing animation, puts a glow and a sound at the muzzle, and
// starts the timer that phase 2 waits on.
void CGameOidAIMech::_eyeBeamStartCharge()
{
    CAnimObject* figure = GetAnimOb();
    if (figure)
        figure->RequestSubAnimBlend("eyebeam_fire", 0.0f, 0.0f);
    Qorv::Vector3 muzzle;
    _eyeBeamMuzzle(muzzle);
    const CParamBlockAIMech* p = mpMechParams;
    // Any earlier glow is destroyed before the pointer is assigned again, or it would be lost
    // while still showing.
    rangedKillEffect(mpEyeChargeEffect);
    if (p && p->mpEyeBeamChargeEffect)
        if ((mpEyeChargeEffect = _makeEffect(p->mpEyeBeamChargeEffect)) != nullptr)
        {
            mpEyeChargeEffect->SetPos(muzzle);
            mpEyeChargeEffect->Enable();
        }
    if (mpEyeChargeSound)
    {
        mpEyeChargeSound->Teleport(muzzle, kRangedStill);
        mpEyeChargeSound->Play();
        // The starting point of the rise that phase 2 carries on, tick by tick, towards
        // mfEyeBeamChargeMaxPitch.
        mpEyeChargeSound->SetPitch(p ? p->mfEyeBeamChargeStartPitch : 1.0f);
    }
    _startActionTimer(p ? static_cast<uint32_t>(1000.0f * p->mfEyeBeamChargeTime) : 0u);
}

// Ends the charge and launches the shot. The muzzle is read afresh because the head has kept
// turning during the charge.
void CGameOidAIMech::_eyeBeamFire()
{
    rangedKillEffect(mpEyeChargeEffect);
    if (mpEyeChargeSound)
        mpEyeChargeSound->Stop();
    if (CAnimObject* figure = GetAnimOb())
        figure->RequestSubAnimBlend("eyebeam_fire", 1.0f, kStateBlend);
    const CParamBlockAIMech* p = mpMechParams;
    Qorv::Vector3 muzzle;
    _eyeBeamMuzzle(muzzle);
    if (CSimpleProjectile* shot = p ? rangedMakeProjectile(p->mEyeBeamProjectile.mpProjectile) : nullptr)
    {
        Qorv::Vector3 direction;
        float speed = 0.0f;
        _getAim(p->mEyeBeamProjectile, muzzle, direction, speed);
        rangedLaunch(shot, muzzle, direction, p->mfEyeBeamProjectileRange, speed, this,
                     p->mEyeBeamProjectile.mpProjectileFX);
    }
    // The sound, the counting flag and the script call do not depend on a projectile having been
    // made.
    if (auto* sound = p ? ObjectReferenceAs<CSoundArchetype>(p->mpEyeBeamFireSound) : nullptr)
        SoundManager::PlayFireAndForget(sound, muzzle, 1.0f);
    _setMechFlag(kMechFlagActionCounts, true);
    CScriptCallSeam::Call("GBL_EyeBeamShot", nullptr, 0);
}

// Drops a target that is no longer valid, then runs one step of the current phase. A single action
// timer serves charge, fire and cooldown in turn, and is restarted at each change between them.
void CGameOidAIMech::OnEyeBeam(float dt)
{
    if (CGameOid* target = GetAttackTarget())
    {
        const uint32_t tag = target->GetGameOidType();
        // Zeth and Gorbo stay targets for as long as they are active, whatever their health;
        // anything else is dropped when its health reaches zero.
        if (tag == kTagZeth || tag == kTagGorbo)
        {
            auto* avatar = static_cast<CGameOidAvatar*>(target->GetAs(&CGameOidAvatar::s_ClassInfo));
            if (!avatar || !avatar->IsActive())
                muAttackTargetHandle = 0;
        }
        else if (target->GetHealth() <= 0.0f)
            muAttackTargetHandle = 0;
    }
    const CParamBlockAIMech* p = mpMechParams;
    CAnimObject* figure = GetAnimOb();
    switch (miEyeBeamPhase)
    {
        case 1:
            if (!GetAnimIsDone())
                break;
            miEyeBeamPhase = 4;
            SetAnimation("eyebeam_turret", false, kStateBlend);
            if (figure)
            {
                // Paused, the animation serves as a set of poses: _setTurretAnim chooses the one
                // that matches the angle.
                figure->SetAnimPause("eyebeam_turret", 1);
                figure->SetAnimTimePercentage("eyebeam_turret", 0.0f);
            }
            break;
        case 4:
            // A lost target and the stop flag are looked at only here, so a charge already begun
            // still fires, and its fire time runs out, before the head turns home.
            if (!GetAttackTarget() || (muMechFlags & kMechFlagStopEyeBeam))
            {
                miEyeBeamPhase = 5;
                break;
            }
            _eyeBeamTrackTarget(dt);
            // Both are needed: the cooldown must be over and the head must have caught up with its
            // target. Until then the head keeps tracking.
            if (_actionTimerRanOut() && _eyeBeamIsFacingTarget())
            {
                _eyeBeamStartCharge();
                miEyeBeamPhase = 2;
            }
            break;
        case 2:
        {
            _eyeBeamTrackTarget(dt);
            if (mpEyeChargeEffect)
            {
                Qorv::Vector3 muzzle;
                _eyeBeamMuzzle(muzzle);
                mpEyeChargeEffect->SetPos(muzzle);
            }
            const float top = p ? p->mfEyeBeamChargeMaxPitch : 1.0f;
            if (mpEyeChargeSound && mpEyeChargeSound->GetPitch() < top)
            {
                // A charge of no time is at its top at once.
                const float time = p ? p->mfEyeBeamChargeTime : 0.0f;
                float pitch = top;
                // time is above zero only when p exists, so p can be read here without a check.
                // Going from 1.0 to 2.0 over 2 seconds, a dt of 0.5 adds 0.25.
                if (time > 0.0f)
                    pitch = mpEyeChargeSound->GetPitch() + dt * (top - p->mfEyeBeamChargeStartPitch) / time;
                mpEyeChargeSound->SetPitch(pitch < top ? pitch : top);
            }
            if (_actionTimerRanOut())
            {
                // The fire timer starts after the shot, replacing the charge timer that has just
                // run out.
                miEyeBeamPhase = 3;
                _eyeBeamFire();
                _startActionTimer(p ? static_cast<uint32_t>(1000.0f * p->mfEyeBeamFireTime) : 0u);
            }
            break;
        }
        case 3:
            if (!_actionTimerRanOut())
                break;
            miEyeBeamPhase = 4;
            // Tracking resumes at once while the cooldown runs, so the head can already be on
            // target when the next charge is allowed.
            _startActionTimer(p ? static_cast<uint32_t>(1000.0f * p->mfEyeBeamCooldown) : 0u);
            if (figure)
                figure->RequestSubAnimBlend("eyebeam_fire", 0.0f, kStateBlend);
            break;
        case 5:
        {
            // Back the short way at half a turn a second.
            bool home = false;
            // Above pi the angle climbs to a full turn, otherwise it falls to zero; both are the
            // same forward pose. From three quarters of a turn that takes half a second, and from
            // exactly pi a whole one.
            if (mfTurretAngle > Qorv::kPi)
            {
                mfTurretAngle += Qorv::kPi * dt;
                if (mfTurretAngle >= Qorv::kTwoPi)
                {
                    // Clamped so that the last step does not carry the head past straight ahead.
                    mfTurretAngle = Qorv::kTwoPi;
                    home = true;
                }
            }
            else
            {
                mfTurretAngle -= Qorv::kPi * dt;
                if (mfTurretAngle <= 0.0f)
                {
                    mfTurretAngle = 0.0f;
                    home = true;
                }
            }
            // The final pose is set before the state changes, so the head is already home when
            // idle begins.
            _setTurretAnim();
            if (home)
                ChangeState(kStateIdle);
            break;
        }
        default:
            break;
    }
}

// Must clean up from whichever phase the beam was in, so the glow, the sound and the firing
// animation are all ended here, even if _eyeBeamFire has already done part of it.
void CGameOidAIMech::OnEyeBeamLeave()
{
    miEyeBeamPhase = 0;
    muAttackTargetHandle = 0;
    rangedKillEffect(mpEyeChargeEffect);
    if (mpEyeChargeSound)
        mpEyeChargeSound->Stop();
    if (CAnimObject* figure = GetAnimOb())
        figure->RequestSubAnimBlend("eyebeam_fire", 0.0f, 0.0f);
    // A stop requested for this beam must not end the next one as soon as it starts tracking.
    _setMechFlag(kMechFlagStopEyeBeam, false);
    _callLuaActionComplete(kMechActionEyeBeam, false);
}
