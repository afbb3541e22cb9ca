// The boss mech's support actions: rock summon, heal, jump, landing-pad
// attack and taunt.
#include <algorithm>
#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffect.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/bosses/CGameOidAIMech.h"
#include "game/bosses/CParamBlockAIMech.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/StunZoneManager.h"
#include "game/state/CMissionManager.h"
#include "game/world/CLandingPad.h"

// The names below are this file's own: a unity batch may hold the mech's
// other files with helpers of their own.
namespace {

constexpr float kSupportPi = 3.14159265f;
constexpr int kSupportZoneValue = 30;
// The summon probes: 4 out, raised by 0.25 for the wall ray; ground from 10
// above to 40 below the candidate, within 2 of the mech's height.
constexpr float kSummonProbeDistance = 4.0f;
constexpr float kSummonRayRaise = 0.25f;
constexpr float kSummonGroundUp = 10.0f;
constexpr float kSummonGroundDown = 40.0f;
constexpr float kSummonMaxStep = 2.0f;
constexpr float kSummonZoneRaise = 0.25f;
constexpr float kMechPadZoneRaise = 0.5f;
// A jump lasts at least this long, takes off after this long, and its landing
// clip starts this long before it ends.
constexpr float kMechJumpMinDuration = 0.8f;
constexpr uint32_t kMechJumpTakeOffMs = 500;
constexpr float kMechJumpLandingLead = 0.3f;
// Fourth destroyed pad on: the mission fails when the player dies.
constexpr uint32_t kMechPadsBeforeFailOnDeath = 4;

float supportWrapPi(float yaw)
{
    while (yaw > kSupportPi)
        yaw -= 2.0f * kSupportPi;
    while (yaw < -kSupportPi)
        yaw += 2.0f * kSupportPi;
    return yaw;
}

// Takes the pointer by reference and clears it, because _onSummonStomp and OnHealEnter make a new
// effect only when they find the pointer null. Left set, the next summon or heal would reuse a
// killed effect.
void supportKillEffect(CEffect*& effect)
{
    if (effect)
        effect->Kill();
    effect = nullptr;
}

CSound* supportPersistentSound(void* reference)
{
    auto* archetype = ObjectReferenceAs<CSoundArchetype>(reference);
    return archetype ? SoundManager::CreatePersistent(archetype) : nullptr;
}

void supportDestroySound(CSound*& sound)
{
    SoundManager::DestroySound(sound);
    sound = nullptr;
}

Qorv::Quat supportYawRotation(float yaw)
{
    Qorv::Quat rotation;
    Qorv::QuatFromAxisAngle(rotation, Qorv::Vector3(0.0f, 1.0f, 0.0f), yaw);
    return rotation;
}

} // namespace

// ---- helpers of the support actions ----

// Requested even when it is the clip playing: a stomp asked for again plays again.
void CGameOidAIMech::_playSupportAnim(const char* name)
{
    if (CAnimObject* figure = GetAnimOb())
        figure->RequestAnim(name, kStateBlend);
}

void CGameOidAIMech::_addSupportZone(void* block, const Qorv::Vector3& centre, const Qorv::Vector3& effectPoint)
{
    // A block that does not resolve to stun-and-damage parameters adds no zone, so callers pass
    // their references without testing them. Centre and effect point are separate because some
    // callers raise the centre off the ground while leaving the effect at the mech's position.
    const auto* zone = ObjectReferenceAs<CParamBlockStunAndDamage>(block);
    if (zone)
        StunZoneManager::AddStunZone(centre, effectPoint, kSupportZoneValue, this, true, zone, kInflictorNone,
                                     nullptr);
}

// Resolves the stored handle anew on each call, so no raw pointer to the rock outlives a tick. A
// rock that is gone, is not a prop or is already dead counts as no rock; the heal relies on this
// to notice that it has drained the rock.
CGameOidProp* CGameOidAIMech::_getSummonedRock() const
{
    CGameObject* object = muSummonedRockHandle ? CGameObject::FromHandle(muSummonedRockHandle) : nullptr;
    auto* rock = object ? static_cast<CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    return rock && !rock->IsDead() ? rock : nullptr;
}

// Returns true when the event was used here and false when it is left to other handlers. These
// events, not the state ticks, time the stun zones to the moment a foot lands in the clip.
bool CGameOidAIMech::_onSupportAnimEvent(char* eventId)
{
    if (!eventId)
        return false;
    if (eventId == smaeId_SUMMON_STOMP)
    {
        _onSummonStomp();
        return true;
    }
    if (eventId == smaeId_JUMP_LAND)
    {
        if (mpMechParams)
            _addSupportZone(mpMechParams->mpJumpingLandStunAndDamage, mPosition, mPosition);
        return true;
    }
    // "STOMP_BIG" is the landing-pad stomp's; elsewhere it is left to the others.
    if (eventId == smaeId_STOMPBIG && miState == kStateAttackLandingPad)
    {
        ++muLandingPadStomps;
        const uint32_t needed = mpMechParams ? static_cast<uint32_t>(std::max(mpMechParams->miLandingPadNumStomps, 0))
                                             : 0u;
        if (muLandingPadStomps == needed)
        {
            // The member is cleared first because _destroyLandingPad disables the pad and can
            // change the state; nothing that runs during that call finds the old target. The
            // change to idle there also ends the attack from within this event, without waiting
            // for the clip to finish.
            CLandingPad* pad = mpLandingPadTarget;
            mpLandingPadTarget = nullptr;
            _destroyLandingPad(pad, false);
        }
        else if (mpMechParams)
        {
            // A stomp that does not bring the pad down still hurts those nearby: the zone is
            // centred slightly above the mech's position, the effect at the position itself.
            const Qorv::Vector3 centre(mPosition.x, mPosition.y + kMechPadZoneRaise, mPosition.z);
            _addSupportZone(mpMechParams->mpLandingStompStunAndDamage, centre, mPosition);
        }
        return true;
    }
    return false;
}

// ---- rock summon (39) ----

void CGameOidAIMech::OnHealRockSummonEnter()
{
    mfTargetSpeed = 0.0f;
    _setMechFlag(kMechFlagSummonPointFound, false);
    _playSupportAnim("rock_summon_stomp");
    mfSummonSearchYaw = mfFacingYaw;
    // The previous rock is broken before the handle is cleared, since the lookup needs that
    // handle. Damage equal to its full maximum health is dealt, whatever health it has left, so
    // that a new summon does not leave the old rock behind.
    if (CGameOidProp* rock = _getSummonedRock())
    {
        Qorv::Vector3 at;
        rock->GetProvidedPos(at);
        rock->TakeDamage(rock->GetMaxHealth(), kDamageActionPlain, kDamageStandard, at, kInflictorNone);
    }
    muSummonedRockHandle = 0;
    miSummonStompsLeft = mpMechParams ? mpMechParams->miRockSummonNumStomps : 0;
}

void CGameOidAIMech::OnHealRockSummon(float)
{
    // The search runs one probe per tick alongside the stomp clips and stops at the first point
    // found. If no probe has succeeded when the last clip ends, the mech returns to idle without a
    // rock.
    if (!(muMechFlags & kMechFlagSummonPointFound))
        _findBestSummonPos();
    if (!GetAnimIsDone())
        return;
    // Counts finished clips, not stomp events. With 3 stomps, the first two endings leave 2 and 1
    // and replay the clip; the third leaves 0 and creates the rock. A setting of 0 still plays one
    // clip, as the first was requested on entry.
    --miSummonStompsLeft;
    if (miSummonStompsLeft > 0)
    {
        _playSupportAnim("rock_summon_stomp");
        return;
    }
    if (muMechFlags & kMechFlagSummonPointFound)
        _onCreateSummonRock();
    ChangeState(kStateIdle);
}

void CGameOidAIMech::OnHealRockSummonLeave()
{
    supportKillEffect(mpSummonEffect);
    supportDestroySound(mpSummonLoopSound);
    miSummonStompsLeft = 0;
}

void CGameOidAIMech::_onSummonStomp()
{
    if (!mpMechParams)
        return;
    const Qorv::Vector3 centre(mPosition.x, mPosition.y + kSummonZoneRaise, mPosition.z);
    _addSupportZone(mpMechParams->mpRockSummonStunAndDamage, centre, mPosition);
    // The stun zone above is added at each stomp, but effect and sound need a place to appear.
    // They start at the first stomp after the search succeeds, and the null tests below keep later
    // stomps from making them twice.
    if (!(muMechFlags & kMechFlagSummonPointFound))
        return;
    if (!mpSummonEffect)
    {
        mpSummonEffect = _makeEffect(mpMechParams->mpRockSummonParticleInitial);
        if (mpSummonEffect)
        {
            mpSummonEffect->SetPos(mSummonPoint);
            mpSummonEffect->Enable();
        }
    }
    if (!mpSummonLoopSound)
    {
        mpSummonLoopSound = supportPersistentSound(mpMechParams->mpRockSummonInitialLoop);
        if (mpSummonLoopSound)
        {
            mpSummonLoopSound->SetControlPos(mSummonPoint);
            mpSummonLoopSound->Play();
        }
    }
}

// Tries a single heading per call, then turns the search yaw by a quarter turn whether or not the
// probe succeeds. Starting from the facing yaw, four calls cover front, both sides and back, and a
// fifth begins the round again. The first heading that passes is taken; candidates are not
// compared with each other.
void CGameOidAIMech::_findBestSummonPos()
{
    Qorv::Vector3 direction;
    Qorv::muGetHeadingVecFromYaw(direction, mfSummonSearchYaw);
    mfSummonSearchYaw = supportWrapPi(mfSummonSearchYaw + 0.5f * kSupportPi);
    const Qorv::Vector3 candidate = mPosition + direction * kSummonProbeDistance;
    const Qorv::Vector3 raise(0.0f, kSummonRayRaise, 0.0f);
    Qorv::Vector3 hit;
    Qorv::Vector3 normal;
    // A hit between the mech and the candidate means something stands in the way, so this heading
    // is dropped until the search comes round to it again.
    if (ISect::DoRayISectWorld(mPosition + raise, candidate + raise, hit, normal, nullptr, 0))
        return;
    // The length given is the sum of both parts, 10 + 40 = 50, because it counts from the raised
    // start and not from the candidate.
    if (!ISect::DoGroundISect(candidate, hit, normal, nullptr, kSummonGroundUp, kSummonGroundUp + kSummonGroundDown,
                              0, nullptr))
        return;
    // The ground hit only decides whether the candidate is accepted. With the mech at height 10,
    // ground from 8 to 12 passes; a ledge at 7.5 is refused.
    if (std::fabs(mPosition.y - hit.y) > kSummonMaxStep)
        return;
    mSummonPoint = candidate;
    _setMechFlag(kMechFlagSummonPointFound, true);
}

void CGameOidAIMech::_onCreateSummonRock()
{
    if (!mpMechParams)
        return;
    if (CEffect* burst = _makeEffect(mpMechParams->mpRockSummonParticleFinal))
    {
        burst->SetPos(mSummonPoint);
        burst->DoFireAndForget();
    }
    auto* archetype = ObjectReferenceAs<CObjectArchetype>(mpMechParams->mpRockSummonRockArchetype);
    CGameObject* made = archetype ? archetype->MakeObject() : nullptr;
    auto* rock = made ? static_cast<CGameOidProp*>(made->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    if (!rock)
    {
        // An archetype may make an object that is not a prop. It has no owner yet, so it is
        // destroyed here before giving up.
        if (made)
            CGameObject::DestroyObject(made);
        return;
    }
    // The rock is placed before it is enabled, so it does not become active at some other position
    // first.
    rock->InitializePosition(mSummonPoint, Qorv::Quat());
    rock->Enable();
    if (CAnimObject* figure = rock->GetAnimOb())
        figure->SetAnimLooping("Idle", 0);
    // Held by handle: a destroyed rock resolves to none.
    muSummonedRockHandle = rock->GetHandle();
}

// ---- heal (40) ----

void CGameOidAIMech::OnHealEnter()
{
    mfTargetSpeed = 0.0f;
    CGameOidProp* rock = _getSummonedRock();
    // Entering without a living rock sets nothing up; the first OnHeal tick finds no rock either
    // and goes back to idle.
    if (!rock)
        return;
    Qorv::Vector3 at;
    rock->GetProvidedPos(at);
    mfTargetFacingYaw = Qorv::muGetYawFromHeadingVec(at - mPosition);
    if (mpMechParams)
    {
        mpHealStreamEffect = mpHealStreamEffect ? mpHealStreamEffect
                                                : _makeEffect(mpMechParams->mpRockHealingHealStream);
        if (mpHealStreamEffect)
        {
            // The stream starts at the rock and is turned half a circle from the mech's facing, so
            // that it points back at the mech: a facing of 0.5 pi gives 1.5 pi, wrapped to -0.5
            // pi.
            mpHealStreamEffect->SetControlPosRot(at, supportYawRotation(supportWrapPi(mfTargetFacingYaw + kSupportPi)));
            mpHealStreamEffect->Enable();
        }
        if (!mpHealLoopSound)
            mpHealLoopSound = supportPersistentSound(mpMechParams->mpHealingLoop);
        if (mpHealLoopSound)
        {
            mpHealLoopSound->Teleport(mPosition, Qorv::Vector3(0.0f, 0.0f, 0.0f));
            mpHealLoopSound->Play();
        }
    }
    CScriptCallSeam::Call("GBL_ShieldRecharging", nullptr, 0);
    _playSupportAnim("rock_healing_suck");
}

// Drains the rock and heals the shield in the same tick. Once the rock is dead the lookup returns
// none and the next tick ends the heal, so a rock broken early by other damage also cuts the
// healing short.
void CGameOidAIMech::OnHeal(float dt)
{
    CGameOidProp* rock = _getSummonedRock();
    if (!rock)
    {
        ChangeState(kStateIdle);
        return;
    }
    _setMechFlag(kMechFlagActionCounts, true);
    if (!mpMechParams || !(mpMechParams->mfHealingTotalTime > 0.0f))
        return;
    // The drain is a share of maximum health, so an undamaged rock lasts the total healing time
    // whatever its size: 200 health over 10 s at a dt of 0.05 loses 1 per tick. The test above
    // keeps the divisor positive.
    rock->TakeDamage(rock->GetMaxHealth() * dt / mpMechParams->mfHealingTotalTime, kDamageActionPlain,
                     kDamageStandard, mPosition, kInflictorNone);
    mShield.Heal(mpMechParams->mfHealRate * dt);
}

void CGameOidAIMech::OnHealLeave()
{
    supportKillEffect(mpHealStreamEffect);
    supportDestroySound(mpHealLoopSound);
    _callLuaActionComplete(kMechActionHeal, false);
}

// ---- jump (41) ----

void CGameOidAIMech::OnJumpEnter()
{
    // mJumpTarget must be set before this state is entered, since direction, distance and duration
    // are all taken from it once, here.
    miJumpPhase = 0;
    mfTargetSpeed = 0.0f;
    const Qorv::Vector3 toTarget = mJumpTarget - mPosition;
    mfMovementYaw = Qorv::muGetYawFromHeadingVec(toTarget);
    mfTargetFacingYaw = mfMovementYaw;
    mJumpStart = mPosition;
    mfJumpProgress = 0.0f;
    const float distance =
        std::sqrt(toTarget.x * toTarget.x + toTarget.y * toTarget.y + toTarget.z * toTarget.z);
    // A loaded block refuses a speed of 0 or less; the minimum covers one set by hand.
    const float speed = mpMechParams ? mpMechParams->mfJumpSpeed : 0.0f;
    // Distance 10 at speed 20 would take 0.5 s and is raised to 0.8. The minimum also keeps the
    // duration above the landing lead, so the division in OnJump is valid and the landing
    // threshold stays positive.
    mfJumpDuration = speed > 0.0f ? std::max(distance / speed, kMechJumpMinDuration) : kMechJumpMinDuration;
    _startActionTimer(kMechJumpTakeOffMs);
    _playSupportAnim("jump_begin");
}

// Phase 0 is the wind-up on the ground, 1 is airborne with the opening clip still playing, 2 the
// loop in the air and 3 the landing clip. Phase 0 can skip straight to 2 if the opening clip ends
// before the take-off timer.
void CGameOidAIMech::OnJump(float dt)
{
    switch (miJumpPhase)
    {
        case 0:
            if (GetAnimIsDone())
            {
                miJumpPhase = 2;
                _playSupportAnim("jump_idle");
            }
            else if (_actionTimerRanOut())
                miJumpPhase = 1;
            break;
        case 1:
            if (GetAnimIsDone())
            {
                miJumpPhase = 2;
                _playSupportAnim("jump_idle");
            }
            break;
        case 2:
            // The lead is turned into a share of the path: a jump of 0.8 s starts landing at
            // progress 0.625, one of 1.5 s at 0.8.
            if (mfJumpProgress >= (mfJumpDuration - kMechJumpLandingLead) / mfJumpDuration)
            {
                miJumpPhase = 3;
                _playSupportAnim("jump_end");
            }
            break;
        default:
            if (GetAnimIsDone())
                ChangeState(kStateIdle);
            break;
    }
    // Also in the tick that ends the jump: its last step is the small
    // correction onto the target.
    if (miJumpPhase == 0 || !(dt > 0.0f))
        return;
    mfJumpProgress = std::min(mfJumpProgress + dt / mfJumpDuration, 1.0f);
    const float t = mfJumpProgress;
    // Maps progress to -1 through 1, so that 1 - arc * arc is a parabola: 0 at both ends, 0.75 of
    // the height at a quarter of the way and the full height at the middle.
    const float arc = 2.0f * t - 1.0f;
    const float height = mpMechParams ? mpMechParams->mfJumpHeight : 0.0f;
    Qorv::Vector3 point = mJumpStart * (1.0f - t) + mJumpTarget * t;
    point.y += height * (1.0f - arc * arc);
    // The step is expressed as a velocity from the current position, not from the previous point
    // on the curve, so any drift is made up in the next tick. This division is why a dt of 0
    // returns early.
    _forceMovement((point - mPosition) * (1.0f / dt));
}

void CGameOidAIMech::OnJumpLeave()
{
    _forceMovement(Qorv::Vector3(0.0f, 0.0f, 0.0f));
}

// ---- landing-pad attack (42) ----

void CGameOidAIMech::OnAttackLandingPadEnter()
{
    mfTargetSpeed = 0.0f;
    _playSupportAnim("landingpad_stomp");
    muLandingPadStomps = 0;
}

void CGameOidAIMech::OnAttackLandingPad(float)
{
    if (!GetAnimIsDone())
        return;
    // The count also advances at each "STOMP_BIG": twice a stomp.
    ++muLandingPadStomps;
    const int needed = mpMechParams ? mpMechParams->miLandingPadNumStomps : 0;
    // Widened to a signed 64-bit value because comparing unsigned with int would turn a negative
    // setting into a huge count and keep the clip repeating.
    if (static_cast<int64_t>(muLandingPadStomps) < needed)
        _playSupportAnim("landingpad_stomp");
    else
        ChangeState(kStateIdle);
}

void CGameOidAIMech::_destroyLandingPad(CLandingPad* pad, bool)
{
    // A pad without its model never initialised.
    if (!pad || !pad->GetPadModel())
        return;
    pad->Disable();
    Qorv::Vector3 at;
    pad->GetProvidedPos(at);
    if (mpMechParams)
    {
        const Qorv::Vector3 centre(at.x, at.y + kMechPadZoneRaise, at.z);
        _addSupportZone(mpMechParams->mpLandingZoneStunAndDamage, centre, centre);
        if (auto* sound = ObjectReferenceAs<CSoundArchetype>(mpMechParams->mpLandingPadDestroySound))
            SoundManager::PlayFireAndForget(sound, at, 1.0f);
    }
    // Pads are counted however they were lost, by stomps or through DestroyLandingPadImmediate, as
    // both take this path.
    ++muLandingPadsDestroyed;
    if (muLandingPadsDestroyed >= kMechPadsBeforeFailOnDeath)
        CMissionManager::SetFailOnPlayerDeath(true);
    // A pad lost while the mech dies leaves it dying.
    if (miState != kStateDying && miState != kStateDead)
        ChangeState(kStateIdle);
    if (mbInitialised)
        CScriptCallSeam::Call("GBL_LandingPadDestroy", nullptr, 0);
}

void CGameOidAIMech::DestroyLandingPadImmediate(CLandingPad* pad)
{
    _destroyLandingPad(pad, true);
}

// ---- taunt (43) ----

void CGameOidAIMech::_requestTauntAnim()
{
    const char* animation = nullptr;
    switch (miTauntType)
    {
        case 0:
            animation = "taunt";
            break;
        case 1:
            animation = "taunt2";
            break;
        case 2:
            animation = "taunt3";
            break;
        default:
            animation = _randomlyPickAnimation("taunt", "taunt2", "taunt3");
            break;
    }
    _playSupportAnim(animation);
}

void CGameOidAIMech::OnMechTauntEnter()
{
    mfTargetSpeed = 0.0f;
    // -1 is the mark for no idle at all and is compared exactly, as OnMechTauntLeave assigns that
    // very value. Other negative values are raised to 0 before the cast, since converting a
    // negative float to unsigned is undefined; 1.5 gives 1500 ms.
    if (mfTauntPreIdle != -1.0f)
    {
        miTauntPhase = 1;
        _playSupportAnim("taunt_idle");
        _startActionTimer(static_cast<uint32_t>(1000.0f * std::max(mfTauntPreIdle, 0.0f)));
        return;
    }
    miTauntPhase = 2;
    _requestTauntAnim();
}

// Runs from the idle before the taunt (1) through the taunt clip (2) to the idle after it (3);
// either idle is left out when its time is -1.
void CGameOidAIMech::OnMechTaunt(float)
{
    switch (miTauntPhase)
    {
        case 1:
            if (_actionTimerRanOut())
            {
                miTauntPhase = 2;
                _requestTauntAnim();
            }
            break;
        case 2:
            if (!GetAnimIsDone())
                break;
            // Set only once the taunt clip has finished, so a taunt interrupted before that does
            // not raise the flag here.
            _setMechFlag(kMechFlagActionCounts, true);
            miTauntPhase = 3;
            if (mfTauntPostIdle != -1.0f)
            {
                _playSupportAnim("taunt_idle");
                _startActionTimer(static_cast<uint32_t>(1000.0f * std::max(mfTauntPostIdle, 0.0f)));
                break;
            }
            miTauntPhase = 0;
            ChangeState(kStateIdle);
            break;
        case 3:
            if (_actionTimerRanOut())
            {
                miTauntPhase = 0;
                ChangeState(kStateIdle);
            }
            break;
        default:
            break;
    }
}

void CGameOidAIMech::OnMechTauntLeave()
{
    miTauntPhase = 0;
    // Both times are reset so that they apply to one taunt only; the next has no idles unless they
    // are set again before it starts.
    mfTauntPreIdle = mfTauntPostIdle = -1.0f;
    _callLuaActionComplete(kMechActionTaunt, false);
}
