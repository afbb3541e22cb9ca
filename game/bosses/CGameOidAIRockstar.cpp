/*
 * Runs a boss's own states through three parallel handler tables indexed by state number and
 * leaves all other states to CGameOidHumanoidBoss. Requests only change the state, or queue one
 * behind the guitar take-out; enter handlers then start the animation, sound and clock, and tick
 * handlers wait for a timer or the animation's end before choosing the next state. A guitar move
 * therefore runs take-out, move, put-away, idle, with the in-hand flag switched as the first and
 * last of these are left. The parameter block must be set before _onInit, which builds the beam,
 * guitar and sounds from it. The gaze angles worked out in the tick are used again by the
 * pre-compose callback, which turns the bone.
 */
#include "game/bosses/CGameOidAIRockstar.h"

#include <initializer_list>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/anim/AnimEventTrack.h"
#include "engine/gfx/anim/AnimTree.h"
#include "engine/gfx/render/Transform.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "framework/anim/CAnimObject.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/motion/CForceAttachBoneController.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/ai/AIAiming.h"
#include "game/ai/CAIArchetype.h"
#include "game/ai/behaviors/B_Debug.h"
#include "game/bosses/CParamBlockAIRockstar.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/StunZoneManager.h"
#include "game/vehicles/mech/CWeaponHeatBeamEyes.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAIRockstar)
QORV_DEFINE_GETAS(CGameOidAIRockstar, CGameOidHumanoidBoss)

char* CGameOidAIRockstar::smaeId_BASH = nullptr;

using R = CGameOidAIRockstar;

// The order must follow the state enum, as the index is the state less kHumanStateCount: state 30
// gives 30 - 27 = 3, which is OnBash here and the matching Bash entries in the two tables below. A
// state added in the middle has to be added at the same place in all three tables and in the name
// list.
const R::RockTick R::sRockstarStateHandlers[kOwnStates] = {
    &R::OnGaze,         &R::OnRegen,          &R::OnRegen2,          &R::OnBash,
    &R::OnGuitarAttack, &R::OnGuitarAttack2,  &R::OnGuitarTakeOut,   &R::OnGuitarPutAway,
};
const R::RockTransition R::sRockstarEnteringStateHandlers[kOwnStates] = {
    &R::OnGazeEnter,         &R::OnRegenEnter,          &R::OnRegen2Enter,        &R::OnBashEnter,
    &R::OnGuitarAttackEnter, &R::OnGuitarAttack2Enter,  &R::OnGuitarTakeOutEnter, &R::OnGuitarPutAwayEnter,
};
const R::RockTransition R::sRockstarLeavingStateHandlers[kOwnStates] = {
    &R::OnGazeLeave,         &R::OnRegenLeave,          &R::OnRegen2Leave,        &R::OnBashLeave,
    &R::OnGuitarAttackLeave, &R::OnGuitarAttack2Leave,  &R::OnGuitarTakeOutLeave, &R::OnGuitarPutAwayLeave,
};

namespace {

constexpr float kRockstarPi = 3.14159265358979f;
constexpr float kRockstarDegToRad = 0.01745329f;
// The stun zone's kinds for the rock star's blows and its solo's shock wave.
constexpr int kRockstarZoneFlags = 30;

const char* const kRockstarStateNames[CGameOidAIRockstar::kRockstarStateCount - CGameOidAIHuman::kHumanStateCount] = {
    "Gaze", "Regen", "Regen2", "Bash", "GuitarAttack", "GuitarAttack2", "GuitarTakeOut", "GuitarPutAway",
};

CGameOidAI* makeRockstar()
{
    return new CGameOidAIRockstar();
}

// The debug pad's rows for the rock star, tested in the order 0, 2, 3, 1, 10, 8, 9.
bool driveRockstar(CGameOidAI& ai, const SDebugStick& stick)
{
    // Returns false for an object of another class, so the result tells whether this driver
    // recognised the boss.
    auto* star = static_cast<CGameOidAIRockstar*>(ai.GetAs(&CGameOidAIRockstar::s_ClassInfo));
    if (!star)
        return false;
    using P = DebugPad;
    // One request goes out per call: with rows 0 and 8 both held, only the backing up is asked
    // for. The stick moves the boss only when none of these rows is held.
    if (P::Held(0))
        star->AIDesireMove(CGameOidAI::kMovingBackup, stick.yaw);
    else if (P::Held(2))
        star->AIDesireTaunt(stick.yaw);
    else if (P::Held(3))
        star->AIDesireGaze(AIWrapAngle(kRockstarPi - stick.s.x), stick.s.z);
    else if (P::Held(1))
        star->AIDesireRegen();
    else if (P::Held(10))
        star->AIDesireBash(true);
    else if (P::Held(8))
        star->AIDesireGuitarAttack();
    else if (P::Held(9))
        star->AIDesireMeleeAttack(stick.yaw);
    else
        DebugMoveByStick(*star, stick);
    // True even if the boss refused the request, since the AIDesire calls report nothing back.
    return true;
}

// The AI room makes and drives the bosses without knowing them.
[[maybe_unused]] const bool sbRockstarMaker =
    CAIArchetype::RegisterMaker(CParamBlockAIRockstar::s_ClassInfo, &makeRockstar);
// The initialiser is there for its side effect, the registration during static initialisation; the
// bool itself is not read.
[[maybe_unused]] const bool sbRockstarDriver = B_Debug::RegisterDriver(&driveRockstar);

// The unsigned subtraction stays right when the millisecond counter wraps: from start 4294967000
// to now 200 it gives 496. A length of 0 has elapsed at once.
bool elapsed(uint32_t start, uint32_t length)
{
    return CGameTimer::GetMilliseconds() - start >= length;
}

} // namespace

CGameOidAIRockstar::CGameOidAIRockstar() = default;

CGameOidAIRockstar::~CGameOidAIRockstar()
{
    _destroyParts();
}

// Shared by the destructor and _onInit, so a second initialisation does not leak the first one's
// parts. The pointers are cleared because _onInit may return right afterwards for want of a block,
// and the state handlers decide by these pointers what they may touch.
void CGameOidAIRockstar::_destroyParts()
{
    SoundManager::DestroySound(mpRegenSound);
    SoundManager::DestroySound(mpGuitarAttackSound);
    mpRegenSound = nullptr;
    mpGuitarAttackSound = nullptr;
    CVisual::DestroyObject(mpGuitar);
    mpGuitar = nullptr;
    mpHeatBeam.reset();
}

void CGameOidAIRockstar::SetAIParameterBlock(const CParamBlockAI_Base* block)
{
    CGameOidHumanoidBoss::SetAIParameterBlock(block);
    // The const_cast only serves the GetAs call; the pointer is kept const. The block is borrowed,
    // not owned, so it has to outlive its use by the boss.
    mpRockstarParams = block ? static_cast<const CParamBlockAIRockstar*>(
                                   const_cast<CParamBlockAI_Base*>(block)->GetAs(&CParamBlockAIRockstar::s_ClassInfo))
                             : nullptr;
}

bool CGameOidAIRockstar::InitHeatBeam(const CParamBlockWeapon* block)
{
    Qorv::CallTrace::Record("CGameOidAIRockstar::InitHeatBeam");
    // The old beam goes before the new one is tried, so a failure leaves none at all. Gaze can
    // still be entered then: OnGaze goes on turning its angles and skips the beam.
    mpHeatBeam.reset(new CWeaponHeatBeamEyes());
    if (!mpHeatBeam->Initialize(this, block, false))
    {
        Qorv::Log::Warning("Bosses", "%s: the rock star's gaze did not take its block; it gazes without a beam",
                           GetDebugName());
        mpHeatBeam.reset();
        return false;
    }
    return true;
}

// ---- life cycle ----

uint32_t CGameOidAIRockstar::_onInit()
{
    const uint32_t result = CGameOidHumanoidBoss::_onInit();
    if (result != 0)
        return result;
    // Comes after the base has succeeded; if the base fails, the existing parts and flags are left
    // as they were.
    _destroyParts();
    muRockFlags = 0;
    miQueuedState = 0;
    const CParamBlockAIRockstar* p = mpRockstarParams;
    // Lack of a block is no failure: initialisation reports 0, and the boss has no parts, no
    // one-shot animation settings and no pre-compose callback from here.
    if (!p)
        return 0;
    // The order of the tests matters: AttachToBone is called through mpHeatBeam, which is null
    // after a failed InitHeatBeam. The block gives its rotation in degrees, so 90 is passed on as
    // about 1.571.
    if (p->GetHeatBeamParams() && InitHeatBeam(p->GetHeatBeamParams()) && mpMesh)
        mpHeatBeam->AttachToBone(mpMesh, p->miHeatBeamAttachBone, p->mHBAttachOffset,
                                 p->mHBAttachRotation * kRockstarDegToRad);
    _initGuitar();
    muRegenTime = CGameTimer::SecondsToMilliseconds(p->mfRegenTime);
    if (mpMesh)
    {
        // These are the animations whose ticks wait for GetAnimIsDone, so they must come to an
        // end. The gaze, regen and guitarattack animations are left out because a request or a
        // timer ends their states.
        for (const char* once : {"bash", "bash2", "regen2", "guitarattack2", "guitartakeout", "guitarputaway"})
            mpMesh->SetAnimLooping(once, 0);
    }
    const Qorv::CAnimEventIdStore* names = Qorv::CAnimEventIdStore::Instance();
    // Held as a pointer so that events can be matched by address instead of by text. If it stays
    // null no event matches, and a bash plays without its blow.
    smaeId_BASH = names ? names->Find("BASHHIT") : nullptr;
    if (CSoundArchetype* regen = p->GetRegenLoopingSound())
        mpRegenSound = SoundManager::CreatePersistent(regen);
    if (CSoundArchetype* solo = p->GetGuitarAttackLoopingSound())
        mpGuitarAttackSound = SoundManager::CreatePersistent(solo);
    if (mpMesh)
        mpMesh->SetPreComposeCallback(PreComposeUpdateCB, this);
    return 0;
}

void CGameOidAIRockstar::_initGuitar()
{
    // No null test is needed on the block here, because _onInit calls this only after finding one.
    CVisualArchetype* look = mpRockstarParams->GetGuitarVisualArch();
    if (!look)
        return;
    mpGuitar = look->MakeVisual();
    if (!mpGuitar)
    {
        Qorv::Log::Warning("Bosses", "%s: its guitar's look made nothing; it has no guitar", GetName());
        return;
    }
    mpGuitar->SetControlPos(mPosition);
    mpGuitar->Enable();
    // The guitar hangs on this bone from initialisation on. Being in hand is only a bit in
    // muRockFlags; the take-out and put-away handlers do not move the attachment.
    if (mpMesh)
    {
        const Qorv::Vector3 zero(0.0f, 0.0f, 0.0f);
        (new CForceAttachBoneController(mpGuitar, mpMesh, mpRockstarParams->miGuitarAttachBone,
                                        mpRockstarParams->mGuitarOffset, mpRockstarParams->mGuitarLocalOffset, zero))
            ->HandleAttachment();
    }
}

void CGameOidAIRockstar::GetEyePosition(Qorv::Vector3& out) const
{
    out = mPosition;
    if (mpRockstarParams)
        out.y += mpRockstarParams->mfEyeHeight;
}

const char* CGameOidAIRockstar::GetRockstarStateName(int state)
{
    // States 27 to 34 map to names 0 to 7; anything outside gives null instead of reading past the
    // array.
    if (state < kHumanStateCount || state >= kRockstarStateCount)
        return nullptr;
    return kRockstarStateNames[state - kHumanStateCount];
}

// ---- requests ----

bool CGameOidAIRockstar::CanDesireChangeState()
{
    // OnGaze never changes the state itself, so a request must be able to end it. The other states
    // here move on by timer or by the end of their animation.
    return CGameOidHumanoidBoss::CanDesireChangeState() || miState == kStateGaze;
}

void CGameOidAIRockstar::AIDesireGaze(float yaw, float pitch)
{
    // Stored before the state test, so a gaze already running can be steered. These are goals
    // only; OnGaze turns towards them at a limited rate.
    mfGazeTargetYaw = yaw;
    mfGazeTargetPitch = pitch;
    if (CanDesireChangeState())
        ChangeState(kStateGaze);
}

void CGameOidAIRockstar::AIDesireRegen()
{
    // There is no HasGuitar test as in AIDesireBash, so regeneration remains possible after a mega
    // bash has broken the guitar.
    if (!CanDesireChangeState())
        return;
    if (IsGuitarInHand())
        ChangeState(kStateRegen);
    else
        _takeOutGuitarAndQueueState(kStateRegen);
}

void CGameOidAIRockstar::AIDesireBash(bool mega)
{
    if (!HasGuitar() || !CanDesireChangeState())
        return;
    // Written only once the request is accepted, so a refused one cannot alter the bash under way.
    // The bit must last through the take-out until the blow: with the guitar in hand, a mega
    // request turns 0x40 into 0xC0 and a plain one turns 0xC0 back into 0x40.
    muRockFlags = static_cast<uint8_t>(mega ? (muRockFlags | kRockFlagMegaBash) : (muRockFlags & ~kRockFlagMegaBash));
    if (IsGuitarInHand())
        ChangeState(kStateBash);
    else
        _takeOutGuitarAndQueueState(kStateBash);
}

void CGameOidAIRockstar::AIDesireGuitarAttack()
{
    if (!CanDesireChangeState())
        return;
    if (IsGuitarInHand())
        ChangeState(kStateGuitarAttack);
    else
        _takeOutGuitarAndQueueState(kStateGuitarAttack);
}

void CGameOidAIRockstar::_takeOutGuitarAndQueueState(int state)
{
    ChangeState(kStateGuitarTakeOut);
    // Written after ChangeState because OnGuitarTakeOutLeave clears the queue; a leave handler run
    // by that call cannot wipe the new value.
    miQueuedState = state;
}

// ---- damage and events ----

void CGameOidAIRockstar::_takeDamage(float amount, EDamageAction action, EDamageType type,
                                     const Qorv::Vector3& hitPos, EInflictorType inflictor)
{
    // The amount is not looked at, so even a hit of zero ends Regen. Health already given by
    // OnRegen is kept; only the lump sum of OnRegen2Enter is lost.
    if (miState == kStateRegen)
        ChangeState(kStateGuitarPutAway);
    CGameOidHumanoidBoss::_takeDamage(amount, action, type, hitPos, inflictor);
}

void CGameOidAIRockstar::_addZone(const Qorv::Vector3& at, const CParamBlockStunAndDamage* block)
{
    if (block)
        StunZoneManager::AddStunZone(at, at, kRockstarZoneFlags, this, true, block, kInflictorNone, nullptr);
}

void CGameOidAIRockstar::HandleAnimNotificationEvent(char* eventId)
{
    CGameOidHumanoidBoss::HandleAnimNotificationEvent(eventId);
    // The guitar test also makes a further blow event harmless once a mega bash has destroyed the
    // guitar.
    if (!eventId || eventId != smaeId_BASH || !mpGuitar || !mpRockstarParams)
        return;
    Qorv::Vector3 at;
    // Read into a local first, since the mega branch destroys the guitar.
    mpGuitar->GetProvidedPos(at);
    if (!IsMegaBash())
    {
        _addZone(at, mpRockstarParams->GetBashStunAndDamage());
        return;
    }
    _addZone(at, mpRockstarParams->GetSpecialBashStunAndDamage());
    CVisual::DestroyObject(mpGuitar);
    // HasGuitar is just this pointer, so clearing it is what makes AIDesireBash refuse from now
    // on. The in-hand bit stays set until the put-away is left.
    mpGuitar = nullptr;
    Qorv::Log::Info("Rockstar", "%s's guitar broke", GetName());
}

// ---- states ----

void CGameOidAIRockstar::_onLeaveState()
{
    // Dispatches on miState, so it has to run while that still holds the old state, and
    // _onEnterState once it holds the new one.
    if (miState >= kHumanStateCount && miState < kRockstarStateCount)
        (this->*sRockstarLeavingStateHandlers[miState - kHumanStateCount])();
    else
        CGameOidHumanoidBoss::_onLeaveState();
}

void CGameOidAIRockstar::_onEnterState()
{
    if (miState >= kHumanStateCount && miState < kRockstarStateCount)
    {
        Qorv::Log::Debug("Rockstar", "%s enters %s", GetName(), GetRockstarStateName(miState));
        (this->*sRockstarEnteringStateHandlers[miState - kHumanStateCount])();
    }
    else
        CGameOidHumanoidBoss::_onEnterState();
}

void CGameOidAIRockstar::_manageState(float dt)
{
    if (miState >= kHumanStateCount && miState < kRockstarStateCount)
        (this->*sRockstarStateHandlers[miState - kHumanStateCount])(dt);
    else
        CGameOidHumanoidBoss::_manageState(dt);
}

void CGameOidAIRockstar::_playAnim(const char* name)
{
    // Each of the eight enter handlers comes through here, so the boss is told to stand still in
    // all its own states.
    mfTargetSpeed = 0.0f;
    SetAnimation(name, false, kAnimBlend);
}

void CGameOidAIRockstar::OnGazeEnter()
{
    // The gaze starts level and straight ahead of the body, so the beam sweeps to its target
    // instead of jumping there.
    mfGazeYaw = mfFacingYaw;
    mfGazePitch = 0.0f;
    if (mpHeatBeam)
    {
        mpHeatBeam->SwitchTo(false);
        mpHeatBeam->TriggerPress();
    }
    _playAnim("gaze");
}

void CGameOidAIRockstar::OnGaze(float dt)
{
    // The largest turn for this tick: a rate of 1.0 with dt 0.05 allows 0.05. Without a block the
    // step is 0.
    const float yawStep = mpRockstarParams ? mpRockstarParams->mfHBMaxYawRate * dt : 0.0f;
    const float pitchStep = mpRockstarParams ? mpRockstarParams->mfHBMaxPitchRate * dt : 0.0f;
    mfGazeYaw = _getDampedAngle(mfGazeTargetYaw, mfGazeYaw, yawStep);
    mfGazePitch = _getDampedAngle(mfGazeTargetPitch, mfGazePitch, pitchStep);
    if (!mpHeatBeam)
        return;
    Qorv::Vector3 aim;
    Qorv::muFromSphericalToVec(aim, mfGazeYaw, mfGazePitch, 1.0f);
    // Position and direction are refreshed before Update so that the beam works with this tick's
    // values.
    mpHeatBeam->UpdatePosition();
    mpHeatBeam->SetAimDirection(aim);
    mpHeatBeam->Update(dt, GetMostInterestingObject());
}

void CGameOidAIRockstar::OnGazeLeave()
{
    if (!mpHeatBeam)
        return;
    mpHeatBeam->TriggerRelease();
    mpHeatBeam->SwitchFrom(true);
}

void CGameOidAIRockstar::OnRegenEnter()
{
    _playAnim("regen");
    muRegenStart = CGameTimer::GetMilliseconds();
    if (mpRegenSound)
        mpRegenSound->Play();
}

void CGameOidAIRockstar::OnRegen(float dt)
{
    if (mpRegenSound)
        mpRegenSound->MoveToPos(mPosition, dt);
    // Scaled by dt, so a rate of 20 gives about 60 health over 3 seconds at any frame rate. It
    // comes before the time test, so the last tick heals too.
    if (mpRockstarParams)
        Heal(mpRockstarParams->mfSpecialRegenRate * dt);
    if (elapsed(muRegenStart, muRegenTime))
        ChangeState(kStateRegen2);
}

// Runs both when the time is up and when damage breaks the regeneration off, so the loop stops
// either way.
void CGameOidAIRockstar::OnRegenLeave()
{
    if (mpRegenSound)
        mpRegenSound->Stop();
}

void CGameOidAIRockstar::OnRegen2Enter()
{
    if (CSoundArchetype* sound = mpRockstarParams ? mpRockstarParams->GetFinalSound() : nullptr)
        SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
    _playAnim("regen2");
    // The whole sum is given on entry, so it does not depend on the animation playing to its end.
    if (mpRockstarParams)
        Heal(mpRockstarParams->mfSpecialHealAmount);
}

void CGameOidAIRockstar::OnRegen2(float)
{
    if (GetAnimIsDone())
        ChangeState(kStateGuitarPutAway);
}

void CGameOidAIRockstar::OnBashEnter()
{
    _playAnim(_randomlyPickAnimation("bash", "bash2", nullptr));
}

// Only waits; the blow itself comes through HandleAnimNotificationEvent while the animation plays.
void CGameOidAIRockstar::OnBash(float)
{
    if (GetAnimIsDone())
        ChangeState(kStateGuitarPutAway);
}

void CGameOidAIRockstar::OnGuitarAttackEnter()
{
    _playAnim("guitarattack");
    // Converted on each entry, unlike the regeneration time, which _onInit converts once. Without
    // a block it is 0 and the first tick completes the build-up.
    muGuitarAttackTime = CGameTimer::SecondsToMilliseconds(mpRockstarParams ? mpRockstarParams->mfGuitarAttackTime
                                                                            : 0.0f);
    muGuitarAttackStart = CGameTimer::GetMilliseconds();
    if (mpGuitarAttackSound)
        mpGuitarAttackSound->Play();
}

void CGameOidAIRockstar::OnGuitarAttack(float dt)
{
    const float time = mpRockstarParams ? mpRockstarParams->mfGuitarAttackTime : 0.0f;
    // The blend weight follows the clock, not the number of ticks: 1000 ms into a build-up of 4
    // seconds it is 0.25.
    const float seconds = static_cast<float>(CGameTimer::GetMilliseconds() - muGuitarAttackStart) / 1000.0f;
    // A build-up of no length is at its end from the start.
    const float weight = time > 0.0f ? seconds / time : 1.0f;
    if (mpMesh)
        mpMesh->RequestSubAnimBlend("rockback_partial", weight, kAnimBlend);
    if (mpGuitarAttackSound)
        mpGuitarAttackSound->MoveToPos(mPosition, dt);
    if (!elapsed(muGuitarAttackStart, muGuitarAttackTime))
        return;
    // The shock wave belongs to the completed build-up; a solo left before this point produces
    // none.
    if (mpRockstarParams)
        _addZone(mPosition, mpRockstarParams->GetGuitarAttackStunAndDamage());
    ChangeState(kStateGuitarAttack2);
}

void CGameOidAIRockstar::OnGuitarAttackLeave()
{
    // Without this the partial blend requested by the tick would carry on over the next state's
    // animation.
    if (mpMesh)
        mpMesh->RequestSubAnimBlend("rockback_partial", 0.0f, kAnimBlend);
    if (mpGuitarAttackSound)
        mpGuitarAttackSound->Stop();
}

void CGameOidAIRockstar::OnGuitarAttack2Enter()
{
    if (CSoundArchetype* sound = mpRockstarParams ? mpRockstarParams->GetFinalGuitarAttackSound() : nullptr)
        SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
    _playAnim("guitarattack2");
}

void CGameOidAIRockstar::OnGuitarAttack2(float)
{
    if (GetAnimIsDone())
        ChangeState(kStateGuitarPutAway);
}

void CGameOidAIRockstar::OnGuitarTakeOutEnter()
{
    _playAnim("guitartakeout");
}

void CGameOidAIRockstar::OnGuitarTakeOut(float)
{
    if (GetAnimIsDone())
        ChangeState(miQueuedState);
}

// For a regeneration asked for with the guitar away, state 33 runs with 28 queued; when its
// animation ends, this clears the queue and sets the in-hand bit. Being a leave handler, it does
// so however the take-out ends.
void CGameOidAIRockstar::OnGuitarTakeOutLeave()
{
    miQueuedState = 0;
    muRockFlags |= kRockFlagGuitarInHand;
}

void CGameOidAIRockstar::OnGuitarPutAwayEnter()
{
    _playAnim("guitarputaway");
}

void CGameOidAIRockstar::OnGuitarPutAway(float)
{
    if (GetAnimIsDone())
        ChangeState(kStateIdle);
}

void CGameOidAIRockstar::OnGuitarPutAwayLeave()
{
    // Clears only the in-hand bit; the mega bit keeps its value until the next accepted bash.
    muRockFlags = static_cast<uint8_t>(muRockFlags & ~kRockFlagGuitarInHand);
}

// ---- the gaze's head turn ----

void CGameOidAIRockstar::PreComposeUpdateCB(Qorv::AnimTree* tree, void* rockstar)
{
    if (tree && rockstar)
        static_cast<CGameOidAIRockstar*>(rockstar)->_updateHeadAnim(tree);
}

void CGameOidAIRockstar::_updateHeadAnim(Qorv::AnimTree* tree)
{
    // Outside Gaze the bone keeps its animated pose.
    if (miState != kStateGaze || !mpMesh || !mpRockstarParams)
        return;
    // A bone that is not found gives a negative index, which must be caught before the cast to
    // unsigned.
    const int bone = mpMesh->GetBoneIndex(mpRockstarParams->miHeatBeamAttachBone);
    Qorv::TransformHierarchy* hierarchy = tree->GetHierarchy();
    Qorv::Transform* transform = hierarchy && bone >= 0 ? hierarchy->GetTransform(static_cast<unsigned>(bone)) : nullptr;
    if (!transform)
        return;
    // The gaze's yaw is a world heading: the head turns by its difference from the body's.
    Qorv::Matrix4 pitch;
    Qorv::Matrix4 yaw;
    Qorv::MatrixRotateZ(pitch, mfGazePitch);
    // Wrapping makes the head turn the short way: a gaze of 3.0 with the body at -3.0 differs by
    // 6.0, which becomes about -0.283.
    Qorv::MatrixRotateX(yaw, AIWrapAngle(mfGazeYaw - mfFacingYaw));
    const Qorv::Matrix4 turn = Qorv::MatrixProduct(pitch, yaw);
    // The turn is multiplied onto the animated local matrix, not put in its place, so the
    // animation's own head movement is kept. Doing this before the hierarchy is composed lets
    // bones below this one follow.
    Qorv::Matrix4* local = transform->GetLocalMatrix();
    *local = Qorv::MatrixProduct(turn, *local);
    // The matrix is no longer an identity; with the flag left set, the turn could be passed over
    // when the hierarchy is composed.
    transform->ClearFlags(Qorv::Transform::kFlagIdentity);
}
