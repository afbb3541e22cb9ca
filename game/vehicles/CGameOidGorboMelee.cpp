// The mech's attack control: the attack modes with their cycling and
// selector, the battery with its drain, warning, forced exit and recharge,
// the per-tick melee logic, the contextual attack, the club, hop landings
// and the animation notifications that time the attacks (the grab, throw,
// eating, belch, wind and heat beam are CGameOidGorboGrab.cpp's and
// CGameOidGorboBelch.cpp's, the footsteps CGameOidGorboAnims.cpp's and the
// cameras CGameOidGorboCameras.cpp's).
#include "game/vehicles/CGameOidGorbo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/VectorMath.h"
#include "engine/core/system/CallTrace.h"
#include "framework/anim/CAnimObject.h"
#include "framework/camera/CCameraShake.h"
#include "framework/effect/CDecalSpawner.h"
#include "framework/event/CGameEvent.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/media/CCutscene.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/StunZoneManager.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CVibration.h"
#include "game/vehicles/CGorboWeaponSelector.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "game/vehicles/mech/CWeaponHeatBeamEyes.h"

namespace {

// Indexed directly by EGorboAttackMode, so the order here has to follow the enum.
// GetGorboAttackModeTagName checks the range before it reads an entry.
const char* const kMeleeModeTags[CGameOidGorbo::kAttackModeCount] = {
    "HUD_GORBO_BELCH", "HUD_GORBO_HEATBEAM", "HUD_GORBO_WINDBREAKER", "HUD_GORBO_BIGBUTT", "HUD_GORBO_GRAB"};

// The wait between an attack press and the contextual attack. A grab that starts within it cancels
// the pending attack, so one press does not do both.
constexpr uint32_t kMeleeContextMs = 100;
constexpr int kMeleeStunFlags = 30;
// A fraction of the throw animation. A swing that has already run further than this restarts the
// throw from its beginning instead of joining it near its end.
constexpr float kMeleeThrowRestart = 0.67f;
constexpr float kMeleeThrowBlend = 0.01f;
constexpr float kMeleeDecalLift = 0.1f;
constexpr float kMeleeDecalDrop = -1.5f;
// The upper limit of the voice roll, so mfAttackVoiceChance is measured on a scale up to 100 and
// not as a fraction of one.
constexpr float kMeleeVoiceRoll = 100.0f;
// Unlockable 4 keeps the mech's battery full.
constexpr unsigned int kMeleeUnlockableFullBattery = 4;
// Inventory item 41: the fastest recharge in whole seconds.
constexpr unsigned int kMeleeItemFastestRecharge = 41;

// The time stamp in game milliseconds. Durations are taken as unsigned differences of two of
// these, which stay right across a wrap of the counter.
uint32_t meleeNow()
{
    return CGameTimer::suGameTimerLowerOrderMilliseconds;
}

// Zero and negative times give 0, because converting a negative float to an unsigned integer is
// undefined. 0.25 seconds gives 250.
uint32_t meleeMilliseconds(float seconds)
{
    return seconds > 0.0f ? static_cast<uint32_t>(seconds * 1000.0f) : 0u;
}

// A reference that does not resolve to a sound archetype is passed over silently, so callers need
// to check only mpParams.
void meleePlaySound(void* reference, const Qorv::Vector3& at)
{
    if (CSoundArchetype* sound = ObjectReferenceAs<CSoundArchetype>(reference))
        SoundManager::PlayFireAndForget(sound, at, 1.0f);
}

CInventoryManager* meleeInventory()
{
    return CInventoryManager::IsInited() ? CInventoryManager::Instance() : nullptr;
}

// While a cutscene is active the battery does not drain and the low battery warning stays quiet.
bool meleeCutscene()
{
    return CCutscene::GetActiveCutscene() != nullptr;
}

// The zone starts and ends at the same point. The player id is passed on as the inflictor, so what
// the zone hurts is credited to the driver.
void meleeAddStunZone(const Qorv::Vector3& at, void* reference, CGameOidGorbo* mech)
{
    if (auto* block = ObjectReferenceAs<CParamBlockStunAndDamage>(reference))
        StunZoneManager::AddStunZone(at, at, kMeleeStunFlags, mech, true, block,
                                     static_cast<EInflictorType>(mech->GetPlayerId()), nullptr);
}

void meleeShake(void* reference)
{
    if (auto* shake = ObjectReferenceAs<CCameraShake>(reference))
        shake->Start(1.0f);
}

} // namespace

// ---- attack modes ----

const char* CGameOidGorbo::GetGorboAttackModeTagName(EGorboAttackMode mode)
{
    // The range check comes first, so a mode outside the table yields an empty string rather than
    // a read past its end.
    return mode >= 0 && mode < kAttackModeCount ? kMeleeModeTags[mode] : "";
}

// Only belch, heat beam and wind breaker can be allowed, each through its own upgrade in the
// inventory. Any other mode falls to the default and is refused, which is how the cycling skips
// it. Without an inventory nothing is allowed.
bool CGameOidGorbo::IsAllowedAttackMode(EGorboAttackMode mode)
{
    const CInventoryManager* inventory = meleeInventory();
    if (!inventory)
        return false;
    switch (mode)
    {
        case kAttackBelch:
            return inventory->IsUpgradeableUnlocked(CInventoryManager::kUpgradeableSpew, false);
        case kAttackHeatBeam:
            return inventory->IsUpgradeableUnlocked(CInventoryManager::kUpgradeableHeatBeamEyes, false);
        case kAttackWindBreaker:
            return inventory->IsUpgradeableUnlocked(CInventoryManager::kUpgradeableWindbreak, false);
        default:
            return false;
    }
}

// Brings the heat beam weapon in line with meAttackMode. It reads the mode, so it has to run after
// the mode has been assigned; a mech without the weapon skips it.
void CGameOidGorbo::_armForAttackMode()
{
    if (!mpHeatBeam)
        return;
    if (meAttackMode == kAttackHeatBeam)
        mpHeatBeam->SwitchTo(false);
    else
        mpHeatBeam->SwitchFrom(true);
}

void CGameOidGorbo::_playChangeWeaponSound()
{
    if (mpParams)
        meleePlaySound(mpParams->mpChangeWeaponSoundArch, mPosition);
}

// Returns whether the mech is in the requested mode afterwards. Asking for the current mode
// succeeds at once, without the allowed check, the rearming or the sound.
bool CGameOidGorbo::_setGorboAttackMode(EGorboAttackMode mode)
{
    if (mode == meAttackMode)
        return true;
    if (!IsAllowedAttackMode(mode))
        return false;
    meAttackMode = mode;
    _armForAttackMode();
    _playChangeWeaponSound();
    return true;
}

void CGameOidGorbo::_switchToNextAllowedAttackMode()
{
    // The search makes as many steps as there are modes, so the last one comes back to the current
    // mode. With five modes and a start at 3 it tries 4, 0, 1, 2 and then 3. If only the current
    // mode is allowed it is kept, and the change sound still plays.
    int mode = meAttackMode;
    bool found = false;
    for (int i = 0; i < kAttackModeCount && !found; ++i)
    {
        mode = (mode + 1) % kAttackModeCount;
        found = IsAllowedAttackMode(static_cast<EGorboAttackMode>(mode));
    }
    // Nothing allowed: belch, allowed or not.
    meAttackMode = found ? static_cast<EGorboAttackMode>(mode) : kAttackBelch;
    _armForAttackMode();
    _playChangeWeaponSound();
}

void CGameOidGorbo::_switchToPrevAllowedAttackMode()
{
    int mode = meAttackMode;
    bool found = false;
    for (int i = 0; i < kAttackModeCount && !found; ++i)
    {
        // Wrapping before the decrement keeps the index from going negative: from 0 it becomes the
        // count and then the last mode.
        if (mode == 0)
            mode = kAttackModeCount;
        --mode;
        found = IsAllowedAttackMode(static_cast<EGorboAttackMode>(mode));
    }
    meAttackMode = found ? static_cast<EGorboAttackMode>(mode) : kAttackBelch;
    _armForAttackMode();
    _playChangeWeaponSound();
}

void CGameOidGorbo::_beginAttackModeSelect()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_beginAttackModeSelect");
    if (CGorboWeaponSelector* selector = CGorboWeaponSelector::spInstance)
        selector->SetActive(true);
    // Set even when there is no selector object, because it records that BeginWeaponSelect was
    // called for the player and must be matched by EndWeaponSelect.
    miSelectorOpen = 1;
    if (CLocalPlayer* player = GetLocalPlayer())
        player->BeginWeaponSelect();
}

bool CGameOidGorbo::IsWeaponSelectorActive() const
{
    const CGorboWeaponSelector* selector = CGorboWeaponSelector::spInstance;
    return selector && selector->IsActive();
}

// Does nothing for as long as the select action holds. On release it closes the selector, takes
// over the highlighted mode and ends the player's selection.
void CGameOidGorbo::WeaponSelectUpdate(float)
{
    if (_gorboAction(ProtoControls::ACTION_WEAPON_SELECT))
        return;
    CGorboWeaponSelector* selector = CGorboWeaponSelector::spInstance;
    miSelectorOpen = 0;
    if (selector)
    {
        selector->SetActive(false);
        const int index = selector->GetCurrentIndex();
        // An index outside the modes leaves the current mode alone, and _setGorboAttackMode still
        // refuses a highlighted mode that is not unlocked.
        if (index >= 0 && index < kAttackModeCount)
            _setGorboAttackMode(static_cast<EGorboAttackMode>(index));
    }
    if (CLocalPlayer* player = GetLocalPlayer())
        player->EndWeaponSelect();
}

// Closes the selector without taking over the highlighted mode, unlike a release in
// WeaponSelectUpdate. The early return keeps EndWeaponSelect from being called for a selection
// that was not open.
void CGameOidGorbo::_clearGorboSelectMode()
{
    if (!miSelectorOpen)
        return;
    miSelectorOpen = 0;
    if (CGorboWeaponSelector* selector = CGorboWeaponSelector::spInstance)
        selector->SetActive(false);
    if (CLocalPlayer* player = GetLocalPlayer())
        player->EndWeaponSelect();
}

void CGameOidGorbo::_onVehicleActivate()
{
    // An upgrade may not be unlocked when the driver gets in, so the next allowed mode is looked
    // for. From mode 3 of five it tries 4, 0, 1 and 2. Unlike the cycling it plays no sound, and
    // it keeps the old mode if none is allowed.
    if (!IsAllowedAttackMode(meAttackMode))
        for (int i = 1; i < kAttackModeCount; ++i)
        {
            const auto mode = static_cast<EGorboAttackMode>((meAttackMode + i) % kAttackModeCount);
            if (IsAllowedAttackMode(mode))
            {
                meAttackMode = mode;
                break;
            }
        }
    _armForAttackMode();
}

void CGameOidGorbo::_onVehicleDeactivate()
{
    // mbDischarged is set by _updateChargeState when an empty battery forces the driver out, and
    // it stays set until AddCharge fills the battery again. The antenna therefore comes out only
    // for a flat mech, and not during an EMP.
    if (!IsEMPActive() && mFlags.mbDischarged)
        _deployAntenna();
    if (mpLowBatterySound)
        mpLowBatterySound->Stop();
    _clearGorboSelectMode();
}

// ---- battery ----

float CGameOidGorbo::GetBatteryAsPercent() const
{
    // A ratio and not a number of percent: a charge of 30 out of 120 gives 0.25. A mech without a
    // maximum charge reads as empty instead of dividing by zero.
    return mfMaxCharge > 0.0f ? mfCharge / mfMaxCharge : 0.0f;
}

float CGameOidGorbo::GetHealthWarningRatio() const
{
    return mpParams ? mpParams->mfBatteryWarningThresholdRatio : 0.0f;
}

float CGameOidGorbo::GetHealthHiddenRatio() const
{
    return mpParams ? mpParams->mfBatteryHiddenThresholdRatio : 0.0f;
}

// The amount is taken straight off the charge, so the caller has already multiplied its time by
// the cost per second. The charge stops at zero.
void CGameOidGorbo::_decreaseBattery(float seconds)
{
    if (meleeCutscene())
        return;
    mfCharge = std::max(0.0f, mfCharge - seconds);
}

// Adds charge in portions and times the whole recharge. The first portion with noTiming false
// starts the clock, and the portion that reaches the maximum stops it and records the result. A
// knocked out mech or one under EMP takes no charge.
void CGameOidGorbo::AddCharge(float amount, bool noTiming)
{
    Qorv::CallTrace::Record("CGameOidGorbo::AddCharge", static_cast<int>(amount), noTiming ? 1 : 0);
    if (mFlags.mbKnockedOut || IsEMPActive())
        return;
    mfCharge += amount;
    if (!mFlags.mbChargeTimingStarted && !noTiming)
    {
        mFlags.mbChargeTimingStarted = true;
        muChargeStart = meleeNow();
    }
    if (mfCharge < mfMaxCharge)
        return;
    // Reaching the maximum clamps the surplus and ends the discharged state. This happens for
    // untimed charges too; the statistics and the sound below are kept for a timed recharge.
    mfCharge = mfMaxCharge;
    mFlags.mbDischarged = false;
    _retractAntenna();
    if (!mFlags.mbChargeTimingStarted)
        return;
    mFlags.mbChargeTimingStarted = false;
    if (CInventoryManager* inventory = meleeInventory())
    {
        inventory->AddToItemCount(CInventoryManager::InventoryItemSpec(CInventoryManager::kItemMechBatteryRecharges),
                                  1);
        // The inventory keeps the smaller value, so this is a best time. The division drops the
        // fraction: 12700 milliseconds count as 12 seconds.
        inventory->SetItemCountIfLessor(
            CInventoryManager::InventoryItemSpec(
                static_cast<CInventoryManager::EInventoryItemGeneral>(kMeleeItemFastestRecharge)),
            (meleeNow() - muChargeStart) / 1000u);
    }
    if (mpParams)
        meleePlaySound(mpParams->mpDoneChargingSoundRef, mPosition);
}

// Returns true only on the tick in which an empty battery forces the driver out. Otherwise it
// drains the battery and keeps the warning sound and the warning event in step with the charge.
bool CGameOidGorbo::_updateChargeState(float dt)
{
    const CParamBlockGorbo* pb = mpParams;
    _decreaseBattery(dt * (pb ? pb->mfBatteryCostPerSec : 0.0f));
    const CInventoryManager* inventory = meleeInventory();
    // Refilling after the drain and before the empty test means that this unlockable also prevents
    // the forced exit.
    if (inventory && inventory->IsUnlockableSelected(kMeleeUnlockableFullBattery) && !mFlags.mbKnockedOut)
        mfCharge = mfMaxCharge;
    // The exit waits until the hatch is at rest and the attack animation is over, so an attack
    // that is under way plays to its end on an empty battery.
    if (mfCharge <= 0.0f && !mFlags.mbHatchTransition && !mFlags.mbHatchPartialPlaying &&
        mAttackAnimTimer.HasRunOut())
    {
        Qorv::CallTrace::Record("CGameOidGorbo::_updateChargeState");
        // The carried prop and the heat beam are let go before the exit starts, so neither stays
        // attached to a mech that nobody drives.
        _dropCarry();
        _stopHeatBeamAction();
        _startExitFromGorbo();
        mFlags.mbDischarged = true;
        if (pb)
            _vibrationPlaySequence(ObjectReferenceAs<CVibrationSequence>(pb->mpDischargeVibSeq));
        return true;
    }
    if (meleeCutscene())
    {
        if (mpLowBatterySound)
            mpLowBatterySound->Stop();
        return false;
    }
    // With a maximum of 120 and a ratio of 0.25 the warning begins at a charge of 30. Without
    // parameters the threshold is 0.
    const float threshold = mfMaxCharge * (pb ? pb->mfBatteryWarningThresholdRatio : 0.0f);
    if (mfCharge > threshold)
    {
        mFlags.mbLowBatteryWarned = false;
        if (mpLowBatterySound)
            mpLowBatterySound->Stop();
        return false;
    }
    if (mpLowBatterySound)
    {
        mpLowBatterySound->Teleport(mPosition, Qorv::Vector3(0.0f, 0.0f, 0.0f));
        if (!mpLowBatterySound->IsStarted())
            mpLowBatterySound->Play();
    }
    // The event goes out once for each fall below the threshold. The flag is cleared only when the
    // charge is above it again, while the sound is kept going every tick.
    if (!mFlags.mbLowBatteryWarned)
    {
        mFlags.mbLowBatteryWarned = true;
        _sendClassEvent(sBatteryLowWarningEvent);
    }
    return false;
}

// ---- the melee control ----

void CGameOidGorbo::HandleMeleeLogic(float dt)
{
    // 1. The heat beam follows the head every tick.
    if (mpHeatBeam)
    {
        Qorv::Vector3 aim;
        // The head's yaw is relative to the heading, so the two are added. The pitch is negated
        // for the spherical conversion.
        Qorv::muFromSphericalToVec(aim, mfHeadingYaw + mfHeatBeamYaw, -mfHeatBeamPitch, 1.0f);
        mpHeatBeam->UpdatePosition();
        mpHeatBeam->SetAimDirection(aim);
        // Idle, its lasers show where the driver points; without a live pointer, nothing.
        Qorv::Vector3 aimPoint;
        if (meAttackMode == kAttackHeatBeam && gActiveGorboController == this && _heatBeamPointerTarget(true, aimPoint))
            mpHeatBeam->SetAimPoint(aimPoint);
        mpHeatBeam->Update(dt, nullptr);
    }
    // 2. Nothing while the hatch moves or a jump plays.
    if (mFlags.mbHatchTransition || mFlags.mbJumpAnimPlaying)
        return;
    // 3. A finished attack animation.
    if (mFlags.mbAttackBusy && mAttackAnimTimer.HasRunOut() && !mFlags.mbHeatBeamActive)
    {
        mFlags.mbAttackBusy = false;
        // _doClubAction and the grab clear or withhold mbCarrying while they run, so it is given
        // back here if the prop is still in hand. A club that broke has cleared mbClubSwing and
        // does not come this way.
        if (mFlags.mbClubSwing)
        {
            mFlags.mbClubSwing = mFlags.mbClubHitDealt = mFlags.mbClubPushDealt = false;
            if (mpCarriedProp)
                mFlags.mbCarrying = true;
        }
        else if (mFlags.mbGrabObject)
        {
            mFlags.mbGrabObject = mFlags.mbGrabConnected = false;
            if (mpCarriedProp && mFlags.mbGrabbedProp)
                mFlags.mbCarrying = true;
        }
        else if (mFlags.mbKnockedDown && miMeleePhase == 1)
        {
            // A knock-down has two parts. The first end of the timer only moves it to phase 2 and
            // keeps the mech busy; an end found in phase 2 goes on to _clearMeleeState.
            miMeleePhase = 2;
            mFlags.mbAttackBusy = true;
        }
        else
            _clearMeleeState();
    }
    // 4. The club's push, once its delay after the hit has passed.
    if (mFlags.mbClubSwing && mClubEatTimer.HasRunOut() && mFlags.mbClubHitDealt && !mFlags.mbClubPushDealt)
    {
        // Marked before the push so that it happens once per swing. mbClubHitDealt is required
        // because the timer is started only by the hit, and before that it may still read as run
        // out from an earlier swing.
        mFlags.mbClubPushDealt = true;
        _doClubPush();
    }
    // 5. Mode input.
    if (!mFlags.mbAttackBusy)
    {
        if (_gorboAction(ProtoControls::ACTION_GORBO_WEAPON_SELECT))
            _beginAttackModeSelect();
        else if (_gorboAction(ProtoControls::ACTION_GORBO_WEAPON_NEXT))
            _switchToNextAllowedAttackMode();
        else if (_gorboAction(ProtoControls::ACTION_GORBO_WEAPON_PREV))
            _switchToPrevAllowedAttackMode();
    }
    // 6. The release window after letting go of the grab.
    if (!mFlags.mbReleaseWindow)
    {
        // Opens the window only; its outcome is decided from the next tick on. A swing inside the
        // window throws the prop, and if the window passes without one the prop is dropped.
        if (mFlags.mbCarryInputArmed && mFlags.mbCarrying && _gorboAction(ProtoControls::ACTION_GORBO_NO_GRAB))
        {
            mFlags.mbReleaseWindow = true;
            mReleaseTimer.Start(mReleaseTimer.muDuration);
        }
    }
    else if (!mReleaseTimer.HasRunOut())
    {
        if (_gorboAction(ProtoControls::ACTION_GORBO_MELEE_SWING))
        {
            mFlags.mbReleaseWindow = false;
            _doThrowAction();
        }
    }
    else
    {
        mFlags.mbReleaseWindow = false;
        _dropCarry();
    }
    // 7. Attack input.
    if (!mFlags.mbAttackBusy && !mFlags.mbWindBreakerRequested && !mFlags.mbBelchRequested &&
        !mFlags.mbKnockDownRequested)
        _checkAttackAction(dt);
    else
        mFlags.mbBothGrabButtonsHeld = false;
    // 8. Running attacks.
    if (mFlags.mbHeatBeamActive)
        _updateHeatBeam(dt);
    // The running attacks come after the input, so a beam or belch is updated with the state that
    // this tick's input has left.
    if (mFlags.mbBelchActive && mFlags.mbBelchDamaging)
        _updateBelch(dt, _belchLevel());
    if (mFlags.mbBelchLeftoverPending && !mFlags.mbBelchActive)
        _completeBelch();
    // 9. Special attacks start once the mech stands still.
    if (_isGorboStationary())
    {
        // _doContextualAction only asks for a belch or a wind. The request waits here while the
        // mech slows down, and step 7 takes no new attack input as long as it is pending.
        if (mFlags.mbBelchRequested)
        {
            mFlags.mbBelchRequested = false;
            mFlags.mbBelchActive = mFlags.mbAttackBusy = true;
            _manageSpecialAttackCam();
        }
        if (mFlags.mbWindBreakerRequested)
        {
            mFlags.mbWindBreakerRequested = false;
            mFlags.mbWindBreakerActive = mFlags.mbAttackBusy = true;
            _manageSpecialAttackCam();
        }
    }
    // 10. A knock-down starts.
    if (mFlags.mbKnockDownRequested)
    {
        mFlags.mbKnockDownRequested = false;
        mFlags.mbKnockedDown = mFlags.mbAttackBusy = true;
        // Phase 1 is what step 3 looks for when the timer ends. Clearing the speed stops the mech
        // at once instead of letting it slow down.
        miMeleePhase = 1;
        mfSpeed = 0.0f;
    }
    // 11. Letting go of the grab soon after a swing turns the swing into a throw.
    if (mFlags.mbClubSwing && !mReleaseTimer.HasRunOut() && _gorboAction(ProtoControls::ACTION_GORBO_NO_GRAB))
    {
        mFlags.mbClubSwing = false;
        float t = 0.0f;
        float throwLength = 0.0f;
        if (mpAnimOb)
        {
            // The position in the swing in seconds, which is carried over into the throw. At 0.25
            // of a 1.2 second swing t is 0.3; in a 1 second throw f is then 0.3, and 700
            // milliseconds are left.
            t = mpAnimOb->GetAnimTimePercentage("grabclub_partial") * mpAnimOb->GetAnimDuration("grabclub_partial");
            mpAnimOb->RequestSubAnimBlend("grabclub_partial", 0.0f, kMeleeThrowBlend);
            throwLength = mpAnimOb->GetAnimDuration("grabthrow_partial");
        }
        float f = throwLength > 0.0f ? t / throwLength : 0.0f;
        // Past the limit both values return to zero, so the remaining time below matches the
        // restarted animation. With t at 0.9 of a 1 second throw the full 1000 milliseconds are
        // started.
        if (f > kMeleeThrowRestart)
            f = t = 0.0f;
        if (mpAnimOb)
        {
            mpAnimOb->RequestSubAnimBlend("grabthrow_partial", 1.0f, kMeleeThrowBlend);
            mpAnimOb->SetAnimTimePercentage("grabthrow_partial", f);
        }
        mAttackAnimTimer.Start(meleeMilliseconds(throwLength - t));
        // Prepares the throw and releases the prop in the same tick. A throw from the release
        // window calls only _doThrowAction and leaves the release to the GORBOTHROW notification.
        _doThrowAction();
        _doGorboThrow();
    }
}

// Called only when no attack is running or requested. It decides between grab, club and contextual
// attack, and whether the grab input governs a prop in hand. Until mbCarryInputArmed is set, an
// attack press drops the prop.
void CGameOidGorbo::_checkAttackAction(float)
{
    // 1. Grab, club and arming the carry input.
    if (!mFlags.mbGrabObject && !mFlags.mbCarrying && !mFlags.mbThrowing && !mFlags.mbClubSwing &&
        !mFlags.mbGrabHuman)
    {
        if (_gorboAction(ProtoControls::ACTION_GORBO_GRAB))
        {
            _doGrabAction();
            // Discards an attack press that is still waiting, so it does not fire on top of the
            // grab.
            mFlags.mbContextPending = false;
        }
    }
    else if (mFlags.mbCarrying)
    {
        if (_gorboAction(ProtoControls::ACTION_GORBO_ATTACK_SWING) && mAttackAnimTimer.HasRunOut())
        {
            _doClubAction();
            // Starts the time in which letting go still turns this swing into a throw, which is
            // step 11 of HandleMeleeLogic.
            mReleaseTimer.Start(mReleaseTimer.muDuration);
        }
        if (_gorboAction(ProtoControls::ACTION_GORBO_GRAB) && !mFlags.mbCarryInputArmed)
            mFlags.mbCarryInputArmed = true;
    }
    // 2. Attack presses, unless the grab input governs a carried prop.
    if (!(mFlags.mbCarrying && mFlags.mbCarryInputArmed))
    {
        bool first = false;
        bool second = false;
        _gorboGrabButtons(first, second);
        // The flag is set by both buttons together and cleared only when the second is up. Letting
        // go of the first alone leaves it set, so the remaining button does not start a held
        // attack.
        if (first && second)
            mFlags.mbBothGrabButtonsHeld = true;
        else if (!second)
            mFlags.mbBothGrabButtonsHeld = false;
        // A new press starts or restarts the wait. The held action may start one only if none is
        // pending, since it would otherwise keep pushing the timer back and the attack would not
        // come.
        if (_gorboAction(ProtoControls::ACTION_GORBO_ATTACK) ||
            (!mFlags.mbContextPending && !mFlags.mbBothGrabButtonsHeld &&
             _gorboAction(ProtoControls::ACTION_GORBO_ATTACK_HELD)))
        {
            mFlags.mbContextPending = true;
            mContextTimer.Start(kMeleeContextMs);
        }
    }
    // 3. The contextual attack, 100 ms after the press.
    if (mFlags.mbContextPending && mContextTimer.HasRunOut())
    {
        // The prop is dropped first, and mbCarrying is read again below, so the attack goes ahead
        // only if the hands are really free.
        if (mFlags.mbCarrying && !mFlags.mbCarryInputArmed)
            _dropCarry();
        mFlags.mbContextPending = false;
        if (!mFlags.mbAttackBusy && !mFlags.mbCarrying)
            _doContextualAction();
    }
}

void CGameOidGorbo::_gorboGrabButtons(bool& first, bool& second) const
{
    first = second = false;
    if (const CLocalPlayer* player = GetLocalPlayer())
        ProtoControls::GetGorboGrabButtons(player->GetLocalPlayerIndex(), first, second);
}

// Starts the attack of the current mode. One that cannot start plays the invalid sound instead of
// a voice line.
void CGameOidGorbo::_doContextualAction()
{
    bool done = false;
    switch (meAttackMode)
    {
        case kAttackBelch:
            done = !mFlags.mbPushBackRunning && _doBelchAction();
            break;
        case kAttackHeatBeam:
            done = _doHeatBeamAction();
            // The beam makes the mech busy at once, whereas belch and wind become busy in
            // HandleMeleeLogic once the mech stands still.
            if (done)
                mFlags.mbAttackBusy = true;
            break;
        case kAttackWindBreaker:
            done = !mFlags.mbPushBackRunning && _doWindBreakerAction();
            break;
        default:
            break;
    }
    if (!done)
    {
        if (mpParams)
            meleePlaySound(mpParams->mpInvalidAttackSoundRef, mPosition);
        return;
    }
    _rollAttackVoice();
}

void CGameOidGorbo::_rollAttackVoice()
{
    // The voice line is checked before the roll, so a mech without one does not draw from the
    // shared random generator.
    if (!mpParams || !ObjectReferenceAs<CSoundArchetype>(mpParams->mpAttackVoiceLineRef))
        return;
    if (gLclRandom.frand(kMeleeVoiceRoll) < mpParams->mfAttackVoiceChance)
        meleePlaySound(mpParams->mpAttackVoiceLineRef, mPosition);
}

// The common end of an attack. It leaves the requested attacks and an active heat beam alone;
// mbCarrying is rebuilt from the prop pointer and not simply cleared.
void CGameOidGorbo::_clearMeleeState()
{
    mFlags.mbAttackBusy = false;
    mFlags.mbClubSwing = mFlags.mbClubHitDealt = mFlags.mbClubPushDealt = false;
    mFlags.mbGrabObject = mFlags.mbThrowing = mFlags.mbGrabConnected = mFlags.mbGrabHuman = false;
    mFlags.mbKnockedDown = mFlags.mbReleaseWindow = mFlags.mbWindTriggered = false;
    mFlags.mbWindBreakerActive = mFlags.mbBelchDamaging = mFlags.mbBelchActive = false;
    mFlags.mbCarrying = mpCarriedProp != nullptr;
    if (IsActive())
        _switchMovementCam();
    // Whatever waits for this timer, such as the forced exit on an empty battery, can go on at
    // once.
    mAttackAnimTimer.Expire();
}

bool CGameOidGorbo::_isGorboStationary() const
{
    // The threshold is compared with the squared speed: 0.04 means slower than 0.2. Without
    // parameters it is 0, the strict comparison fails even at rest, and requested special attacks
    // do not start.
    const float threshold = mpParams ? mpParams->mfStationaryVelocityThreshold : 0.0f;
    return mfSpeed * mfSpeed < threshold;
}

// ---- the club ----

void CGameOidGorbo::_doClubAction()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_doClubAction");
    // mbCarrying is off during the swing, which keeps the carry and release input out of it.
    // mpCarriedProp keeps the prop, and the end of the swing sets the flag again.
    mFlags.mbCarrying = false;
    mFlags.mbClubSwing = mFlags.mbAttackBusy = true;
    if (CLocalPlayer* player = GetLocalPlayer())
        player->FreezeCameraControlTemporarily(mpParams ? mpParams->mfThrowCameraFreezeTime : 0.0f);
    if (mpParams)
        meleePlaySound(mpParams->mpClubSwingSoundRef, mPosition);
    _sendClassEvent(sClubEvent);
}

// The offset is sideways in x, up in y and forward in z. With the heading along +Z the right
// vector is (1, 0, 0), so an offset of (0.5, 1, 2) is added as it stands. It turns with the
// walking heading, not with the facing.
void CGameOidGorbo::_calcClubZonePosition(Qorv::Vector3& out) const
{
    Qorv::Vector3 h;
    Qorv::muGetHeadingVecFromYaw(h, mfHeadingYaw);
    const Qorv::Vector3 right(h.z, 0.0f, -h.x);
    const Qorv::Vector3 offset = mpParams ? mpParams->mClubHitOffset : Qorv::Vector3(0.0f, 0.0f, 0.0f);
    out = mPosition + right * offset.x + Qorv::Vector3(0.0f, offset.y, 0.0f) + h * offset.z;
}

void CGameOidGorbo::_triggerClubDamage()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_triggerClubDamage");
    // The prop can be gone by the time the animation reaches its hit. The swing is then called off
    // without damage, and the push has nothing left to follow.
    if (!mpCarriedProp)
    {
        mFlags.mbClubSwing = mFlags.mbClubHitDealt = mFlags.mbClubPushDealt = false;
        return;
    }
    mFlags.mbClubHitDealt = true;
    Qorv::Vector3 point;
    _calcClubZonePosition(point);
    const auto inflictor = static_cast<EInflictorType>(GetPlayerId());
    if (mpParams)
    {
        meleeAddStunZone(point, mpParams->mpClubStunAndDamage, this);
        meleeShake(mpParams->mpClubCameraShake);
        mClubEatTimer.Start(meleeMilliseconds(mpParams->mfClubPushDelay));
    }
    // Held in a local because _clearCarryTarget below lets go of the member.
    CGameOidProp* club = mpCarriedProp;
    if (club->SpendClubUse() <= 0)
    {
        Qorv::CallTrace::Record("CGameOidGorbo::ClubBroken");
        Qorv::Vector3 at;
        club->GetProvidedPos(at);
        // Damage equal to the remaining health uses the club up and credits the driver. With the
        // swing flags cleared no push follows, but the impact sound and vibration below still
        // play.
        club->TakeDamage(club->GetHealth(), kDamageActionMelee, kDamageGorboClub, at, inflictor);
        _clearCarryTarget();
        mFlags.mbClubSwing = mFlags.mbClubHitDealt = mFlags.mbClubPushDealt = false;
    }
    if (!mpParams)
        return;
    Qorv::CallTrace::Record("CGameOidGorbo::ClubImpact");
    meleePlaySound(mpParams->mpClubImpactSoundRef, point);
    _vibrationPlay(ObjectReferenceAs<CVibration>(mpParams->mpClubSlamVib));
}

void CGameOidGorbo::_doClubPush()
{
    Qorv::Vector3 point;
    _calcClubZonePosition(point);
    const float speed = mpParams ? mpParams->mfClubPushVelocity : 0.0f;
    // Walking down from the last entry means that removing the current one does not shift those
    // still to be visited.
    for (int i = maiZoneCounts[kZoneClub] - 1; i >= 0; --i)
    {
        CGameOidProp* prop = mapZoneProps[kZoneClub][i];
        Qorv::Vector3 at;
        prop->GetProvidedPos(at);
        Qorv::Vector3 d = at - point;
        // Flattened before it is normalised, so props are pushed along the ground at the full
        // speed whatever their height relative to the club.
        d.y = 0.0f;
        d = Qorv::VectorNormalisedOrZ(d);
        prop->GorboStomp(d, speed);
    }
}

// ---- hops ----

void CGameOidGorbo::_triggerHopLanding(bool big)
{
    Qorv::CallTrace::Record("CGameOidGorbo::_triggerHopLanding", big ? 1 : 0);
    // Recorded before the parameters are checked, so the kind of the last landing is known even
    // when no effect can play.
    miLastHopLanding = big ? 1 : 0;
    if (!mpParams)
        return;
    const CParamBlockGorbo& pb = *mpParams;
    if (big)
    {
        meleeAddStunZone(mPosition, pb.mpHopStunAndDamage, this);
        meleeAddStunZone(mPosition, pb.mp2ndHopStunAndDamage, this);
        meleeShake(pb.mpHopCameraShake);
        _vibrationPlay(ObjectReferenceAs<CVibration>(pb.mpHopLandingVib));
    }
    else
        meleeAddStunZone(mPosition, pb.mpSmallHopStunAndDamage, this);
    if (auto* decals = ObjectReferenceAs<CDecalSpawner>(pb.mpHopDecalSpawner))
    {
        Qorv::Vector3 heading;
        Qorv::muGetHeadingVecFromYaw(heading, mfYaw);
        // The ray starts slightly above the feet so that it does not begin on or under the surface
        // it is meant to hit.
        decals->AddDecalRayCast(mPosition + Qorv::Vector3(0.0f, kMeleeDecalLift, 0.0f),
                                Qorv::Vector3(0.0f, kMeleeDecalDrop, 0.0f), heading);
    }
    meleePlaySound(pb.mpHopLandingSoundRef, mPosition);
}

// ---- animation notifications ----

void CGameOidGorbo::HandleAnimNotificationEvent(char* text)
{
    if (!text || !IsActive())
        return;
    // During a walk and run blend the run steps are ignored and only the plain ones count, so one
    // footfall is not handled twice.
    const bool walkRunBlend = mFlags.mbBlending;
    if (std::strcmp(text, "LEFT_STEP") == 0 || (std::strcmp(text, "LEFT_RUNSTEP") == 0 && !walkRunBlend))
        _handleGorboStep(0);
    else if (std::strcmp(text, "RIGHT_STEP") == 0 || (std::strcmp(text, "RIGHT_RUNSTEP") == 0 && !walkRunBlend))
        _handleGorboStep(1);
    else if (std::strcmp(text, "GORBOGRAB") == 0)
    {
        // The animation reports that the hand has closed, which counts only if there is something
        // in it: a grabbed prop or a human.
        if ((mFlags.mbGrabObject && mFlags.mbGrabbedProp) || mFlags.mbGrabHuman)
            mFlags.mbGrabConnected = true;
    }
    else if (std::strcmp(text, "CLUBHIT") == 0)
        _triggerClubDamage();
    else if (std::strcmp(text, "GORBOTHROW") == 0)
    {
        // The prop is checked because it may have left the hand before the animation gets here, as
        // it can when a swing is turned into a throw.
        if (mFlags.mbThrowing && mpCarriedProp)
            _doGorboThrow();
    }
    else if (std::strcmp(text, "GORBOEATPOP") == 0)
    {
        if (mFlags.mbGrabHuman && mpCarriedProp)
            _doEatHuman();
    }
    else if (std::strcmp(text, "GORBOBELCH") == 0)
        _triggerBelch();
    else if (std::strcmp(text, "TRIGGERWIND") == 0)
        _triggerWind();
}
