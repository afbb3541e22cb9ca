// The mech as a vehicle: summoned onto a mech pad, its hatch, the alien
// leaving it by choice or thrown out, the antenna on its back, what hits do
// to it (never its health), sinking, death and the respawn at its start.
#include "game/vehicles/CGameOidGorbo.h"

#include <algorithm>
#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/VectorMath.h"
#include "engine/core/system/CallTrace.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CEMPEffect.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/event/CGameEvent.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/CVisual.h"
#include "game/props/CGameOidGQAntenna.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/StunZoneManager.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/state/CVibration.h"
#include "game/vehicles/CGorboEyeGlowMesh.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "game/vehicles/mech/CWeaponHeatBeamEyes.h"
#include "game/world/CLandingPad.h"
#include "platform/Log.h"

namespace {

constexpr float kVehicleAlphaRate = 1020.0f; // a quarter second from opaque to clear
constexpr float kVehicleLandBlend = 0.2f;
constexpr float kVehicleEMPBlend = 0.5f;
constexpr float kVehicleBlastLift = 0.1f;
constexpr int kVehicleBlastFlags = 30;
constexpr float kVehiclePushSpeed = 100.0f;
constexpr float kVehicleTinyDirection = 1e-6f;
constexpr float kVehicleHatchBlend = 0.01f;

// Damage actions the mech answers.
enum EVehicleDamageAction : int
{
    // These numbers must match the EDamageAction values that arrive in _takeDamage, which casts
    // the action to int and switches on them.
    kVehicleHitSmallArm = 7,
    kVehicleHitEnergy = 8,
    kVehicleHitReaction = 9,
    kVehicleHitPushBack = 14,
    kVehicleHitKnockDown = 15,
    kVehicleHitDrain = 17,
    kVehicleHitSmallArm2 = 18,
    kVehicleHitKnockBack = 19,
};

void vehiclePlaySound(void* reference, const Qorv::Vector3& at)
{
    // A reference that does not resolve to a sound archetype plays nothing, so callers pass their
    // parameter fields without testing them.
    if (CSoundArchetype* sound = ObjectReferenceAs<CSoundArchetype>(reference))
        SoundManager::PlayFireAndForget(sound, at, 1.0f);
}

uint32_t vehicleMilliseconds(float seconds)
{
    // Negative times become 0 because converting a negative float to an unsigned type is
    // undefined. Fractions of a millisecond are cut off: 0.2505 s gives 250.
    return seconds > 0.0f ? static_cast<uint32_t>(seconds * 1000.0f) : 0u;
}

// The direction, or zero when it is too short to have one.
Qorv::Vector3 vehicleDirection(const Qorv::Vector3& d)
{
    // Both sides are squared, which spares a square root.
    return Qorv::Dot(d, d) < kVehicleTinyDirection * kVehicleTinyDirection ? Qorv::Vector3(0.0f, 0.0f, 0.0f) : d;
}

} // namespace

// ---- parts made at init ----

void CGameOidGorbo::_initVehicleParts()
{
    // Sets the length without starting the timer. mpParams is read unchecked, so the parameter
    // block has to be in place before this call.
    mReleaseTimer.muDuration = vehicleMilliseconds(mpParams->mfThrowReleaseTimeLimit);
}

// The low-battery sound and the EMP arcs go with the other fittings.
void CGameOidGorbo::_releaseVehicleParts()
{
    SoundManager::DestroySound(mpKlaxonSound);
    // Cleared because Summon makes a klaxon only when this pointer is null; a stale pointer would
    // be played after its sound was destroyed.
    mpKlaxonSound = nullptr;
    if (mpSummonFallingEffect)
        CVisual::DestroyObject(mpSummonFallingEffect);
    mpSummonFallingEffect = nullptr;
}

// ---- summoning ----

bool CGameOidGorbo::CanBeSummoned(const Qorv::Vector3& pos) const
{
    // The pad is the one nearest to the given position, but the distance tested below is from that
    // pad to the mech itself. A mech already close to the pad is refused.
    CLandingPad* pad = CLandingPad::FindClosestGorboLandingPad(pos);
    if (!pad)
        return false;
    CSharedAvatarManager* avatars = CSharedAvatarManager::Instance();
    if (!avatars || !avatars->IsSwitchToGorboAllowed() || miSummonState != 0)
        return false;
    Qorv::Vector3 padPos;
    pad->GetProvidedPos(padPos);
    const Qorv::Vector3 d = mPosition - padPos;
    const float radius = mpParams ? mpParams->mfSummonMinRadius : 0.0f;
    // Compares squares: with a radius of 10, a mech 8 away gives 64 against 100 and is refused,
    // while one 12 away gives 144 and may come. Without parameters the radius is 0 and any
    // distance passes.
    return Qorv::Dot(d, d) >= radius * radius;
}

// Prepares the summon and hands it to _doSummoning by setting state 1. The tests for distance,
// permission and a summon in progress are in CanBeSummoned and are not repeated here; an occupied
// mech or a missing pad ends the call with nothing changed.
void CGameOidGorbo::Summon(const Qorv::Vector3& pos)
{
    Qorv::CallTrace::Record("CGameOidGorbo::Summon");
    if (IsActive())
        return;
    CLandingPad* pad = CLandingPad::FindClosestGorboLandingPad(pos);
    if (!pad)
        return;
    mpSummonPad = pad;
    // The pad's pillar reaches "Summoned Height Fade In" and more: in the
    // mech's own group, the mech's ground rays pass through it to the pad.
    pad->SetSummonedBodyGroup(GetISectCollisionGroup());
    pad->Activate(true);
    SetEMPEffect(0.0f);
    AddCharge(GetMaxCharge(), true);
    // The antenna and a carried prop are visuals of their own, so the alpha set on the mech's anim
    // object does not stand in for hiding them. _doSummoning brings them back at the pad.
    if (mpAntenna)
        mpAntenna->Disable();
    if (mpCarriedProp)
        mpCarriedProp->SetFade(CGameOidProp::kFadeOut);
    miSummonState = 1;
    mfSummonAlpha = 255.0f;
    // A klaxon left from an earlier summon is reused, moved to the new pad and played again. It
    // lives until state 4 ends or the parts are released.
    if (!mpKlaxonSound && mpParams)
        if (CSoundArchetype* klaxon = ObjectReferenceAs<CSoundArchetype>(mpParams->mpSummonKlaxonSound))
            mpKlaxonSound = SoundManager::CreatePersistent(klaxon);
    if (mpKlaxonSound)
    {
        Qorv::Vector3 at;
        pad->GetProvidedPos(at);
        mpKlaxonSound->Teleport(at, Qorv::Vector3(0.0f, 0.0f, 0.0f));
        mpKlaxonSound->Play();
    }
    Qorv::Log::Info("Gorbo", "summoned to %s", pad->GetName());
}

// One step of the summon per call. State 1 fades the mech out where it stands, 2 waits and then
// moves it above the pad, 3 fades it in while it falls, 4 waits out the landing, and 0 is idle.
// Each state sets up what the next one needs before changing miSummonState.
void CGameOidGorbo::_doSummoning(float dt)
{
    const CParamBlockGorbo* pb = mpParams;
    switch (miSummonState)
    {
        case 1:
            mfSummonAlpha -= kVehicleAlphaRate * dt;
            // With a dt of 0.1 s the alpha goes 255, 153, 51, then -51, which is clamped to 0 and
            // ends the fade on the third call. Landing exactly on 0 takes one more call.
            if (mfSummonAlpha < 0.0f)
            {
                mfSummonAlpha = 0.0f;
                mSummonTimer.Start(vehicleMilliseconds(pb ? pb->mfSummonedWaitTime : 0.0f));
                // Done while the mech is invisible, so neither the change of collision nor the
                // hatch snapping shut can be seen.
                _parkedCollisionDeactivate();
                _closeHatchImmediate();
                miSummonState = 2;
            }
            break;
        case 2:
            if (!mSummonTimer.HasRunOut())
                break;
            if (mpSummonPad)
            {
                Qorv::Vector3 at;
                Qorv::Quat rot;
                mpSummonPad->GetProvidedPos(at);
                mpSummonPad->GetProvidedRot(rot);
                // The mech appears this far above the pad and falls the rest of the way in state
                // 3.
                at.y += pb ? pb->mfSummonedHeightFadeIn : 0.0f;
                _doTeleport(at, rot, Qorv::Vector3(0.0f, 0.0f, 0.0f));
                // Heading and torso are turned to the body's yaw, otherwise they would keep the
                // angles from the place the mech left.
                mfHeadingYaw = mfTorsoYaw = mfYaw;
            }
            // The fall begins at the given speed instead of building up from rest, and the ground
            // state is marked airborne before state 3 first steps it.
            mGroundState.mfFallSpeed = pb ? pb->mfSummonedFallSpeed : 0.0f;
            mGroundState.muFlags |= CMotionGroundState::kFlagAirborne;
            if (mpAnimOb)
                mpAnimOb->RequestAnim("summon_falling", 0.0f);
            // Stays in place through the fall and the landing; state 4 removes it. The test avoids
            // adding it twice.
            if (!IsRaycastPhantomAdded())
                AddRaycastPhantom();
            if (mpCarriedProp)
                mpCarriedProp->SetFade(CGameOidProp::kFadeIn);
            if (auto* effect = ObjectReferenceAs<CEffectArchetype>(pb ? pb->mpSummonedFallingEffect : nullptr))
            {
                // The mech owns this visual, so one still held is destroyed before the pointer is
                // overwritten.
                if (mpSummonFallingEffect)
                    CVisual::DestroyObject(mpSummonFallingEffect);
                mpSummonFallingEffect = effect->MakeVisual();
                if (mpSummonFallingEffect)
                {
                    mpSummonFallingEffect->SetControlPos(mPosition);
                    mpSummonFallingEffect->Enable();
                }
            }
            miSummonState = 3;
            break;
        case 3:
        {
            mfSummonAlpha += kVehicleAlphaRate * dt;
            if (mfSummonAlpha > 255.0f)
            {
                mfSummonAlpha = 255.0f;
                // The alpha passes 255 again on each later call of this state, so the IsEnabled
                // test keeps the antenna from being enabled repeatedly.
                if (mpAntenna && !mpAntenna->IsEnabled())
                    mpAntenna->Enable();
            }
            Qorv::Vector3 pos = mPosition;
            _groundState(pos, dt, GetISectCollisionGroup());
            mPosition = pos;
            if (mpSummonFallingEffect)
                mpSummonFallingEffect->SetControlPos(mPosition);
            // Until the ground step reports a landing, nothing below runs; after it the state
            // moves to 4, so the landing animation and the blast happen once per summon.
            if (mGroundState.IsAirborne())
                break;
            if (mpAnimOb)
                mpAnimOb->RequestAnim("summon_land", kVehicleLandBlend);
            // The landing blast is optional: without a matching parameter block the mech lands
            // with no stun zone. Its centre is lifted 0.1 above the mech's position.
            if (auto* blast = ObjectReferenceAs<CParamBlockStunAndDamage>(pb ? pb->mpSummonedLandExplosionParams
                                                                              : nullptr))
            {
                const Qorv::Vector3 centre = mPosition + Qorv::Vector3(0.0f, kVehicleBlastLift, 0.0f);
                StunZoneManager::AddStunZone(centre, centre, kVehicleBlastFlags, nullptr, true, blast,
                                             static_cast<EInflictorType>(0), nullptr);
            }
            // The same timer served the wait in state 2, which is over by now.
            mSummonTimer.Start(vehicleMilliseconds(pb ? pb->mfSummonedLandAnimTime : 0.0f));
            miSummonState = 4;
            if (mpSummonPad)
            {
                mpSummonPad->Deactivate(0.0f);
                Qorv::Log::Info("Gorbo", "landed on %s", mpSummonPad->GetName());
            }
            break;
        }
        case 4:
        {
            // The ground step goes on during the landing animation, so the mech keeps following
            // the ground while it waits.
            Qorv::Vector3 pos = mPosition;
            _groundState(pos, dt, GetISectCollisionGroup());
            mPosition = pos;
            if (mpSummonFallingEffect)
                mpSummonFallingEffect->SetControlPos(mPosition);
            if (!mSummonTimer.HasRunOut())
                break;
            RemoveRaycastPhantom();
            if (mpSummonFallingEffect)
                CVisual::DestroyObject(mpSummonFallingEffect);
            mpSummonFallingEffect = nullptr;
            SoundManager::DestroySound(mpKlaxonSound);
            mpKlaxonSound = nullptr;
            mpSummonPad = nullptr;
            // Back to idle, which lets CanBeSummoned accept the mech again. The pad was kept until
            // here although it was deactivated at touchdown.
            miSummonState = 0;
            break;
        }
        default:
            // State 0 also comes through here, so an idle call changes no state and just writes
            // the alpha below.
            miSummonState = 0;
            break;
    }
    // The clamps in states 1 and 3 keep the value within 0 to 255; a float outside that range has
    // no defined conversion to unsigned char.
    if (mpAnimOb)
        mpAnimOb->SetAlpha(static_cast<unsigned char>(mfSummonAlpha));
}

// ---- hatch ----

void CGameOidGorbo::OpenHatch()
{
    Qorv::CallTrace::Record("CGameOidGorbo::OpenHatch");
    if (mFlags.mbHatchOpen || IsActive())
        return;
    // The meshes are hidden while the hatch is closed, so they must be shown before the animation
    // can be seen.
    _showHatchBones();
    if (mpAnimOb)
        mpAnimOb->RequestSubAnimBlend("extendhatch_partial", 1.0f, kVehicleHatchBlend);
    mFlags.mbHatchOpen = true;
    // While this is set, ManageExitToZeth refuses to start an exit.
    mFlags.mbHatchPartialPlaying = true;
}

void CGameOidGorbo::_hideHatchBones()
{
    if (!mpAnimOb || !mpParams)
        return;
    mpAnimOb->HideMeshesAttachedToBone(mpParams->miBoneIdxHatch);
    mpAnimOb->HideMeshesAttachedToBone(mpParams->miBoneIdxHatchDoor);
}

void CGameOidGorbo::_showHatchBones()
{
    if (!mpAnimOb || !mpParams)
        return;
    mpAnimOb->ShowMeshesAttachedToBone(mpParams->miBoneIdxHatch);
    mpAnimOb->ShowMeshesAttachedToBone(mpParams->miBoneIdxHatchDoor);
}

void CGameOidGorbo::_closeHatchImmediate()
{
    // Snaps the hatch shut with no animation, for moments when the mech is out of sight or being
    // put back at its start.
    mFlags.mbHatchOpen = mFlags.mbHatchAnimStarted = mFlags.mbHatchTransition = false;
    _hideHatchBones();
    if (!mpAnimOb)
        return;
    // Both partial animations are asked for at 0 with no blend time, so neither keeps a hold on
    // the hatch's pose.
    mpAnimOb->RequestSubAnimBlend("retracthatch_partial", 0.0f, 0.0f);
    mpAnimOb->RequestSubAnimBlend("extendhatch_partial", 0.0f, 0.0f);
}

// ---- leaving ----

bool CGameOidGorbo::ManageExitToZeth()
{
    // Returns true just when an exit has really begun. The button alone is not enough: a running
    // attack, a moving hatch or a player barred from switching makes it return false.
    if (!_gorboAction(ProtoControls::ACTION_EXIT_GORBO))
        return false;
    const CLocalPlayer* player = GetLocalPlayer();
    if ((player && !player->IsSwitchToZethAllowed()) || mFlags.mbAttackBusy || mFlags.mbHatchTransition ||
        mFlags.mbHatchPartialPlaying)
        return false;
    // The beam is stopped first, while the alien is still inside, so it does not go on firing from
    // an empty mech.
    _stopHeatBeamAction();
    _startExitFromGorbo();
    return true;
}

// First half of leaving: marks the transition, which blocks a second request, and times it by the
// hatch animation. A 1.5 s animation gives 1500 ms; without an anim object the timer gets 0.
// _finishExitTransition does the actual exit.
void CGameOidGorbo::_startExitFromGorbo()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_startExitFromGorbo", mFlags.mbKnockedOut ? 1 : 0);
    mFlags.mbHatchTransition = true;
    mFlags.mbExitStarted = true;
    mHatchTimer.Start(mpAnimOb ? vehicleMilliseconds(mpAnimOb->GetAnimDuration("extendhatch_partial")) : 0);
    // The voice line belongs to leaving by choice; an alien thrown out of a knocked-out mech says
    // nothing.
    if (!mFlags.mbKnockedOut && mpParams)
        vehiclePlaySound(mpParams->mpExitVoiceLineRef, mPosition);
    // The exit's camera is the transition camera: without this it would show
    // whatever it was last aimed at (the saucer's landing, or the origin).
    if (CLocalPlayer* player = GetLocalPlayer())
        player->AimTransitionCameraAt(mPosition);
}

void CGameOidGorbo::_finishExitTransition()
{
    mFlags.mbHatchOpen = true;
    // The exit comes before Die, so the player has already been switched to the alien when the
    // mech's death is processed. A mech that was not knocked out stays alive, parked with its
    // hatch open.
    _doExitFromBigGorbo();
    if (mpAntenna)
        if (CAnimObject* visual = mpAntenna->GetAnimOb())
            visual->SetAlpha(255);
    if (mFlags.mbKnockedOut)
        Die(kInflictorNone);
}

void CGameOidGorbo::_doExitFromBigGorbo()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_doExitFromBigGorbo", mFlags.mbDischarged ? 1 : 0);
    Qorv::Vector3 exit;
    GetExitPoint(exit);
    const CParamBlockGorbo* pb = mpParams;
    Qorv::Vector3 velocity;
    const Qorv::Vector3 local =
        pb ? (mFlags.mbDischarged ? pb->mExitVelocityPoweredDown : pb->mExitVelocityStanding) : Qorv::Vector3();
    // _pointInFrame yields a point placed relative to the mech, so subtracting mPosition
    // afterwards leaves the exit velocity turned to the mech's yaw.
    _pointInFrame(mfYaw, local, velocity);
    velocity = velocity - mPosition;
    if (pb)
        vehiclePlaySound(pb->mpExitSoundRef, mPosition);
    if (mpEyeGlow)
        mpEyeGlow->FlashToOff();
    CLocalPlayer* player = GetLocalPlayer();
    // Without a local player the sound has played and the eyes are off, but there is nobody to
    // switch.
    if (!player)
        return;
    player->mbPointerInvalid = true;
    player->FreezeCameraControlTemporarily(pb ? pb->mfExitCameraFreezeTime : 0.0f);
    const float yaw = mfYaw + (pb ? pb->mfRelativeFacingAngleOnExit : 0.0f);
    player->SetAvatarMode(CPlayer::kAvatarModeZeth, &exit, &yaw);
    // Set after the mode switch, so that the launch velocity goes to the alien that has just been
    // placed at the exit point.
    if (CGameOidLocalAvatar* alien = player->GetZethAvatar())
        alien->SetMotionVelocity(velocity);
}

// ---- the antenna ----

void CGameOidGorbo::_deployAntenna()
{
    if (mpAntenna)
        mpAntenna->DoDeploy();
}

void CGameOidGorbo::_retractAntenna()
{
    if (mpAntenna)
        mpAntenna->DoRetract();
}

void CGameOidGorbo::_updateAntenna(float dt)
{
    if (mpAntenna)
        mpAntenna->UpdatePosition(dt);
}

// ---- damage ----

void CGameOidGorbo::_takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& source,
                                EInflictorType)
{
    // An empty mech ignores hits altogether. For an occupied one the action picks the response,
    // and amount matters to the drain alone, where it is taken from the charge.
    if (!IsActive() || !mpParams)
        return;
    const CParamBlockGorbo& pb = *mpParams;
    // Points from the source to the mech, the way a hit pushes it. A source at the mech's own
    // position gives zero, which is passed on without being normalised.
    const Qorv::Vector3 towards = vehicleDirection(mPosition - source);
    const Qorv::Vector3 unit = Qorv::Dot(towards, towards) > 0.0f ? Qorv::VectorNormalisedOrZero(towards) : towards;
    switch (static_cast<int>(action))
    {
        case kVehicleHitSmallArm:
        case kVehicleHitSmallArm2:
            vehiclePlaySound(pb.mpSmallArmHitSoundRef, mPosition);
            break;
        case kVehicleHitEnergy:
            vehiclePlaySound(pb.mpEnergyHitSoundRef, mPosition);
            break;
        case kVehicleHitReaction:
            // A hit during a running reaction does not queue another one, though its sound still
            // plays.
            if (!mFlags.mbHitReactionPlaying)
                mFlags.mbHitReactionRequested = true;
            vehiclePlaySound(pb.mpTankHitSoundRef, mPosition);
            break;
        case kVehicleHitPushBack:
            PushBack(unit, kVehiclePushSpeed, 1.0f);
            vehiclePlaySound(pb.mpTankHitSoundRef, mPosition);
            break;
        case kVehicleHitKnockDown:
            KnockDown(towards);
            vehiclePlaySound(pb.mpTankHitSoundRef, mPosition);
            break;
        case kVehicleHitDrain:
            // Stops at empty: a drain of 50 from a charge of 30 leaves 0.
            mfCharge = std::max(0.0f, mfCharge - amount);
            vehiclePlaySound(pb.mpSmallArmHitSoundRef, mPosition);
            break;
        case kVehicleHitKnockBack:
            // KnockDown has to come first because it works out mfKnockdownTime, which is then the
            // length of the push. With 2 s down and a 1.5 s get-up, the mech is pushed for 3.5 s.
            KnockDown(unit);
            PushBack(unit, kVehiclePushSpeed, mfKnockdownTime);
            vehiclePlaySound(pb.mpTankHitSoundRef, mPosition);
            break;
        default:
            break;
    }
    // Tested apart from the action, so heavy weapons shake the controller whatever the switch did.
    if (type == kDamageHeavyWeapons)
        _vibrationPlaySequence(ObjectReferenceAs<CVibrationSequence>(pb.mpHeavyWeaponsDamageVibSeq));
}

void CGameOidGorbo::PushBack(const Qorv::Vector3& direction, float speed, float seconds)
{
    if (!IsActive())
        return;
    mfPushBackSpeed = speed;
    // Yaw 0 is along +z and a push along +x gives a quarter turn. Length does not matter, and a
    // zero direction gives yaw 0.
    mfPushBackYaw = std::atan2(direction.x, direction.z);
    // A new push replaces the speed, direction and remaining time of one still running; they do
    // not add up.
    mPushBackTimer.Start(vehicleMilliseconds(seconds));
    if (mpParams)
        _vibrationPlay(ObjectReferenceAs<CVibration>(mpParams->mpPushbackVib));
    mFlags.mbPushBackRunning = true;
}

void CGameOidGorbo::KnockDown(const Qorv::Vector3& direction)
{
    Qorv::CallTrace::Record("CGameOidGorbo::KnockDown");
    if (!IsActive())
        return;
    // Whatever the mech was doing with its arms ends here: the carried prop is dropped and melee
    // is reset before the knockdown is requested.
    _dropCarry();
    _clearMeleeState();
    mFlags.mbKnockDownRequested = true;
    float getup = 0.0f;
    if (mpAnimOb)
        getup = std::max(mpAnimOb->GetAnimDuration("knockdown_front_getup"),
                         mpAnimOb->GetAnimDuration("knockdown_rear_getup"));
    mfKnockdownTime = (mpParams ? mpParams->mfKnockdownTime : 0.0f) + getup;
    _stopHeatBeamAction();
    Qorv::Vector3 heading;
    Qorv::muGetHeadingVecFromYaw(heading, mfHeadingYaw);
    // A hit from the front pushes against the heading, so the dot product is negative and the mech
    // falls backwards. A hit square from the side, or one without direction, gives 0 and counts as
    // forwards.
    mFlags.mbKnockedBackwards = Qorv::Dot(heading, direction) < 0.0f;
    if (mpParams)
        _vibrationPlay(ObjectReferenceAs<CVibration>(mpParams->mpKnockdownVib));
    _sendClassEvent(sKnockedDownEvent);
}

// ---- death and respawn ----

void CGameOidGorbo::Die(EInflictorType inflictor)
{
    Qorv::CallTrace::Record("CGameOidGorbo::Die", static_cast<int>(inflictor));
    // The prop and the beam are let go before the base class handles the death. UpdateRespawn then
    // counts mfRespawnCountdown down.
    _dropCarry();
    _stopHeatBeamAction();
    CGameOidLocalAvatar::Die(inflictor);
    mfRespawnCountdown = mfRespawnDelay;
    const CScriptCallSeam::SArg args[] = {CScriptCallSeam::SArg::String("Gorbo"),
                                          CScriptCallSeam::SArg::Bool(false)};
    CScriptCallSeam::Call("GBL_OnPlayerDeath", args, 2);
}

// Returns true on the one call where the mech starts to sink; mbKnockedOut then keeps later calls
// from repeating it. The mech does not die here: that flag makes _finishExitTransition call Die
// once the alien is out.
bool CGameOidGorbo::_checkForWaterDeath()
{
    if (mFlags.mbKnockedOut)
        return false;
    const CRenderWorld* world = CRenderWorld::spCurrent;
    bool sinks = world && mPosition.y < world->GetKillHeight();
    // The water is looked up at the mech's own x and z, and not at all when the kill height has
    // already decided.
    if (!sinks)
        if (const CWaterHeightManager* water = CWaterHeightManager::Instance())
            sinks = mPosition.y < water->GetWaterHeight(mPosition.x, mPosition.z);
    if (!sinks)
        return false;
    Qorv::CallTrace::Record("CGameOidGorbo::_checkForWaterDeath");
    mFlags.mbKnockedOut = true;
    _dropCarry();
    _clearMeleeState();
    _stopHeatBeamAction();
    // Marking the mech discharged also makes _doExitFromBigGorbo use the powered-down exit
    // velocity.
    mFlags.mbDischarged = true;
    mfCharge = 0.0f;
    if (!mpParams)
        return true;
    vehiclePlaySound(mpParams->mpWaterDeathSoundRef, mPosition);
    if (auto* archetype = ObjectReferenceAs<CEffectArchetype>(mpParams->mpDeathInWaterEffectArchetype))
        if (CVisual* effect = archetype->MakeVisual())
        {
            Qorv::Quat rot;
            Qorv::muBuildQuatFromYaw(rot, mfYaw);
            // The offset is added along the world axes; the mech's yaw turns the effect but not
            // its offset.
            effect->SetControlPosRot(mPosition + mpParams->mDeathInWaterEffectOffset, rot);
            effect->Enable();
            // No pointer to this visual is kept, so it has to run and end by itself. A CEffect
            // takes a flag for that, other visuals a call.
            if (auto* fx = static_cast<CEffect*>(effect->GetAs(&CEffect::s_ClassInfo)))
                fx->SetFireAndForget(true);
            else
                effect->DoFireAndForget();
        }
    return true;
}

// Does nothing for a living mech and returns true on the call that brings it back. The respawn
// happens when the countdown reaches 0 or less: a delay of 2 s with a dt of 0.5 s ends on the
// fourth call.
bool CGameOidGorbo::UpdateRespawn(float dt)
{
    if (!IsAvatarDead())
        return false;
    mfRespawnCountdown -= dt;
    if (mfRespawnCountdown > 0.0f)
        return false;
    Qorv::CallTrace::Record("CGameOidGorbo::UpdateRespawn");
    ResetAvatar();
    // The battery upgrade is read afresh at each respawn. Its level is capped at 2, the last entry
    // used, so a level of 5 reads entry 2; without an inventory the level is 0.
    if (mpParams)
        mfMaxCharge = mpParams->mafMaxBatteryLife[std::min<unsigned short>(
            CInventoryManager::IsInited() ? CInventoryManager::Instance()->GetUpgradeLevel(
                                                CInventoryManager::kUpgradeableGorboBattery, 0)
                                          : 0,
            2)];
    // Must follow the new maximum, or the mech would come back with the charge of the old one.
    mfCharge = mfMaxCharge;
    mFlags.mbDischarged = false;
    _retractAntenna();
    _closeHatchImmediate();
    mFlags.mbChargeTimingStarted = false;
    Qorv::Quat rot;
    Qorv::muBuildQuatFromYaw(rot, mfStartYaw);
    // Back to the stored start, not to where it died; heading and torso are then lined up with the
    // body as after a summon.
    _doTeleport(mStartPosition, rot, Qorv::Vector3(0.0f, 0.0f, 0.0f));
    mfHeadingYaw = mfTorsoYaw = mfYaw;
    return true;
}

void CGameOidGorbo::ForceInstantRespawn()
{
    Qorv::CallTrace::Record("CGameOidGorbo::ForceInstantRespawn");
    // Does not respawn by itself: it marks the mech dead with no time left, so the next
    // UpdateRespawn does the work. Die is not called, so the script is told of no death.
    muStateFlags |= kStateFlagDead;
    mfRespawnCountdown = 0.0f;
}

// ---- EMP ----

void CGameOidGorbo::_onEMPEffectOn()
{
    CGameOidLocalAvatar::_onEMPEffectOn();
    if (mpAnimOb)
        mpAnimOb->RequestAnim("emp_hit_reaction", kVehicleEMPBlend);
    if (mpEMPEffect)
        mpEMPEffect->BeginEffect();
    // The animation and the arcs also show on an empty mech, while the vibration needs someone
    // inside to feel it.
    if (IsActive() && mpParams)
        _vibrationPlaySequence(ObjectReferenceAs<CVibrationSequence>(mpParams->mpKnockdownVibSeq));
}

void CGameOidGorbo::_onEMPEffectOff()
{
    CGameOidLocalAvatar::_onEMPEffectOff();
    // Replaces the hit reaction that _onEMPEffectOn requested, with the same half-second blend.
    if (mpAnimOb)
        mpAnimOb->RequestAnim("initial_idle", kVehicleEMPBlend);
    if (mpEMPEffect)
        mpEMPEffect->StopEffect();
}
