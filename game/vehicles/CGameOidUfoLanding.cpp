// The saucer and the on-foot alien hand over at landing pads: the leave
// request over a pad, the descent and turn onto it with the landing camera,
// the legs, the hatch cone and the alien let out; the take-off when the alien
// is aboard; both sequences can be skipped; and placing the saucer landed on a
// zone at once.
#include <algorithm>
#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Scalar.h"
#include "framework/anim/CAnimObject.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/hud/CQEXHud.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/ProtoControls.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CParamBlockUfo.h"
#include "game/vehicles/CUFOHatchConeMesh.h"
#include "game/world/CLandingPad.h"
#include "platform/Log.h"

namespace {

const char* const kUfoLegsOut = "ufo_landing";
const char* const kUfoLegsIn = "ufo_takingoff";

// The tuning's height counts when it is loaded; the constant stands in so that a saucer without
// tuning can still be placed.
float ufoLandedHeight(const CParamBlockUfo* params)
{
    return params ? params->mfLandedHeightAboveZone : CGameOidUfo::kLandedHeightAboveZone;
}

Qorv::Vector3 ufoPadPos(const CLandingPad& pad)
{
    Qorv::Vector3 at;
    pad.GetProvidedPos(at);
    return at;
}

float ufoPadYaw(const CLandingPad& pad)
{
    Qorv::Quat rot;
    pad.GetProvidedRot(rot);
    return Qorv::muGetYawFromQuat(rot);
}

void ufoShowSkipPrompt(bool show)
{
    if (CQEXHud* hud = CQEXHud::Instance())
        hud->SetShowUFOEntryExitSkipPrompt(show);
}

void ufoShowLandingPrompt(bool show)
{
    if (CQEXHud* hud = CQEXHud::Instance())
        hud->SetShowUFOLandingPrompt(show);
}

} // namespace

void CGameOidUfo::SetHatchCone(CUFOHatchConeMesh* cone)
{
    mpHatchCone = cone;
}

// The trigger does not follow the saucer by itself. Callers run this after setting the new
// position and yaw.
void CGameOidUfo::_moveEntryZone()
{
    if (!mpEntryZone)
        return;
    Qorv::Vector3 at;
    CalcEnterExitTriggerPosition(at);
    mpEntryZone->SetControlPos(at);
}

// ---- the leave request and the descent ----

CLandingPad* CGameOidUfo::GetNearbyLandingPad() const
{
    CLandingPad* pad = CLandingPad::FindClosestUFOLandingPad(mPosition);
    if (!pad || !mpParams)
        return nullptr;
    const Qorv::Vector3 at = ufoPadPos(*pad);
    const float dx = at.x - mPosition.x;
    const float dz = at.z - mPosition.z;
    return dx * dx + dz * dz <= mpParams->mfLandingZoneRadius ? pad : nullptr;
}

void CGameOidUfo::ManageExitToZeth()
{
    const CLocalPlayer* player = GetLocalPlayer();
    CLandingPad* pad = GetNearbyLandingPad();
    const bool mayLeave = player && (player->GetFlags() & CLocalPlayer::kFlagSwitchToZethAllowed);
    const bool offered = pad && !(muSequenceFlags & kSequenceLanding) && !mbPendingExit && !mbPendingRearm && mayLeave;
    // Set on each call, so the prompt goes away as soon as one of the conditions fails.
    ufoShowLandingPrompt(offered);
    if (!offered)
        return;
    if (!_checkUfoAction(ProtoControls::ACTION_EXIT_SAUCER) || (muUfoFlags & kUfoFlagChangeInProgress))
        return;
    mpTargetPad = pad;
    // Kept beside the pad pointer because mpTargetPad is dropped at touchdown, while the camera
    // and the skip still need the place.
    mLandingPoint = ufoPadPos(*pad);
    muSequenceFlags |= kSequenceLanding;
    pad->Activate(false);
    pad->TriggerClearingExplosion();
    _startLanding();
}

void CGameOidUfo::_startLanding()
{
    // ManageExitToZeth is not called while the landing flag is up, so the prompt has to be taken
    // down here.
    ufoShowLandingPrompt(false);
    _changeWeapon(kWeaponNone, false);
    // A cloak change already under way is left to run, since another toggle would work against it.
    if (IsCloaked() && !mbCloakTransition)
        _toggleCloaking();
    if (mpTargetPad)
        mfLandingTargetYaw = ufoPadYaw(*mpTargetPad);
    if (CLocalPlayer* player = GetLocalPlayer())
    {
        player->AimTransitionCamera(this);
        player->SwitchCam(CLocalPlayer::kCameraTransition, kLandingCameraBlend, false);
    }
    // Stays up after the landing flag is lowered, until the alien is out; it keeps _updateCameras
    // on the transition camera and the skip available.
    muSequenceFlags |= kSequenceExit;
    _showVisual(mpDowndraftEffect, true);
    _showFlyingEffect(false);
    ufoShowSkipPrompt(true);
}

// Moves the saucer in a straight line toward a point above the pad while it turns to the pad's
// yaw, and settles everything in the tick that reaches the point. MotionUpdate sees the lowered
// landing flag and starts the exit.
void CGameOidUfo::_doLanding(float dt)
{
    if (!mpTargetPad)
    {
        muSequenceFlags &= static_cast<uint8_t>(~kSequenceLanding);
        return;
    }
    const Qorv::Vector3 target = ufoPadPos(*mpTargetPad) + Qorv::Vector3(0.0f, ufoLandedHeight(mpParams), 0.0f);
    const float speed = mpParams ? (miSummonState != 0 ? mpParams->mfSummonedLandingSpeed : mpParams->mfLandingSpeed)
                                 : 0.0f;
    const Qorv::Vector3 toward = target - mPosition;
    const float distance = std::sqrt(Qorv::Dot(toward, toward));
    // A saucer without its tuning has no speeds: it is down at once.
    const float step = mpParams ? speed * dt : distance + 1.0f;
    float delta = (mfYaw - mfLandingTargetYaw) / Qorv::kPi;
    // In half turns, brought into -1 to 1 so that the saucer turns the short way.
    while (delta > 1.0f)
        delta -= 2.0f;
    while (delta < -1.0f)
        delta += 2.0f;
    // Its sign is kept for _handleLandingCamera, which goes round the same way as the hull.
    mfLandingYawError = delta;
    if (std::fabs(delta) > kYawDeadBand)
        mfYaw -= delta * (mpParams ? mpParams->mfLandingTurnSpeed : 0.0f) * dt;
    if (mfYaw > Qorv::kPi)
        mfYaw -= 2.0f * Qorv::kPi;
    else if (mfYaw < -Qorv::kPi)
        mfYaw += 2.0f * Qorv::kPi;
    // Snapping to the target prevents an overshoot: with 0.3 left and a speed of 10 over 0.05
    // seconds, the step of 0.5 would pass it.
    if (distance < step)
    {
        mVelocity = Qorv::Vector3(0.0f, 0.0f, 0.0f);
        mPosition = target;
        muSequenceFlags &= static_cast<uint8_t>(~kSequenceLanding);
        // Not immediate, so this starts the timer that the pending exit waits for.
        _deployLegs(false);
        _showVisual(mpEntryExitEffect, true);
        if (mpHatchCone)
            mpHatchCone->Open(true);
        miLandedState = 1;
        if (miSummonState != 0)
            Qorv::Log::Info("UFO", "landed on %s", mpTargetPad->GetName());
        // The pad is released before the pointer is cleared. A summoned landing uses its own
        // delay.
        mpTargetPad->Deactivate(miSummonState != 0 ? kSummonPadDelay : kLandingPadDelay);
        mpTargetPad = nullptr;
    }
    else
    {
        // Distance can be 0 here only when the step is not above 0; the fixed direction then
        // avoids a division by zero.
        const Qorv::Vector3 unit = distance > 0.0f ? toward * (1.0f / distance) : Qorv::Vector3(0.0f, 0.0f, 1.0f);
        mPosition = mPosition + unit * step;
        _handleLandingCamera(dt);
    }
    mfPitch = 0.0f;
    mfRoll = 0.0f;
}

// Places the camera at a fixed horizontal distance from the saucer, swinging its bearing toward
// the saucer's yaw and lowering it. It works from the camera's present place, so _startLanding has
// to aim the transition camera first.
void CGameOidUfo::_handleLandingCamera(float dt)
{
    CLocalPlayer* player = GetLocalPlayer();
    Qorv::Vector3 eye;
    if (!player || !mpParams || !player->GetTransitionCameraPos(eye))
        return;
    if (mpTargetPad)
        mLandingPoint = ufoPadPos(*mpTargetPad);
    const Qorv::Vector3 look = mPosition - eye;
    float c = std::atan2(look.x, look.z);
    // The rate is in degrees per second: 90 over 0.05 seconds is 4.5 degrees, about 0.079 radians.
    const float r = mpParams->mfCameraTurnRate * Qorv::kPi / 180.0f * dt;
    // Within one step the bearing takes the saucer's yaw exactly, which puts the camera straight
    // behind it and stops it from swinging to and fro.
    if (std::fabs(mfYaw - c) < r)
        c = mfYaw;
    else if (mfLandingYawError >= 0.0f)
        c -= r;
    else
        c += r;
    eye.x = mPosition.x - std::sin(c) * mpParams->mfExitCamXZOffset;
    eye.z = mPosition.z - std::cos(c) * mpParams->mfExitCamXZOffset;
    const float floor = mLandingPoint.y + mpParams->mfExitCamYOffset;
    // Only lowers the camera, and never below the offset above the landing point. A camera already
    // lower keeps its height.
    if (eye.y > floor)
        eye.y = std::max(eye.y - mpParams->mfCameraDescentRate * dt, floor);
    player->PlaceTransitionCamera(eye);
}

// ---- the alien out ----

void CGameOidUfo::_startExitFromUfo()
{
    mbPendingExit = true;
}

// ExitSaucer gets the hatch and exit points before SetAvatarMode makes the alien the avatar. After
// that the saucer may no longer be active, which is why _preCollideUpdateActive tests IsActive
// after the move.
void CGameOidUfo::_doExitFromUfo()
{
    CLocalPlayer* player = GetLocalPlayer();
    if (!player)
        return;
    Qorv::Vector3 hatch;
    Qorv::Vector3 exit;
    GetHatchEntryPoint(hatch);
    CalcEnterExitTriggerPosition(exit);
    if (mpEntryZone)
        mpEntryZone->SetControlPos(exit);
    const int index = player->GetLocalPlayerIndex();
    player->ExitSaucer(hatch, exit, mfYaw);
    ProtoControls::LosePointer(index);
    if (mpParams)
        if (auto* sound = ObjectReferenceAs<CSoundArchetype>(mpParams->mpExitSound))
            SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
    _showVisual(mpDowndraftEffect, false);
    Qorv::Log::Info("UFO", "player %d left", GetPlayerId());
    // The alien starts at the hatch, where its exit flight begins.
    const float yaw = mfYaw;
    player->SetAvatarMode(CPlayer::kAvatarModeZeth, &hatch, &yaw);
    muSequenceFlags &= static_cast<uint8_t>(~kSequenceExit);
}

// Brings about the end of the landing at once, from any point of the descent or the wait for the
// legs. Unlike _doExitFromUfo it puts the alien at the pad's position, with no flight from the
// hatch.
void CGameOidUfo::SkipExitSequence()
{
    muSequenceFlags &= static_cast<uint8_t>(~(kSequenceLanding | kSequenceExit));
    CLandingPad* pad = GetNearbyLandingPad();
    // A pad in reach comes first and the one being landed on second. With neither, the saucer
    // stays where it is and the alien goes to the saved landing point.
    if (!pad)
        pad = mpTargetPad;
    Qorv::Vector3 padPos = pad ? ufoPadPos(*pad) : mLandingPoint;
    if (pad)
    {
        mLandingPoint = padPos;
        mPosition = padPos + Qorv::Vector3(0.0f, ufoLandedHeight(mpParams), 0.0f);
    }
    if (mpTargetPad)
    {
        mpTargetPad->Deactivate(0.0f);
        mpTargetPad = nullptr;
    }
    mVelocity = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mfYaw = mfLandingTargetYaw;
    mfPitch = 0.0f;
    mfRoll = 0.0f;
    _moveEntryZone();
    // _deployLegs does nothing when the legs count as deployed, so the flag is lowered to force
    // legs still coming out into their final pose.
    mbLegsDeployed = false;
    _deployLegs(true);
    miLandedState = 1;
    // Otherwise MotionUpdate could let the alien out a second time.
    mbPendingExit = false;
    muUfoFlags &= ~(kUfoFlagCloaked | kUfoFlagForcedUncloak);
    _applyCloakStateQuietly();
    CLocalPlayer* player = GetLocalPlayer();
    if (!player)
        return;
    const int index = player->GetLocalPlayerIndex();
    Qorv::Log::Info("UFO", "player %d left", GetPlayerId());
    player->SwitchCam(CLocalPlayer::kCameraZeth, 0.0f, false);
    const float yaw = mfYaw;
    player->SetAvatarMode(CPlayer::kAvatarModeZeth, &padPos, &yaw);
    ProtoControls::LosePointer(index);
}

// ---- the alien in ----

void CGameOidUfo::StartTakeoff(bool immediate)
{
    Qorv::CallTrace::Record("CGameOidUfo::StartTakeoff", immediate ? 1 : 0);
    _retractLegs(immediate);
    _showVisual(mpEntryExitEffect, false);
    if (mpHatchCone)
        mpHatchCone->Close();
    // The ground measurement below and in flight is handed this phantom, so it goes in first.
    if (!IsRaycastPhantomAdded())
        AddRaycastPhantom();
    if (!immediate)
    {
        _showVisual(mpDowndraftEffect, true);
        mbPendingRearm = true;
        return;
    }
    mbPendingRearm = false;
    if (IsCloaked())
    {
        _changeWeapon(kWeaponNone, true);
    }
    else
    {
        _selectDeathRayObject();
    }
    // The floor is worked out from the height above ground, so this measurement has to come before
    // it.
    _updateHeightAboveGround();
    mfCeiling = _calculateFlightCeilingAltitude();
    mfFloor = _calculateFlightFloorAltitude();
    // The lower of the two, so that under a low ceiling the saucer does not start above it.
    mPosition.y = std::min(mfFloor, mfCeiling);
}

void CGameOidUfo::SkipEntrySequence()
{
    mbPendingRearm = false;
    muSequenceFlags &= static_cast<uint8_t>(~kSequenceTakeoff);
    ufoShowSkipPrompt(false);
    _updateHeightAboveGround();
    mfCeiling = _calculateFlightCeilingAltitude();
    mfFloor = _calculateFlightFloorAltitude();
    mPosition.y = std::min(mfFloor, mfCeiling);
    // The folding animation is requested and put at its end, so the legs are in the folded pose
    // when they are next shown.
    if (mpLegs)
    {
        mpLegs->RequestAnim(kUfoLegsIn, 0.0f);
        mpLegs->SetAnimTimePercentage(kUfoLegsIn, 1.0f);
    }
    _showVisual(mpLegs, false);
    // The legs are hidden already, so the timed hide is called off.
    mbPendingLegsHide = false;
    mbLegsDeployed = false;
    miLandedState = 0;
    _showVisual(mpDowndraftEffect, false);
    _showFlyingEffect(true);
    if (CLocalPlayer* player = GetLocalPlayer())
        player->SwitchCam(CLocalPlayer::kCameraUfo, 0.0f, false);
}

// The death ray's object is switched on, as the take-off leaves it; the
// weapon in hand stays what activation asked for.
void CGameOidUfo::_selectDeathRayObject()
{
    CWeaponUfo* ray = mapWeaponsUfo[kWeaponDeathRay] ? GetOwnWeapon(kWeaponDeathRay) : nullptr;
    if (!ray)
        return;
    ray->SwitchTo(false);
    // The object has just been switched on, so an EMP still in force is applied to it again.
    if (IsEMPActive())
        ray->SetEMPEffect(true);
}

// ---- legs ----

void CGameOidUfo::_startLegsTimer(const char* anim)
{
    const float seconds = mpLegs ? mpLegs->GetAnimDuration(anim) : 0.0f;
    muLegsTimerStart = CGameTimer::GetMilliseconds();
    muLegsTimerDuration = seconds > 0.0f ? static_cast<uint32_t>(seconds * 1000.0f) : 0u;
}

void CGameOidUfo::_deployLegs(bool immediate)
{
    if (mbLegsDeployed)
        return;
    // The legs of a disabled saucer are posed but not shown.
    if (IsEnabled())
        _showVisual(mpLegs, true);
    if (mpLegs)
    {
        mpLegs->RequestAnim(kUfoLegsOut, 0.0f);
        mpLegs->ForcePose();
    }
    if (immediate)
    {
        if (mpLegs)
            mpLegs->SetAnimTimePercentage(kUfoLegsOut, 1.0f);
        _showVisual(mpDowndraftEffect, false);
    }
    else
    {
        _startLegsTimer(kUfoLegsOut);
        // The timer is shared: a hide left over from _retractLegs would otherwise take the
        // deployed legs away when this animation ends.
        mbPendingLegsHide = false;
    }
    mbLegsDeployed = true;
}

void CGameOidUfo::_retractLegs(bool immediate)
{
    if (!mbLegsDeployed)
        return;
    if (mpLegs)
        mpLegs->RequestAnim(kUfoLegsIn, 0.0f);
    if (immediate)
    {
        if (mpLegs)
            mpLegs->SetAnimTimePercentage(kUfoLegsIn, 1.0f);
        _showVisual(mpLegs, false);
    }
    else
    {
        _startLegsTimer(kUfoLegsIn);
        // The legs stay visible while they fold; MotionUpdate or the parked update hides them when
        // the timer runs out.
        mbPendingLegsHide = true;
    }
    mbLegsDeployed = false;
}

// ---- placement ----

void CGameOidUfo::TeleportToLandingZone(const CLocatable& zone)
{
    Qorv::Vector3 pos;
    zone.GetProvidedPos(pos);
    Qorv::Quat rot;
    zone.GetProvidedRot(rot);
    // Only the yaw of the zone's rotation is used, so the saucer stands level on a tilted zone.
    _teleportToLandingZone(pos, Qorv::muGetYawFromQuat(rot), false);
}

// At a pad the saucer comes back landed, with its legs out; any other type brings it back in the
// air with its legs in, uncloaked and without its parked body. The script is told in both cases.
void CGameOidUfo::Respawn(const Qorv::Vector3& pos, float yaw, ERespawnType type)
{
    if (type == kRespawnAtLandingPad)
    {
        _teleportToLandingZone(pos, yaw, true);
    }
    else
    {
        mfPitch = 0.0f;
        mfRoll = 0.0f;
        CGameOidLocalAvatar::Respawn(pos, yaw, type);
        _setCloakState(false);
        _retractLegs(true);
        _showVisual(mpEntryExitEffect, false);
        _showFlyingEffect(true);
        _removeParkedBody();
        miLandedState = 0;
    }
    const CScriptCallSeam::SArg saucer = CScriptCallSeam::SArg::String("UFO");
    CScriptCallSeam::Call("GBL_OnPlayerDeath", &saucer, 1);
}

void CGameOidUfo::_teleportToLandingZone(Qorv::Vector3 pos, float yaw, bool asRespawn)
{
    mfPitch = 0.0f;
    mfRoll = 0.0f;
    // Saved before the height is added, so it is the zone's own level and not the saucer's.
    mLandingPoint = pos;
    pos.y += ufoLandedHeight(mpParams);
    if (asRespawn)
    {
        CGameOidLocalAvatar::Respawn(pos, yaw, kRespawnAtLandingPad);
    }
    else
    {
        Qorv::Quat rot;
        Qorv::muBuildQuatFromYaw(rot, yaw);
        _doTeleport(pos, rot, Qorv::Vector3(0.0f, 0.0f, 0.0f));
    }
    mPosition = pos;
    mfYaw = yaw;
    // Comes after the position and yaw have been set, so the trigger is moved for the new place.
    _moveEntryZone();
    // A disabled saucer is still placed with its legs in the final pose, but its cloak, entry
    // effect and hatch are left alone.
    const bool enabled = IsEnabled();
    if (enabled)
        _setCloakState(false);
    _deployLegs(true);
    _showFlyingEffect(false);
    if (enabled)
    {
        _showVisual(mpEntryExitEffect, true);
        if (mpHatchCone)
            mpHatchCone->Open(true);
    }
    // A flown saucer keeps its parked body out: its obstacle sphere would find it and hold it on the pad.
    if (!IsActive())
        _addParkedBody();
    miLandedState = 1;
}
