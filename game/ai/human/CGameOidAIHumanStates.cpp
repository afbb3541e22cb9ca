// The AI human's state machine: the three 27-state tables, the desires that
// behaviours ask through, and the timed state. The fighting states live with
// the shot, the body states with the ragdoll, dying and death with the damage.
#include <cmath>

#include "engine/core/math/Scalar.h"
#include "framework/event/CGameEvent.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/weapons/CWeapon.h"

using H = CGameOidAIHuman;

// Update, enter and leave per state; 0-7 keep the prop's meaning.
const H::HumanTick H::sHumanStateHandlers[kHumanStateCount] = {
    &H::OnIdle,
    &H::OnThrown,
    &H::OnThrownRemote,
    &H::OnPKHover,
    &H::OnPKHoverRemote,
    &H::OnCarried,
    &H::OnDead,
    &H::OnFadeOut,
    &H::OnMoving,
    &H::OnDying,
    &H::OnZapped,
    &H::OnNothing,
    &H::OnStunned,
    &H::OnAim,
    &H::OnFire,
    &H::OnMelee,
    &H::OnDodge,
    &H::OnReload,
    &H::OnSimpleTimed,
    &H::OnDistraction,
    &H::OnCower,
    &H::OnPlantBomb,
    &H::OnThrownRagDoll,
    &H::OnHoverRagDoll,
    &H::OnNothing,
    &H::OnTransitionFromInteract,
    &H::OnZombieTransition,
};
// The state number is the index, so each entry must sit at the same position as its partner in the
// update and leaving tables; inserting a state in one table alone shifts every later handler.
// Slots 3 and 4 share one enter handler although they update and leave through different ones.
// Slot 11 does its work on entering and leaving, with an update that is OnNothing.
const H::HumanTransition H::sHumanEnteringStateHandlers[kHumanStateCount] = {
    &H::OnIdleEnter,
    &H::OnThrownEnter,
    &H::OnThrownRemoteEnter,
    &H::OnPKHoverEnter,
    &H::OnPKHoverEnter,
    &H::OnCarriedEnter,
    &H::OnDeadEnter,
    &H::OnFadeOutEnter,
    &H::OnMovingEnter,
    &H::OnDyingEnter,
    &H::OnZappedEnter,
    &H::OnBodySnatchTransInEnter,
    &H::OnStunnedEnter,
    &H::OnAimEnter,
    &H::OnFireEnter,
    &H::OnMeleeEnter,
    &H::OnDodgeEnter,
    &H::OnReloadEnter,
    &H::OnSimpleTimedEnter,
    &H::OnDistractionEnter,
    &H::OnCowerEnter,
    &H::OnPlantBombEnter,
    &H::OnThrownRagDollEnter,
    &H::OnHoverRagDollEnter,
    &H::OnNothingEnter,
    &H::OnTransitionFromInteractEnter,
    &H::OnZombieTransitionEnter,
};
// States 0-7 leave through the prop's own handlers, the human's work added where it has some.
const H::HumanTransition H::sHumanLeavingStateHandlers[kHumanStateCount] = {
    &H::OnIdleLeave,
    &H::OnThrownLeave,
    &H::OnThrownRemoteLeave,
    &H::OnPKHoverLeave,
    &H::OnPKHoverRemoteLeave,
    &H::OnCarriedLeave,
    &H::OnDeadLeave,
    &H::OnFadeOutLeave,
    &H::OnMovingLeave,
    &H::OnNothingLeave,
    &H::OnZappedLeave,
    &H::OnBodySnatchTransInLeave,
    &H::OnStunnedLeave,
    &H::OnNothingLeave,
    &H::OnFireLeave,
    &H::OnNothingLeave,
    &H::OnDodgeLeave,
    &H::OnNothingLeave,
    &H::OnNothingLeave,
    &H::OnNothingLeave,
    &H::OnCowerLeave,
    &H::OnNothingLeave,
    &H::OnThrownRagDollLeave,
    &H::OnHoverRagDollLeave,
    &H::OnNothingLeave,
    &H::OnNothingLeave,
    &H::OnZombieTransitionLeave,
};

namespace {

constexpr float kStateBlend = 0.2f;

// Unsigned subtraction keeps this right when a 32-bit millisecond clock wraps: a start of
// 0xFFFFFFF0 and a current time of 0x10 give 0x20, or 32 ms. Comparing against start + length
// would break there. A length of zero has elapsed at once.
bool humanHasElapsed(uint32_t start, uint32_t length)
{
    return CGameTimer::GetMilliseconds() - start >= length;
}

} // namespace

// ---- dispatch ----

void CGameOidAIHuman::_onLeaveState()
{
    // The lookup uses miState, so this has to run while miState still holds the state being left,
    // and _onEnterState once it holds the new one. miState is signed, hence the test at both ends
    // before it indexes the table.
    if (miState < 0 || miState >= kHumanStateCount)
        return;
    const HumanTransition handler = sHumanLeavingStateHandlers[miState];
    (this->*handler)();
}

void CGameOidAIHuman::_onEnterState()
{
    if (miState < 0 || miState >= kHumanStateCount)
        return;
    const HumanTransition handler = sHumanEnteringStateHandlers[miState];
    (this->*handler)();
}

// The handler may itself change the state, as OnSimpleTimed and OnCower do, so nothing here reads
// miState after the call.
void CGameOidAIHuman::_manageState(float dt)
{
    if (miState < 0 || miState >= kHumanStateCount)
        return;
    const HumanTick handler = sHumanStateHandlers[miState];
    (this->*handler)(dt);
}

// Only the step from a simulated body to the self-moving sphere raises the flag. Any other pair
// leaves it as it was rather than lowering it; _clearTransitionFlags does that.
void CGameOidAIHuman::_setTransitionFlags(int from, int to)
{
    if (_getMotionSchemeForState(from) == kMotionSimulated && _getMotionSchemeForState(to) == kMotionSelfMovingSphere)
        _setFlag(3, kFlag4CollisionRefilter, true);
}

void CGameOidAIHuman::_clearTransitionFlags()
{
    _setFlag(3, kFlag4CollisionRefilter, false);
}

// The gate that the AIDesire methods ask before they change state. States not listed, such as
// firing, melee, dodging, cowering and dying, refuse, so a new state is closed to desires until it
// is added here.
bool CGameOidAIHuman::CanDesireChangeState()
{
    switch (miState)
    {
        case kStateIdle:
        case kStateAim:
        case kStateReload:
        case kStateDistraction:
        case kStateInteract:
            return true;
        // The timed state has no fixed answer: whoever started it through ChangeStateSimpleTimed
        // chose whether desires may cut it short.
        case kStateSimpleTimed:
            return meTimedLeave == kCanLeave;
        // A crawling human keeps crawling whatever behaviours ask for; other kinds of movement can
        // be interrupted.
        case kStateMoving:
            return miMovingSubState != kMovingCrawl;
        default:
            return false;
    }
}

// ---- desires ----

void CGameOidAIHuman::AIDesireIdle()
{
    if (!CanDesireChangeState())
        return;
    mfTargetSpeed = 0.0f;
    ChangeState(kStateIdle);
}

void CGameOidAIHuman::AIDesireIdle(float yaw)
{
    if (!CanDesireChangeState())
        return;
    SetTargetYaw(yaw);
    mfTargetSpeed = 0.0f;
    ChangeState(kStateIdle);
}

void CGameOidAIHuman::AIDesireMove(int subState, float yaw)
{
    if (!CanDesireChangeState())
        return;
    // Target speed is not set here, unlike in the standing desires; the state change is left to
    // _beginMoving.
    _beginMoving(yaw, subState);
}

void CGameOidAIHuman::AIDesireIdleAltAnim(float yaw)
{
    if (!CanDesireChangeState())
        return;
    SetTargetYaw(yaw);
    mfTargetSpeed = 0.0f;
    // With kDurationUntilDesire the update never finds the state done, so it lasts until something
    // else changes the state. That is why it is paired with kCanLeave: with kCannotLeave no later
    // desire could end it. The time of 0 is not read for this kind.
    ChangeStateSimpleTimed(kTimedIdleVariation, "Idle2", 0.0f, kDurationUntilDesire, kCanLeave);
}

void CGameOidAIHuman::AIDesireCower()
{
    if (!CanDesireChangeState())
        return;
    mfTargetSpeed = 0.0f;
    ChangeStateSimpleTimed(kTimedCower, "CrouchFear", 0.0f, kDurationUntilDesire, kCanLeave);
}

void CGameOidAIHuman::AIDesireCowerLookaround()
{
    if (!CanDesireChangeState())
        return;
    mfTargetSpeed = 0.0f;
    // The opposite pairing to AIDesireCower: desires are refused, and the end of the animation
    // brings the human back to idle.
    ChangeStateSimpleTimed(kTimedCowerLookaround, "CowerLookaround", 0.0f, kDurationUntilAnimDone, kCannotLeave);
}

void CGameOidAIHuman::AIDesireAim(float yaw)
{
    if (!CanDesireChangeState())
        return;
    SetTargetYaw(yaw);
    mfTargetSpeed = 0.0f;
    ChangeState(kStateAim);
}

// Meant to be asked repeatedly. The first accepted call enters reload or fire; once firing,
// CanDesireChangeState refuses, so later calls take the second branch and only refresh the aim,
// without restarting the shot.
void CGameOidAIHuman::AIDesireRangeAttack(float yaw, float aimPitch, float aimDistance)
{
    CWeapon* weapon = GetWeapon();
    if (weapon && CanDesireChangeState())
    {
        SetTargetYaw(yaw);
        mfTargetSpeed = 0.0f;
        mfAimPitch = aimPitch;
        mfAimDistance = aimDistance;
        // A weapon that needs reloading turns the request into a reload. The attack is not queued
        // here, so the behaviour has to ask again afterwards.
        if (weapon->NeedsToReload())
        {
            ChangeState(kStateReload);
            return;
        }
        // Aimed long enough already: Fire shoots on entry.
        if (miState == kStateAim && mfTimeInState > kAimBeforeShotMs / 1000.0f)
            _setFlag(1, kFlag2ShotFired, true);
        ChangeState(kStateFire);
    }
    else if (miState == kStateFire)
    {
        SetTargetYaw(yaw);
        mfTargetSpeed = 0.0f;
        mfAimPitch = aimPitch;
        mfAimDistance = aimDistance;
    }
}

void CGameOidAIHuman::AIDesireMeleeAttack(float yaw)
{
    if (!CanDesireChangeState())
    {
        // During a swing the yaw still follows the target, but the state is not entered again,
        // which would restart the attack.
        if (miState == kStateMelee)
            SetTargetYaw(yaw);
        return;
    }
    SetTargetYaw(yaw);
    ChangeState(kStateMelee);
}

void CGameOidAIHuman::AIDesireDodge(bool left, float yaw)
{
    if (!CanDesireChangeState())
        return;
    mfTargetFacingYaw = yaw;
    // The human keeps facing yaw while moving at a right angle to it. With a yaw of 0, a left
    // dodge moves along about +1.571 radians and a right one along about -1.571. The sum is not
    // wrapped here.
    mfTargetMovementYaw = left ? yaw + Qorv::kPi * 0.5f : yaw - Qorv::kPi * 0.5f;
    _setFlag(0, kFlag1DodgeLeft, left);
    ChangeState(kStateDodge);
}

void CGameOidAIHuman::AIDesireSurprise(float yaw)
{
    if (!CanDesireChangeState())
        return;
    _onAggroYell();
    SetTargetYaw(yaw);
    mfTargetSpeed = 0.0f;
    // Without a parameter block the time is 0: ChangeStateSimpleTimed then starts no animation and
    // the state ends on its first update, though entering it still plays the sound and can add
    // heat.
    const CParamBlockAI_Base* ai = GetAIParameterBlock();
    ChangeStateSimpleTimed(kTimedSurprise, _randomlyPickAnimation("surprise", "surprise2", "surprise3"),
                           ai ? ai->mfSurpriseTime : 0.0f, kDurationStretched, kCannotLeave);
}

void CGameOidAIHuman::AIDesireTaunt(float yaw)
{
    if (!CanDesireChangeState())
        return;
    mfTargetFacingYaw = yaw;
    mfTargetSpeed = 0.0f;
    ChangeStateSimpleTimed(kTimedTaunt, _randomlyPickAnimation("Taunt", "Taunt2", nullptr), 0.0f,
                           kDurationUntilAnimDone, kCannotLeave);
    _playHumanSound(CParamBlockHumanSounds::kTaunt);
}

void CGameOidAIHuman::AIDesireDistraction(unsigned int depth, float radius)
{
    if (!CanDesireChangeState())
        return;
    ChangeState(kStateDistraction);
    // Stored after the ChangeState call, so code that runs on entering the distraction state must
    // not count on these two values being the new ones.
    muContagionDepth = depth;
    mfContagionRadius = radius;
}

void CGameOidAIHuman::AIDesirePlaceBomb()
{
    if (!CanDesireChangeState())
        return;
    mfTargetSpeed = 0.0f;
    ChangeState(kStatePlantBomb);
}

void CGameOidAIHuman::AIDesireSpecialAnim(float time, bool timed)
{
    if (!CanDesireChangeState())
        return;
    mfTargetSpeed = 0.0f;
    // Timed plays the animation at its own rate and stops after the given time; otherwise the
    // animation is scaled to fill that time. Both end by sending the script event from
    // OnSimpleTimed.
    ChangeStateSimpleTimed(kTimedSpecialAnim, "SpecialAnim", time, timed ? kDurationTimed : kDurationStretched,
                           kCannotLeave);
}

// ---- the timed state ----

void CGameOidAIHuman::ChangeStateSimpleTimed(ESimpleTimedSubState subState, const char* animation, float time,
                                             ESimpleTimedDuration kind, ECanLeaveSimpleTimedState canLeave)
{
    // These must be set before the state is entered, because OnSimpleTimedEnter reads the
    // sub-state to decide on the surprise sound and heat.
    meTimedSubState = subState;
    meTimedLeave = canLeave;
    meTimedDuration = kind;
    // Only the stretched and timed kinds write muTimedLength. The others leave an old value there,
    // which is harmless because OnSimpleTimed does not read it for them.
    switch (kind)
    {
        case kDurationStretched:
            muTimedLength = CGameTimer::SecondsToMilliseconds(time);
            if (time > 0.0f)
                SetAnimationScaled(animation, time, false, kStateBlend);
            break;
        case kDurationTimed:
            muTimedLength = CGameTimer::SecondsToMilliseconds(time);
            SetAnimation(animation, false, kStateBlend);
            break;
        default:
            SetAnimation(animation, false, kStateBlend);
            break;
    }
    // A timed state asked for again starts over.
    if (miState == kStateSimpleTimed)
        OnSimpleTimedEnter();
    else
        ChangeState(kStateSimpleTimed);
}

// Also called directly when a timed state replaces another, in which case no leaving handler runs
// from here. Taking a fresh start time is what makes the new one run its full length.
void CGameOidAIHuman::OnSimpleTimedEnter()
{
    mfSpeed = 0.0f;
    mfTargetSpeed = 0.0f;
    muTimedStart = CGameTimer::GetMilliseconds();
    if (meTimedSubState != kTimedSurprise)
        return;
    _playHumanSound(CParamBlockHumanSounds::kSurprised);
    if (!mpHumanParams)
        return;
    const CGameOid* focus = GetMostInterestingObject();
    // With nothing of interest the tag is kTagNone, which matches neither special case and so adds
    // the general surprise heat.
    const uint32_t tag = focus ? focus->GetGameOidType() : kTagNone;
    float heat = mpHumanParams->mfHeatAddSurprisedByOther;
    if (tag == kTagGorbo)
        heat = mpHumanParams->mfHeatAddSurprisedByBigGorbo;
    else if (tag == kTagUfo)
        heat = mpHumanParams->mfHeatAddSurprisedBySaucer;
    if (CHeatManager* manager = CHeatManager::Instance())
        manager->AddHeat(heat);
}

void CGameOidAIHuman::OnSimpleTimed(float)
{
    bool done = false;
    switch (meTimedDuration)
    {
        case kDurationStretched:
        case kDurationTimed:
            done = humanHasElapsed(muTimedStart, muTimedLength);
            break;
        case kDurationUntilAnimDone:
            done = GetAnimIsDone();
            break;
        default:
            break;
    }
    // While the state runs, these sounds are requested on every update, not just once.
    if (!done)
    {
        if (meTimedSubState == kTimedIdleVariation)
            _playHumanSound(CParamBlockHumanSounds::kWandering);
        else if (meTimedSubState == kTimedDistracted)
            _playHumanSound(CParamBlockHumanSounds::kDistracted);
        return;
    }
    // Copied first, since the state change may run code that starts another timed state and
    // overwrites meTimedSubState.
    const ESimpleTimedSubState finished = meTimedSubState;
    ChangeState(kStateIdle);
    if (finished != kTimedSpecialAnim)
        return;
    // Sent after the change to idle, so that a script answering with a new desire is not refused
    // by the kCannotLeave of the special animation.
    CGameEvent event(this, MakeEventID(sSpecialAnimEvent));
    SendEventToScript(sSpecialAnimEvent, event);
}


void CGameOidAIHuman::OnDistractionEnter()
{
    mfTargetSpeed = 0.0f;
    SetAnimation("Distraction", false, kStateBlend);
}

void CGameOidAIHuman::OnCowerEnter()
{
    mfTargetSpeed = 0.0f;
    SetAnimation("CrouchFear", false, kStateBlend);
}

void CGameOidAIHuman::OnCower(float)
{
    _playHumanSound(CParamBlockHumanSounds::kRunScream);
    // The way out of this state is a full recovery of brain health: at 99 of 100 the human goes on
    // cowering. Desires cannot end it, unlike the timed cower that AIDesireCower starts with the
    // same animation.
    if (mfBrainHealth >= mfMaxBrainHealth)
        ChangeState(kStateIdle);
}

void CGameOidAIHuman::OnCowerLeave()
{
    // Reset on leaving rather than on recovery, so the multiplier does not outlast the state when
    // something else ends it.
    mfBrainRegenMultiplier = 1.0f;
}

void CGameOidAIHuman::OnTransitionFromInteractEnter()
{
    mfTargetSpeed = 0.0f;
    _setMotionScheme(kMotionAtRest);
}

void CGameOidAIHuman::OnTransitionFromInteract(float)
{
    // Entering this state starts no animation, so the wait is for whichever one is already
    // playing.
    if (GetAnimIsDone())
        ChangeState(kStateIdle);
}

// ---- queries ----

int CGameOidAIHuman::GetPhysicalState() const
{
    // These numbers are separate from the state indices, so reordering the states must not change
    // them. States without a case, dying among them, report 0.
    switch (miState)
    {
        case kStateIdle:
            return 1;
        case kStateDead:
            return 2;
        case kStateMoving:
            if (miMovingSubState == kMovingRun)
                return 5;
            // Run gives 5 and backup 6; every other way of moving, crawling included, reports 4.
            return miMovingSubState == kMovingBackup ? 6 : 4;
        case kStateAim:
            return 9;
        case kStateFire:
            return 7;
        case kStateMelee:
            return 8;
        case kStateReload:
            return 10;
        case kStateDistraction:
            return 11;
        default:
            return 0;
    }
}
