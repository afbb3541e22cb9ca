// How an AI human walks, runs, swims and crawls, turns and speeds up, idles,
// picks among alternative animations, steps, speaks and takes interaction spots.
#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/sound/CAudioStream.h"
#include "framework/sound/CListener.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "framework/visual/CVisual.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/ai/CAnimObjectAIArchetype.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/behaviors/B_Interact.h"
#include "game/ai/behaviors/B_Wander.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CGameModeMain.h"
#include "game/state/CInventoryManager.h"
#include "game/props/CInteractable.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CPropArchetype.h"
#include "game/state/CQexCollisionMaterialParams.h"
#include "platform/Log.h"

namespace {

constexpr float kMoveBlend = 0.5f;
constexpr float kIdleBlend = 0.2f;
constexpr float kInteractBlend = 0.2f;
// Both figure unlockables are read in _makeVisual, where the second one takes precedence if both
// are selected.
constexpr unsigned int kUnlockableFemaleEnemies = 19;
constexpr unsigned int kUnlockableGorboWorkers = 20;

// The one-shot animations of a human's figure.
const char* const kNonLoopingAnims[] = {
    "jump",
    "Death",
    "Death2",
    "IdleAmbient1",
    "IdleAmbient2",
    "Melee",
    "knockbackfall",
    "knockbackgetup",
    "Fire",
    "DodgeLeft",
    "DodgeRight",
    "Surprise",
    "Surprise2",
    "Surprise3",
    "Reload",
    "DeepProbeReaction",
    "DisintegratorReaction",
    "StunRecover",
    "ThrownRecover",
    "Taunt",
    "Taunt2",
    "InteractTransition1",
    "InteractTransition2",
    "InteractTransition3",
    "InteractTransition4",
    "InteractTransition5",
};

// Turns towards the target the short way, five times the half-turns left per
// second times the rate; the rate is capped at one half-turn when clamped.
void humanTurn(float& current, float target, float rate, bool clamp, float dt)
{
    // The difference is measured in half-turns, and values beyond one are wrapped so that the turn
    // goes the short way. From 3.0 to -3.0 gives 1.91, which becomes -0.09; the angle then rises
    // past pi and is wrapped below instead of swinging back through zero.
    float d = (current - target) / Qorv::kPi;
    if (d > 1.0f)
        d -= 2.0f;
    if (d < -1.0f)
        d += 2.0f;
    float r = 5.0f * d;
    // Leaves a tiny remainder alone, so the angle settles instead of creeping towards its target.
    if (std::fabs(r) > 0.001f)
    {
        // The limit takes hold once more than a fifth of a half-turn, or 36 degrees, is left.
        // Beyond that the turn has a constant speed of rate; closer in, it eases off.
        if (clamp)
            r = r > 1.0f ? 1.0f : (r < -1.0f ? -1.0f : r);
        current -= dt * r * rate;
    }
    // Keeps the angle between -pi and pi, which the single correction of the difference above
    // relies on.
    if (current > Qorv::kPi)
        current -= 2.0f * Qorv::kPi;
    else if (current < -Qorv::kPi)
        current += 2.0f * Qorv::kPi;
}

} // namespace

// ---- moving ----

void CGameOidAIHuman::_beginMoving(float yaw, int subState)
{
    SetTargetYaw(yaw);
    _changeMovingState(subState);
    // The sub-state actually in force is tested, not the one asked for, because water or crawling
    // may have replaced it. Backing up faces yaw and moves the opposite way.
    if (miMovingSubState == kMovingBackup)
        mfTargetMovementYaw = yaw + Qorv::kPi;
    ChangeState(kStateMoving);
}

void CGameOidAIHuman::_changeMovingState(int subState)
{
    // Surroundings overrule the caller: in water the human swims, and until the crawl time has run
    // out it crawls. Water is tested first, so it wins when both apply.
    if (IsInWater())
        subState = kMovingSwim;
    else if (CGameTimer::GetMilliseconds() - muCrawlStart < muCrawlTime)
        subState = kMovingCrawl;
    // Returning here keeps a repeated request from restarting the animation. OnMovingLeave resets
    // the sub-state, so the next walk starts its animation again.
    if (subState == miMovingSubState)
        return;
    miMovingSubState = subState;
    const CParamBlockAIHuman* h = mpHumanParams;
    const CParamBlockAI_Base* ai = GetAIParameterBlock();
    // Walk values are the defaults, and cases replace only what differs. Investigating and
    // crawling keep the walk rate with their own stride, and a human that cannot swim goes on
    // walking in water.
    float walkRate = h ? h->mfWalkRate : 0.0f;
    float walkStride = ai ? ai->mfWalkStride : 0.0f;
    const char* animation = "walk";
    float rate = walkRate;
    float stride = walkStride;
    switch (subState)
    {
        case kMovingWalk0:
        case kMovingWalk:
            break;
        case kMovingRun:
        case kMovingRun2:
            animation = "run";
            rate = h ? h->mfRunRate : 0.0f;
            stride = ai ? ai->mfRunStride : 0.0f;
            break;
        case kMovingBackup:
            animation = "backup";
            rate = h ? h->mfBackupRate : 0.0f;
            stride = ai ? ai->mfBackupStride : 0.0f;
            break;
        case kMovingRunFear:
            animation = _randomlyPickAnimation("runfear", "runfear2", nullptr);
            rate = h ? h->mfRunRate : 0.0f;
            stride = ai ? ai->mfRunFearStride : 0.0f;
            break;
        case kMovingInvestigate:
        {
            // The picker returns one of the pointers it was given, so its result can be compared
            // by address. Named pointers make that dependable; two equal literals need not share
            // an address.
            const char* const second = "investigatewalk2";
            const char* const third = "investigatewalk3";
            animation = _randomlyPickAnimation("investigatewalk", second, third);
            if (!ai)
                stride = 0.0f;
            else if (animation == second)
                stride = ai->mfInvestigateStride2;
            else if (animation == third)
                stride = ai->mfInvestigateStride3;
            else
                stride = ai->mfInvestigateStride;
            break;
        }
        case kMovingSwim:
            if (CanSwim())
            {
                animation = "swim";
                rate = h ? h->mfSwimRate : 0.0f;
                stride = ai ? ai->mfSwimStride : 0.0f;
            }
            break;
        case kMovingCrawl:
            animation = "crawl";
            stride = ai ? ai->mfCrawlStride : 0.0f;
            break;
        default:
            // Sub-states unknown here go to a derived class, which may replace the three values
            // through the references. If it leaves them alone, the human walks.
            _derivedMovingState(subState, animation, rate, stride);
            break;
    }
    mfTargetSpeed = rate;
    // Guards the division as well: a zero rate, which also results from a missing parameter block,
    // falls back to idling. A stride of 1.2 at a rate of 2 gives 0.6 for one stride.
    if (rate > 0.0f)
        SetAnimationScaled(animation, stride / rate, true, kMoveBlend);
    else
        SetAnimation("Idle", false, kIdleBlend);
}

void CGameOidAIHuman::_derivedMovingState(int, const char*&, float&, float&)
{}

void CGameOidAIHuman::OnMoving(float)
{
    // The lines are requested on each update; _playHumanSound spaces them out with its delays and
    // chance.
    switch (miMovingSubState)
    {
        case kMovingWalk0:
            _playHumanSound(CParamBlockHumanSounds::kWandering);
            break;
        case kMovingRun:
            _playHumanSound(CParamBlockHumanSounds::kRunning);
            break;
        case kMovingRunFear:
            _playHumanSound(CParamBlockHumanSounds::kRunScream);
            break;
        case kMovingInvestigate:
            _playHumanSound(CParamBlockHumanSounds::kInvestigate);
            break;
        case kMovingCrawl:
            // The opposite of the test in _changeMovingState, so by the time this holds the
            // request for a walk is no longer turned back into a crawl.
            if (CGameTimer::GetMilliseconds() - muCrawlStart >= muCrawlTime)
                _changeMovingState(kMovingWalk0);
            break;
        default:
            break;
    }
}

void CGameOidAIHuman::OnMovingLeave()
{
    miMovingSubState = kMovingNone;
}

void CGameOidAIHuman::_onEnterWater()
{
    if (miState == kStateMoving)
        _changeMovingState(kMovingWalk0);
}

void CGameOidAIHuman::_onLeaveWater()
{
    if (miState != kStateMoving)
        return;
    // The time must be stored before the call below, which reads it to turn the walk into a crawl.
    // A human that is not moving returns earlier and does not crawl.
    muCrawlStart = CGameTimer::GetMilliseconds();
    _changeMovingState(kMovingWalk0);
}

void CGameOidAIHuman::_adjustAngle(float dt)
{
    const bool melee = miState == kStateMelee;
    // Melee has its own turn rate and is also the only state that clamps it. Without parameters
    // the rate is 0 and the human does not turn.
    float rate = 0.0f;
    if (melee)
        rate = mpHumanParams ? mpHumanParams->mfMeleeTurnRate : 0.0f;
    else
        rate = mpParamBlock ? mpParamBlock->mfTurnRate : 0.0f;
    humanTurn(mfMovementYaw, mfTargetMovementYaw, rate, melee, dt);
    // Movement and facing are turned separately, so that a human backing up can look one way and
    // go the other.
    humanTurn(mfFacingYaw, mfTargetFacingYaw, rate, melee, dt);
}

void CGameOidAIHuman::_adjustSpeed(float dt)
{
    const CParamBlockAI_Base* ai = GetAIParameterBlock();
    float target = mfTargetSpeed;
    // The probed run is exempt from the top speed; other movement is held to it even if the
    // requested rate is higher.
    if (ai && !IsDeepProbed() && target > ai->mfMaxSpeed)
        target = ai->mfMaxSpeed;
    const float accel = ai ? ai->mfMaxAccel : 0.0f;
    const float decel = ai ? ai->mfMaxDecel : 0.0f;
    if (mfSpeed < target)
    {
        mfSpeed += accel * dt;
        // Stops the step from overshooting: at speed 2.9 with target 3, an acceleration of 4 over
        // 0.1 seconds would give 3.3, so 3 is used. Braking below is limited the same way.
        if (mfSpeed > target)
            mfSpeed = target;
    }
    else if (mfSpeed > target)
    {
        mfSpeed -= decel * dt;
        if (mfSpeed < target)
            mfSpeed = target;
    }
}

// ---- idle ----

float CGameOidAIHuman::CalcIdleAmbientAnimDelay() const
{
    const float r = gLclRandom.frand(2.0f);
    if (!mpParamBlock)
        return 0.0f;
    // With r between 0 and 2, the result spreads evenly around the delay: a delay of 8 and a
    // variance of 3 give 5 to 11.
    return mpParamBlock->mfIdleAmbientDelay + mpParamBlock->mfIdleAmbientVariance * (r - 1.0f);
}

void CGameOidAIHuman::OnIdleEnter()
{
    CGameOidProp::OnIdleEnter();
    // In water a swimmer keeps its swimming animation while it stays in place.
    SetAnimation(IsInWater() && CanSwim() ? "swim" : "idle", false, kIdleBlend);
    _playHumanSound(CParamBlockHumanSounds::kWandering);
}

void CGameOidAIHuman::OnIdle(float)
{
    mfTargetSpeed = 0.0f;
    if (!(mfTimeInState > mfIdleAmbientTimer))
        return;
    if (!IsInWater())
    {
        const float blend = mpParamBlock ? mpParamBlock->mfIdleAmbientBlendTime : kIdleBlend;
        SetAnimation(Qorv::urand(100) < 50 ? "IdleAmbient1" : "IdleAmbient2", false, blend);
        // Queued to bring the plain idle back afterwards. This relies on _initAnims having marked
        // both ambient animations as one-shots.
        QueueAnimation("idle", blend);
    }
    // The state time doubles as the timer between ambient animations, so in Idle it counts from
    // the last of them and not from entry. In water the timer restarts too, though no animation is
    // played.
    mfTimeInState = 0.0f;
    mfIdleAmbientTimer = CalcIdleAmbientAnimDelay();
}

// ---- animation ----

void CGameOidAIHuman::_initAnims(CAnimObject* animObject)
{
    if (!animObject)
        return;
    // Also applied to the bonus body in _makeVisual, so both kinds of figure end their one-shots
    // alike.
    for (const char* name : kNonLoopingAnims)
        animObject->SetAnimLooping(name, 0);
}

const char* CGameOidAIHuman::_randomlyPickAnimation(const char* standard, const char* first, const char* second) const
{
    // The first alternative is required: if the mesh lacks it, the standard one is returned even
    // when the second exists.
    if (!mpMesh || !first || !mpMesh->HasAnimOfName(first))
        return standard;
    const float r = Qorv::frand1();
    if (second && mpMesh->HasAnimOfName(second))
    {
        // With both alternatives present each gets about a third: 0.2 picks the standard one, 0.5
        // the first and 0.8 the second. With one alternative the split is even.
        if (r > 0.666f)
            return second;
        return r > 0.333f ? first : standard;
    }
    return r > 0.5f ? first : standard;
}

void CGameOidAIHuman::HandleAnimNotificationEvent(char* eventId)
{
    if (!eventId)
        return;
    // Identifiers are compared by address, not by text, so an equal string held elsewhere would
    // not match.
    const bool step = eventId == CGameOidLocalAvatar::mpAnimEventId_FOOTSTEP;
    if (!step && eventId != CGameOidLocalAvatar::mpAnimEventId_LAND)
        return;
    CCollisionMaterialParams* ground = mGroundState.mpGroundMaterial;
    const auto* material =
        ground
            ? static_cast<const CQexCollisionMaterialParams*>(ground->GetAs(&CQexCollisionMaterialParams::s_ClassInfo))
            : nullptr;
    // There is no sound without ground contact, or on a material that does not carry the footstep
    // and landing sounds.
    if (!material)
        return;
    const bool female = IsFemale();
    CSoundArchetype* sound = nullptr;
    if (step)
        sound = female ? material->mpHumanFemaleFootstep : material->mpHumanMaleFootstep;
    else
        sound = female ? material->mpHumanFemaleLand : material->mpHumanMaleLand;
    if (sound)
        SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
}

// ---- voice ----

bool CGameOidAIHuman::_playHumanSound(EHumanSounds line)
{
    if (!mpHumanSounds || line < 0 || line >= CParamBlockHumanSounds::kVoiceCount)
        return false;
    return _playHumanSound(&mpHumanSounds->GetVoice(line));
}

bool CGameOidAIHuman::_playHumanSound(const SVoiceSoundData* record)
{
    // A human in water or dead stays silent. The test comes before the timing below, so a refused
    // request leaves the last line and its delay untouched.
    if (!record || IsInWater() || IsDead() || (!record->mpSoundArch && !record->mpRandomStream))
        return false;
    const uint32_t now = CGameTimer::GetMilliseconds();
    // Holds back only a repeat of the same line; a different one gets past at once and sets a new
    // delay.
    if (record == mpLastVoice && now - muLastVoiceTime < muVoiceDelay)
        return false;
    const float r = Qorv::frand1();
    // A random point between the two limits: 5 and 10 with r at 0.5 give 7.5 seconds. The delay is
    // stored before the line is known to play.
    const float seconds = record->mfMinDelay + r * (record->mfMaxDelay - record->mfMinDelay);
    muVoiceDelay = CGameTimer::SecondsToMilliseconds(seconds);
    muLastVoiceTime = now;
    // A line with delays first waits out one delay before it is heard.
    if (record != mpLastVoice && record->mfMinDelay != 0.0f)
    {
        mpLastVoice = record;
        return false;
    }
    mpLastVoice = record;
    // The chance is a percentage. A failed roll has already used up the delay, so the line is not
    // tried again until the new one has passed.
    if (!(Qorv::frand(100.0f) < record->mfChance))
        return false;
    if (record->mpSoundArch)
    {
        // If a record has both kinds of sound, this one is preferred and the stream is not tried.
        SoundManager::PlayFireAndForget(static_cast<CSoundArchetype*>(record->mpSoundArch), mPosition, 1.0f);
        return true;
    }
    auto* stream = static_cast<CAudioRandomStream*>(record->mpRandomStream);
    // One such stream at a time for the whole game, not for each human.
    if (CAudioRandomStream::suTotalNumInstances != 0)
        return false;
    // The stream's far falloff is its range; a listener exists only while sound is on.
    const float range = stream->mfFalloffMax;
    for (unsigned int i = 0; i < SoundManager::GetNumListeners(); ++i)
    {
        const CListener* listener = SoundManager::GetListener(static_cast<uint8_t>(i));
        if (!listener)
            continue;
        Qorv::Vector3 at;
        listener->GetProvidedPos(at);
        const float dx = at.x - mPosition.x;
        const float dy = at.y - mPosition.y;
        const float dz = at.z - mPosition.z;
        // Squares are compared to avoid a square root. The first listener within range is enough,
        // and the result is then whatever starting the stream returns.
        if (dx * dx + dy * dy + dz * dz > range * range)
            continue;
        return stream->StartCountedLine(mPosition);
    }
    return false;
}

// ---- avatar kinds ----

float CGameOidAIHuman::GetLeashDistance() const
{
    const int mode = GetAttackedAvatarMode();
    if (!mpHumanParams || mode < 0 || mode > 2)
        return 0.0f;
    // One entry for each of the modes 0 to 2; another mode gives 0, as does a missing parameter
    // block. GetCowerChance follows the same rule.
    return mpHumanParams->mafLeashDistance[mode];
}

float CGameOidAIHuman::GetCowerChance() const
{
    const int mode = GetAttackedAvatarMode();
    if (!mpHumanParams || mode < 0 || mode > 2)
        return 0.0f;
    return mpHumanParams->mafCowerChance[mode];
}

// ---- interaction spots ----

const CAnimObjectAIArchetype* CGameOidAIHuman::GetAIAnimArchetype() const
{
    // Callers can get null here. Both AIDesire methods treat that as having no animation and do
    // not change state.
    if (!mpArchetype || !mpArchetype->mpVisualArchetype)
        return nullptr;
    return static_cast<const CAnimObjectAIArchetype*>(
        mpArchetype->mpVisualArchetype->GetAs(&CAnimObjectAIArchetype::s_ClassInfo));
}

CInteractable* CGameOidAIHuman::FindNearbyFreeInteractable(float radius, bool flag) const
{
    if (!mpMesh)
        return nullptr;
    return CInteractable::FindNearbyFreeInteractable(mPosition, radius, flag, GetAIAnimArchetype());
}

bool CGameOidAIHuman::Interact(CInteractable* spot)
{
    B_Interact* interaction = new B_Interact();
    if (!interaction)
    {
        Qorv::Log::Warning("AIHuman", "%s: no memory for an interaction", GetName());
        return false;
    }
    interaction->SetInteractable(spot);
    GotoCustomBehavior(interaction);
    // Released only after GotoCustomBehavior has been given the object; letting go earlier could
    // destroy it before it is taken over.
    interaction->Release(); // the creator's
    return true;
}

void CGameOidAIHuman::PopToInteraction(CInteractable* spot)
{
    // Interact runs even for a null spot, but the teleport needs a spot to read the position from.
    if (Interact(spot) && spot)
        ControlTeleport(spot->GetPosition(), Qorv::Vector3(0.0f, 0.0f, 0.0f));
}

bool CGameOidAIHuman::HumanInteract(CGameOidAIHuman* other, bool asked)
{
    // A negative number means no current behaviour. Only a human that is wandering can answer, and
    // it leaves the decision to that behaviour; others return false.
    const int current = GetCurrentBehavior();
    B_Base* behavior = current >= 0 ? GetBehaviorSlot(static_cast<EAIBehaviors>(current)) : nullptr;
    auto* wander = behavior ? static_cast<B_Wander*>(behavior->GetAs(&B_Wander::s_ClassInfo)) : nullptr;
    return wander && wander->HumanInteract(this, other, asked);
}

void CGameOidAIHuman::AIDesireInteract(CInteractable* spot)
{
    if (!spot || !CanDesireChangeState() || !mpMesh || miState == kStateInteract)
        return;
    mfTargetSpeed = 0.0f;
    // The target is set along with the teleport's rotation; otherwise _adjustAngle would turn the
    // human back to its old heading.
    mfTargetFacingYaw = spot->GetYaw();
    Qorv::Quat rot;
    Qorv::muBuildQuatFromYaw(rot, spot->GetYaw());
    ControlTeleport(spot->GetPosition(), rot, Qorv::Vector3(0.0f, 0.0f, 0.0f));
    const CAnimObjectAIArchetype* archetype = GetAIAnimArchetype();
    const char* animation = archetype ? archetype->GetAnimationNameForType(spot->GetType()) : nullptr;
    if (!animation)
        return;
    SetAnimation(animation, false, kInteractBlend);
    ChangeState(kStateInteract);
    // The state is checked again because the change may not have taken place; the motion scheme is
    // altered only for a human that really is interacting.
    if (miState == kStateInteract && spot->IsISectSphereDisabled())
        _setMotionScheme(kMotionAtRest);
}

void CGameOidAIHuman::AIDesireTransitionFromInteraction(int type)
{
    if (!CanDesireChangeState() || type == -1 || !mpMesh)
        return;
    const CAnimObjectAIArchetype* archetype = GetAIAnimArchetype();
    const char* animation = archetype ? archetype->GetTransitionAnimationNameForType(type) : nullptr;
    // Without a transition animation for this type the human stays in its present state.
    if (!animation)
        return;
    ChangeState(kStateTransitionFromInteract);
    SetAnimation(animation, false, kInteractBlend);
}

// ---- bonus visuals ----

bool CGameOidAIHuman::_canChangeVisualForUnlockable() const
{
    // Animals and humans that opt out keep their own figure, as do those without a parameter
    // block.
    return mpHumanParams && !mpHumanParams->mbAnimal && !mpHumanParams->mbDisallowAllChicksCheat;
}

CAnimObject* CGameOidAIHuman::_makeVisual()
{
    const CGameModeMain* mode = CGameModeMain::spMain;
    if (!mode || !_canChangeVisualForUnlockable())
        return CGameOidProp::_makeVisual();
    const CInventoryManager* inventory = CInventoryManager::Instance();
    void* archetype = nullptr;
    void* sounds = nullptr;
    // Tested first, so this figure wins when both unlockables are selected.
    if (inventory->IsUnlockableSelected(kUnlockableGorboWorkers))
    {
        archetype = mode->GetGorboWorkerAnimObjectArchetype();
        sounds = mode->GetGorboWorkerSounds();
    }
    else if (inventory->IsUnlockableSelected(kUnlockableFemaleEnemies))
    {
        archetype = mode->GetFemaleEnemyAnimObjectArchetype();
        sounds = mode->GetFemaleEnemySounds();
    }
    auto* figure = archetype ? static_cast<CAnimObjectArchetype*>(
                                   static_cast<CNamedObject*>(archetype)->GetAs(&CAnimObjectArchetype::s_ClassInfo))
                             : nullptr;
    // Falls back to the normal figure when nothing is selected or the object found is not an
    // animation archetype.
    if (!figure)
        return CGameOidProp::_makeVisual();
    if (sounds)
    {
        auto* block = static_cast<CParamBlockAISounds*>(
            static_cast<CNamedObject*>(sounds)->GetAs(&CParamBlockAISounds::s_ClassInfo));
        if (block)
            SetAISoundsParamBlock(block);
    }
    CVisual* visual = figure->MakeVisual();
    auto* anim = visual ? static_cast<CAnimObject*>(visual->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
    if (!anim)
    {
        // A visual of the wrong kind was still created here, so it is destroyed before falling
        // back to the normal one.
        if (visual)
            CVisual::DestroyObject(visual);
        return CGameOidProp::_makeVisual();
    }
    // The bonus body moves with the human's own animations.
    const auto* own = mpArchetype && mpArchetype->mpVisualArchetype
                          ? static_cast<const CAnimObjectArchetype*>(
                                mpArchetype->mpVisualArchetype->GetAs(&CAnimObjectArchetype::s_ClassInfo))
                          : nullptr;
    if (own)
        anim->RecreateAnimStateMachine(*own);
    // Comes after the state machine has been rebuilt, so that the one-shot settings apply to the
    // animations now in use.
    _initAnims(anim);
    return anim;
}
