// The mech's special attacks: the belch (a spew that burns what stands in
// its zone, lays a fan of marks before the mech and leaves a lingering
// zone), the heat beam from its eyes aimed with the pointer within rate and
// angle limits, and the wind breaker's gas around it.
#include "game/vehicles/CGameOidGorbo.h"

#include <algorithm>
#include <cmath>

#include "engine/collision/CollisionShapes.h"
#include "engine/collision/ISect.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/anim/AnimTree.h"
#include "engine/gfx/render/Transform.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "engine/input/Controller.h"
#include "engine/input/PointerDevice.h"
#include "framework/anim/CAnimObject.h"
#include "framework/camera/CView.h"
#include "framework/effect/CDecalSpawner.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/media/CCutscene.h"
#include "framework/motion/CForceAttachBoneController.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "game/actors/CRidableVehicle.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/StunZoneManager.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CVibration.h"
#include "game/state/ProtoControls.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "game/vehicles/mech/CWeaponHeatBeamEyes.h"

namespace {

// The mask of the zone a belch leaves behind and of the wind breaker's gas.
constexpr int kBelchLeftoverMask = 6;
constexpr int kWindMask = 30;
// The fan starts this high above the walker's centre, this far ahead, and aims this far below.
constexpr float kBelchOriginRise = 3.0f;
constexpr float kBelchOriginAhead = 1.5f;
constexpr float kBelchTargetDrop = 4.0f;
// What the view ray to the pointer stops at.
constexpr uint32_t kBeamViewLayer = 14;

// Caps the level at 1, so it can be used as an index into the plain and upgraded entries of the
// parameter block: level 3 reads as 1. Without an inventory manager the plain entry is used.
unsigned belchUpgrade(CInventoryManager::EUpgradeable upgradeable)
{
    if (!CInventoryManager::IsInited())
        return 0;
    return std::min<unsigned>(CInventoryManager::Instance()->GetUpgradeLevel(upgradeable, 0), 1u);
}

Qorv::Vector3 belchRotateY(const Qorv::Vector3& v, float angle)
{
    Qorv::Vector3 out;
    Qorv::VectorRotateY(out, v, angle);
    return out;
}

// Gives null when there is no player, no controller or no pointer on it, so callers need a single
// test.
Qorv::Controls::PointerDevice* belchPointer(const CLocalPlayer* player)
{
    Qorv::Controls::Controller* pad = player ? ProtoControls::GetController(player->GetLocalPlayerIndex()) : nullptr;
    return pad ? pad->Pointer() : nullptr;
}

// Adds a zone owned by the mech, turned to the given yaw and credited to its player. The zone's
// centre and the place of its effect are separate, since the wind breaker shows its gas at an
// offset. If the reference does not resolve to a stun and damage block, nothing is added.
void belchStunZone(const Qorv::Vector3& centre, const Qorv::Vector3& effectAt, int mask, void* reference,
                   CGameOidGorbo* mech, float yaw)
{
    auto* block = ObjectReferenceAs<CParamBlockStunAndDamage>(reference);
    if (!block)
        return;
    Qorv::Quat rot;
    Qorv::muBuildQuatFromYaw(rot, yaw);
    StunZoneManager::AddStunZone(centre, effectAt, mask, mech, true, block,
                                 static_cast<EInflictorType>(mech->GetPlayerId()), &rot);
}

} // namespace

// ---- requests ----

bool CGameOidGorbo::_doBelchAction()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_doBelchAction");
    mFlags.mbSpecialAttackStop = mFlags.mbBelchRequested = true;
    // With the busy flag down UpdateAnims picks no attack clip, so the belch clip waits until the
    // flag is raised again.
    mFlags.mbAttackBusy = false;
    if (mpParams)
        _vibrationPlaySequence(ObjectReferenceAs<CVibrationSequence>(mpParams->mpSpewVibSeq));
    return true;
}

bool CGameOidGorbo::_doWindBreakerAction()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_doWindBreakerAction");
    mFlags.mbSpecialAttackStop = mFlags.mbWindBreakerRequested = true;
    mFlags.mbAttackBusy = false;
    if (mpParams)
        _vibrationPlaySequence(ObjectReferenceAs<CVibrationSequence>(mpParams->mpWindbreakerVibSeq));
    return true;
}

bool CGameOidGorbo::_doHeatBeamAction()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_doHeatBeamAction");
    // A second request during a running beam counts as accepted but does nothing, so the
    // continuous rumble is not begun twice.
    if (mFlags.mbHeatBeamActive)
        return true;
    mFlags.mbHeatBeamActive = true;
    _enablePointer();
    // The beam has no timed clip, so the timer gets a zero duration and time left over from an
    // earlier attack is not carried into this one.
    mAttackAnimTimer.Start(0);
    const auto* rumble = mpParams ? ObjectReferenceAs<CVibrationSequence>(mpParams->mpHeatBeamContVibSeq) : nullptr;
    if (const CLocalPlayer* player = GetLocalPlayer(); player && rumble)
        ProtoControls::BeginContinuousVibration(player->GetLocalPlayerIndex(), *rumble);
    return true;
}

unsigned CGameOidGorbo::_belchLevel() const
{
    return belchUpgrade(CInventoryManager::kUpgradeableSpew);
}

// ---- the belch ----

void CGameOidGorbo::_triggerBelch()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_triggerBelch");
    mFlags.mbBelchLeftoverPending = mFlags.mbBelchDamaging = true;
    if (!mpParams)
        return;
    const CParamBlockGorbo& pb = *mpParams;
    const unsigned level = _belchLevel();
    void* effectReference = level >= 1 ? pb.mpBelchUpgradedEffectArchetype : pb.mpBelchEffectArchetype;
    if (auto* archetype = ObjectReferenceAs<CEffectArchetype>(effectReference))
        if (CVisual* visual = archetype->MakeVisual())
        {
            auto* effect = static_cast<CEffect*>(visual->GetAs(&CEffect::s_ClassInfo));
            if (!effect)
                CVisual::DestroyObject(visual);
            else
            {
                const Qorv::Vector3 zero(0.0f, 0.0f, 0.0f);
                // With an animated body the effect follows the head bone. Without one it is placed
                // once beside the mech's position and stays there.
                if (mpAnimOb)
                    (new CForceAttachBoneController(effect, mpAnimOb, pb.miBoneIdxHead, pb.mBelchEffectOffset, zero,
                                                    zero))
                        ->HandleAttachment();
                else
                    effect->SetControlPos(mPosition + pb.mBelchEffectOffset);
                effect->Enable();
                effect->SetFireAndForget(true);
            }
        }
    // The fan is worked out once, so the marks keep to the aim the mech had at this moment even if
    // it moves or turns while they are laid.
    _calculateBelchDecalRays(level);
    mfBelchDecalClock = 0.0f;
    const int count = pb.maBelchDecals[level].miDecalsPerAttack;
    float remaining = 0.0f;
    if (mpAnimOb)
    {
        const char* anim = level >= 1 ? "belch_upgraded" : "belch";
        // Just the part of the clip still to play is shared out among the marks. A 4 second clip
        // that is a quarter through leaves 3 seconds, and 6 marks then come 0.5 seconds apart.
        // Without a body the interval is 0 and a mark is laid on each update.
        remaining = mpAnimOb->GetAnimDuration(anim) * (1.0f - mpAnimOb->GetAnimTimePercentage(anim));
    }
    mfBelchDecalInterval = count > 0 ? remaining / static_cast<float>(count) : 0.0f;
    if (auto* sound = ObjectReferenceAs<CSoundArchetype>(pb.mpBelchSoundRef))
        SoundManager::PlayFireAndForget(sound, mPosition + Qorv::Vector3(0.0f, pb.mfTorsoHeight, 0.0f), 1.0f);
    _decreaseBattery(pb.mfBelchBatteryCost);
}

// Fills the target points for the marks, spread evenly about the heading with some random turn and
// shortening. The points are fixed in the world, and _spawnBelchDecal casts a ray to each from one
// shared origin.
void CGameOidGorbo::_calculateBelchDecalRays(unsigned level)
{
    // Both counters are cleared before the checks, so an early return leaves no marks of the
    // previous belch to be laid.
    muBelchNextDecal = 0;
    muBelchDecalCount = 0;
    if (!mpParams || level >= CParamBlockGorbo::kDecalLevels)
        return;
    const CParamBlockGorbo::SBelchDecals& fan = mpParams->maBelchDecals[level];
    // The fan is cut to the size of the target array, which keeps the loop below within its
    // bounds.
    const int n = std::min<int>(fan.miDecalsPerAttack, static_cast<int>(maBelchDecalTargets.size()));
    if (n <= 0 || !fan.mpSpawner)
        return;
    Qorv::Vector3 h;
    Qorv::muGetHeadingVecFromYaw(h, mfHeadingYaw);
    mBelchDecalOrigin = mPosition + Qorv::Vector3(0.0f, kBelchOriginRise + mpParams->mfTorsoHeight, 0.0f) +
                        h * kBelchOriginAhead;
    const float step = fan.mfStepAngle;
    // The first ray is turned back by half the spread, which centres the fan on the heading. With
    // 5 marks and a step of 0.2 it starts at -0.4, and the later steps end at +0.4.
    const Qorv::Vector3 start = belchRotateY(h * fan.mfRange, -static_cast<float>(n - 1) * 0.5f * step);
    const float jitter = step * fan.mfStepAngleVariance;
    for (int i = 0; i < n; ++i)
    {
        // The random part moves a ray to either side by up to the given share of a step. A step of
        // 0.2 with a variance of 0.25 shifts it by at most 0.05, so neighbours keep their order as
        // long as the variance stays below 0.5.
        const float angle = static_cast<float>(i) * step + (Qorv::frand(2.0f * jitter) - jitter);
        // Rays only shorten: the factor lies in [1 - v, 1).
        const float scale = 1.0f + (Qorv::frand(fan.mfRangeVariance) - fan.mfRangeVariance);
        const Qorv::Vector3 ray = belchRotateY(start, angle) * scale;
        // Targets are measured from the mech's position and lie below it, while the origin is
        // above the torso, so the rays slope down to meet the ground.
        maBelchDecalTargets[i] = mPosition + ray - Qorv::Vector3(0.0f, kBelchTargetDrop, 0.0f);
    }
    // The count is set last, when the targets it covers have been filled in.
    muBelchDecalCount = static_cast<unsigned>(n);
}

void CGameOidGorbo::_updateBelch(float dt, unsigned level)
{
    if (!mpParams || level >= CParamBlockGorbo::kDecalLevels)
        return;
    const CParamBlockGorbo& pb = *mpParams;
    // Damage is given per second and scaled by the tick: 40 per second over 0.05 seconds is 2.
    // Props in the zone share this figure whatever their distance.
    const float damage = dt * pb.mafBelchDamagePerSec[level];
    for (int i = maiZoneCounts[kZoneBelch] - 1; i >= 0; --i)
    {
        CGameOidProp* prop = mapZoneProps[kZoneBelch][i];
        if (prop->IsDead() || prop->IsImmuneToSpew())
            continue;
        // A car is told to hold back its drop-off before the damage reaches it. The kind is tested
        // first, and the cast still has to succeed.
        if (prop->IsKind(CGameOid::kKindCar))
            if (auto* car = static_cast<CRidableVehicle*>(prop->GetAs(&CRidableVehicle::s_ClassInfo)))
                car->SuppressDropOff(pb.mfBelchCarDropoffDelay);
        prop->TakeDamage(damage, kDamageActionBeam, kDamageGorboBelch, mPosition, kInflictorNone);
    }
    const CParamBlockGorbo::SBelchDecals& fan = pb.maBelchDecals[level];
    if (fan.miDecalsPerAttack <= 0 || !fan.mpSpawner)
        return;
    mfBelchDecalClock += dt;
    if (mfBelchDecalClock < mfBelchDecalInterval)
        return;
    // At most one mark is laid per call, which spreads the ray casts over several ticks. Once the
    // prepared targets are used up the clock runs on without effect.
    if (muBelchNextDecal < muBelchDecalCount)
        _spawnBelchDecal(muBelchNextDecal++, level);
    // Taking off one interval, and not resetting to zero, keeps the remainder so the spacing does
    // not drift: at an interval of 0.5 a clock of 0.6 carries 0.1 over.
    mfBelchDecalClock -= mfBelchDecalInterval;
}

void CGameOidGorbo::_spawnBelchDecal(unsigned index, unsigned level)
{
    auto* spawner = mpParams ? ObjectReferenceAs<CDecalSpawner>(mpParams->maBelchDecals[level].mpSpawner) : nullptr;
    if (!spawner || index >= muBelchDecalCount)
        return;
    Qorv::Vector3 up;
    // The direction handed to the decal is the mech's heading, which turns the mark on the ground.
    // It is read as the mark is laid, so it can differ from the heading the fan was aimed with.
    Qorv::muGetHeadingVecFromYaw(up, mfHeadingYaw);
    up = Qorv::VectorNormalisedOrZ(up);
    spawner->AddDecalRayCast(mBelchDecalOrigin, maBelchDecalTargets[index] - mBelchDecalOrigin, up);
}

void CGameOidGorbo::_completeBelch()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_completeBelch");
    // Lowered before the parameter check, so the leftover does not stay pending when there is
    // nothing to build it from.
    mFlags.mbBelchLeftoverPending = false;
    if (!mpParams)
        return;
    Qorv::Vector3 facing;
    Qorv::muGetHeadingVecFromYaw(facing, mfYaw);
    // The zone lies ahead of the mech as it stands now, along mfYaw, whereas the fan of marks was
    // aimed along mfHeadingYaw when the belch began.
    const Qorv::Vector3 centre = mPosition + facing * mpParams->mfBelchLeftoverZoneFwdOffset;
    belchStunZone(centre, centre, kBelchLeftoverMask, mpParams->mapBelchLeftoverStunAndDamage[_belchLevel()], this,
                  mfYaw);
}

// ---- the wind breaker ----

void CGameOidGorbo::_triggerWind()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_triggerWind");
    mFlags.mbWindTriggered = true;
    if (!mpParams)
        return;
    const Qorv::Vector3 centre = mPosition + mpParams->mWindBreakerEffectOffset;
    belchStunZone(mPosition, centre, kWindMask,
                  mpParams->mapDamageZoneWindBreaker[belchUpgrade(CInventoryManager::kUpgradeableWindbreak)], this,
                  mfYaw);
    _decreaseBattery(mpParams->mfWindBreakerBatteryCost);
}

// ---- the heat beam ----

void CGameOidGorbo::_updateHeatBeam(float dt)
{
    // The beam lasts while the button is held and the attack mode is unchanged. Losing either one
    // ends it through _stopHeatBeamAction, which undoes the pointer, the callback and the rumble.
    if (meAttackMode != kAttackHeatBeam || !_gorboAction(ProtoControls::ACTION_GORBO_ATTACK_HELD))
    {
        _stopHeatBeamAction();
        return;
    }
    if (mpAnimOb)
        mpAnimOb->SetPreComposeCallback(PreComposeUpdateCB, this);
    if (mpHeatBeam)
        mpHeatBeam->TriggerPress();
    if (mpParams)
        _decreaseBattery(dt * mpParams->mfHBBatteryCost);
    // Another mech burns on along its last aim.
    if (gActiveGorboController != this || !mpHeatBeam || !mpParams)
        return;
    Qorv::Vector3 target;
    // When the pointer gives no target the aim angles keep their last values, and the beam goes on
    // in that direction.
    if (_heatBeamPointerTarget(false, target))
        _aimHeatBeamAt(target, dt);
}

// Finds the world point the beam should aim at, and returns false when there is none. With
// pointerOnly set, a player whose pointer has no reading is refused at once. The beam's own update
// passes false and goes straight to the world position.
bool CGameOidGorbo::_heatBeamPointerTarget(bool pointerOnly, Qorv::Vector3& target) const
{
    const CLocalPlayer* player = GetLocalPlayer();
    if (!player || !mpHeatBeam)
        return false;
    if (pointerOnly && !ProtoControls::GetPointerValue(player->GetLocalPlayerIndex(), nullptr, nullptr))
        return false;
    if (!_getPointerWorldPosition(mpHeatBeam->GetMaxWeaponRange(), &target, false, 0.0f))
        return false;
    if (const CView* view = player->GetView())
    {
        // The point so far lies at the weapon's full range. A ray from the camera to it pulls the
        // target back to the first thing in the way, so the beam goes for what the player sees
        // under the pointer.
        const Qorv::Vector3 eye = view->GetPositionRef();
        Qorv::Vector3 hit;
        Qorv::Vector3 normal;
        if (ISect::DoRayISect(eye, target, hit, normal, nullptr,
                              CollisionShapes::FilterInfo(kBeamViewLayer, GetISectCollisionGroup())))
            target = hit;
    }
    return true;
}

// Moves the stored yaw and pitch towards the target, no faster than the rates allow and no further
// than the angle limits. The angles are relative to the mech's own yaw. The caller must have
// checked the parameters, and a negative rate or tick would break the bounds given to std::clamp.
void CGameOidGorbo::_aimHeatBeamAt(const Qorv::Vector3& target, float dt)
{
    const CParamBlockGorbo& pb = *mpParams;
    const Qorv::Vector3 from = mpHeatBeam ? mpHeatBeam->GetPos() : mPosition;
    const Qorv::Vector3 d = Qorv::VectorNormalisedOrZ(target - from);
    float yaw = std::atan2(d.x, d.z) - mfYaw;
    // Brings the difference back to the short way round. A bearing of -3.0 seen from a yaw of 3.0
    // gives -6.0, which becomes about 0.28. One correction is enough as long as mfYaw itself stays
    // within half a turn of zero.
    if (yaw > Qorv::kPi)
        yaw -= Qorv::kTwoPi;
    else if (yaw < -Qorv::kPi)
        yaw += Qorv::kTwoPi;
    // Positive pitch looks down, so a target above gives a negative angle. The clamp guards asin
    // against a component that rounding has pushed just past 1.
    const float pitch = -std::asin(std::clamp(d.y, -1.0f, 1.0f));
    const float yawStep = pb.mfHBMaxYawRate * dt;
    const float pitchStep = pb.mfHBMaxPitchRate * dt;
    // The change per tick is bounded: at a rate of 2 and a tick of 0.05 the yaw moves at most 0.1,
    // so a target 0.5 away takes five ticks.
    mfHeatBeamYaw += std::clamp(yaw - mfHeatBeamYaw, -yawStep, yawStep);
    mfHeatBeamPitch += std::clamp(pitch - mfHeatBeamPitch, -pitchStep, pitchStep);
    mfHeatBeamYaw = std::clamp(mfHeatBeamYaw, -pb.mfHBMaxYaw, pb.mfHBMaxYaw);
    // Up and down have limits of their own, and the upward one bounds the negative side.
    mfHeatBeamPitch = std::clamp(mfHeatBeamPitch, -pb.mfHBMaxUpPitch, pb.mfHBMaxDownPitch);
}

// Undoes what starting and updating the beam set up. It does nothing when no beam is active, so
// calling it twice does not finish the rumble or give up the pointer a second time.
void CGameOidGorbo::_stopHeatBeamAction()
{
    if (!mFlags.mbHeatBeamActive)
        return;
    Qorv::CallTrace::Record("CGameOidGorbo::_stopHeatBeamAction");
    mFlags.mbHeatBeamActive = false;
    _disablePointer();
    // The beam's callback took the chest twist's place: a driven mech has it back at once,
    // not only at its next activation.
    if (mpAnimOb)
    {
        if (IsActive())
            mpAnimOb->SetPreComposeCallback(PreComposeCB, this);
        else
            mpAnimOb->SetPreComposeCallback(nullptr, nullptr);
    }
    if (mpHeatBeam)
        mpHeatBeam->TriggerRelease();
    // The next beam starts straight ahead instead of from the last aim.
    mfHeatBeamYaw = mfHeatBeamPitch = 0.0f;
    const CLocalPlayer* player = GetLocalPlayer();
    // Tests for the same rumble sequence as the start did, so a rumble that was not begun is not
    // finished.
    if (player && mpParams && ObjectReferenceAs<CVibrationSequence>(mpParams->mpHeatBeamContVibSeq))
        ProtoControls::FinishContinuousVibration(player->GetLocalPlayerIndex());
}

// The pointer counts enable requests, so pushes and pops have to match. The flag lets one request
// through until _disablePointer gives it back.
void CGameOidGorbo::_enablePointer()
{
    if (mFlags.mbPointerEnabled)
        return;
    if (Qorv::Controls::PointerDevice* pointer = belchPointer(GetLocalPlayer()))
        pointer->PushEnableRequest();
    mFlags.mbPointerEnabled = true;
}

void CGameOidGorbo::_disablePointer()
{
    if (!mFlags.mbPointerEnabled)
        return;
    if (Qorv::Controls::PointerDevice* pointer = belchPointer(GetLocalPlayer()))
        pointer->PopEnableRequest();
    mFlags.mbPointerEnabled = false;
}

// Turns the head bone to the beam's aim just before the skeleton composes. It checks the beam flag
// itself, so if it is still registered after the beam has ended it leaves the pose alone.
void CGameOidGorbo::PreComposeUpdateCB(Qorv::AnimTree* tree, void* data)
{
    auto* mech = static_cast<CGameOidGorbo*>(data);
    if (!tree || !mech || !mech->mFlags.mbHeatBeamActive || !mech->mpAnimOb || !mech->mpParams)
        return;
    const int bone = mech->mpAnimOb->GetBoneIndex(mech->mpParams->miBoneIdxHead);
    Qorv::TransformHierarchy* hierarchy = tree->GetHierarchy();
    Qorv::Transform* transform = hierarchy && bone >= 0 ? hierarchy->GetTransform(static_cast<unsigned>(bone)) : nullptr;
    if (!transform)
        return;
    Qorv::Matrix4 pitch;
    Qorv::Matrix4 yaw;
    // In the head bone's frame pitch turns about Z and yaw about X, the same axis the chest twist
    // uses.
    Qorv::MatrixRotateZ(pitch, mech->mfHeatBeamPitch);
    Qorv::MatrixRotateX(yaw, mech->mfHeatBeamYaw);
    // The turn applies in the bone's own frame, before its pose.
    const Qorv::Matrix4 turn = Qorv::MatrixProduct(pitch, yaw);
    Qorv::Matrix4* local = transform->GetLocalMatrix();
    *local = Qorv::MatrixProduct(turn, *local);
    // The matrix was changed through its pointer, so the identity mark has to be cleared by hand.
    // Left set, it would go on declaring the transform an identity, and the turn could be passed
    // over.
    transform->ClearFlags(Qorv::Transform::kFlagIdentity);
}

bool CGameOidGorbo::ShowTargetingReticule() const
{
    // Either pause flag alone is enough to hide the reticule, even though the beam is still marked
    // as active.
    return mFlags.mbHeatBeamActive &&
           (GameState::GetPauseFlags() & (GameState::kPauseFlagPaused | GameState::kPauseFlagSimPaused)) == 0;
}
