// What the alien's powers do to a human: the body snatch and its release,
// hypnosis and the distraction that spreads from it, shrinking, the brain
// (regeneration, extraction and the brain pickup), the saucer's abduction
// and the mech's stomp. The zombie turn lives beside it.
#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/containers/FixedArray.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/system/CallTrace.h"
#include "framework/anim/CAnimObject.h"
#include "framework/event/CGameEvent.h"
#include "framework/event/CSimpleCallbackAgent.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/motion/CForceAttachBoneController.h"
#include "framework/motion/CMotionControllerTrackingArc.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/ai/CHypnosisBehaviors.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/behaviors/B_Distraction.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Distraction.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CInventoryManager.h"
#include "game/pickups/CPickupBrain.h"
#include "game/pickups/CPickupObject.h"
#include "game/pickups/CPickupObjectArchetype.h"
#include "game/state/CPlayer.h"
#include "game/props/CGameOidBomb.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/pickups/CAmmoManager.h"
#include "game/weapons/projectiles/CProjectileDeepProbe.h"
#include "platform/Log.h"

using Inv = CInventoryManager;

namespace {

// General items and AI events the powers count.
constexpr unsigned int kPowersItemBrainExtracted = 5;
// These numbers are cast straight to the inventory's general item enum by powersCountGeneral, so
// they must keep to its numbering.
constexpr unsigned int kPowersItemShrunk = 15;
constexpr unsigned int kPowersItemAbducted = 17;
constexpr unsigned int kPowersItemZombieAbducted = 23;
constexpr unsigned int kPowersItemStomped = 25;
constexpr unsigned int kPowersItemHypnotised = 35;
// The event numbers are a separate series, cast to the inventory's AI event enum in _countAIEvent
// and counted per designer type.
constexpr unsigned int kPowersEventShrunk = 4;
constexpr unsigned int kPowersEventHypnotised = 7;
constexpr unsigned int kPowersEventBodySnatched = 8;
constexpr unsigned int kPowersEventAbducted = 9;

constexpr EDamageAction kPowersDamageAbduction = static_cast<EDamageAction>(16);
constexpr float kPowersRegenRampStart = 5.0f; // seconds before regeneration speeds up
constexpr float kPowersRegenRamp = 0.1f;      // per second past the ramp start
constexpr float kPowersPendingBrainFloor = 0.01f;
constexpr float kPowersBrainEjectLift = 0.5f;

void powersCountGeneral(unsigned int item)
{
    Inv::Instance()->IncrementItemCount(Inv::InventoryItemSpec(static_cast<Inv::EInventoryItemGeneral>(item)));
}

// Handed to FindObjects by the contagion search. The object arrives untyped, so the cast holds
// only for a query on the prop list, which is the one made there.
bool powersHumanFilter(const void* object, CSpacialManager::EClientType, const Qorv::Vector3&, const Qorv::Vector3&,
                       void*)
{
    // The grid's prop lists hold props only.
    return static_cast<const CGameOidProp*>(object)->GetGameOidType() == CGameOid::kTagAIHuman;
}

} // namespace

// ---- statistics ----

bool CGameOidAIHuman::_countsForStatistics() const
{
    const int32_t type = GetDesignerType();
    // Designer types 0, 4 and 9 are kept out of the counts. Callers ask this themselves, because
    // _countAIEvent does not.
    return type != 0 && type != 4 && type != 9;
}

void CGameOidAIHuman::_countAIEvent(unsigned int event) const
{
    // A type outside the inventory's range is dropped quietly, as the cast below would otherwise
    // name a slot that does not exist.
    const int32_t type = GetDesignerType();
    if (type < 0 || type >= static_cast<int32_t>(Inv::kDesignerTypes))
        return;
    Inv::Instance()->IncrementItemCount(
        Inv::InventoryItemSpec(static_cast<Inv::EDesignerType>(type), static_cast<Inv::EAIEventType>(event)));
}

void CGameOidAIHuman::_shutdownPowers()
{
    if (mpBodysnatchAlert)
    {
        CVisual::DestroyObject(mpBodysnatchAlert);
        mpBodysnatchAlert = nullptr;
    }
    _cleanupZombieEffect();
    if (mpZombieTransitionEffect)
    {
        CVisual::DestroyObject(mpZombieTransitionEffect);
        mpZombieTransitionEffect = nullptr;
    }
    Qorv::UnregisterAllReceiversForEvent(MakeEventID(sHypnotizedEvent));
    Qorv::UnregisterAllReceiversForEvent(MakeEventID(sBodySnatchedEvent));
}

// ---- body snatch ----

bool CGameOidAIHuman::IsBodySnatchable() const
{
    // An animal can qualify by its own flag together with the selected unlockable, while
    // mbAllowBodysnatch is enough by itself. Without human parameters neither holds and the answer
    // is no. The mpSnatcher test keeps a second wearer out.
    const bool animal = mpHumanParams && mpHumanParams->mbIsBodysnatchableAnimal &&
                        Inv::Instance()->IsUnlockableSelected(kBodysnatchAnimalUnlockable);
    const bool allowed = mpHumanParams && mpHumanParams->mbAllowBodysnatch;
    return (allowed || animal) && !mpSnatcher && !IsDead() && !IsZombieOrZombieTransition() && !IsShrunk() &&
           (mauFlags[0] & kFlag1Incapacitated) == 0 && !IsFadingOut();
}

float CGameOidAIHuman::GetBodySnatchHealthDecayRate() const
{
    return mpHumanParams ? mpHumanParams->mfBodySnatchHPDecayRate : CParamBlockAIHuman::kDefaultBodySnatchHPDecayRate;
}

float CGameOidAIHuman::GetSphereScaleForBodySnatching() const
{
    // No scale would shrink the wearer's collision to a point.
    return mpHumanParams && mpHumanParams->mfIsectSphereScale > 0.0f ? mpHumanParams->mfIsectSphereScale : 1.0f;
}

int CGameOidAIHuman::GetHeadBoneTag() const
{
    return mpHumanParams ? mpHumanParams->miHeadBoneNodeId : CParamBlockAIHuman::kDefaultHeadBoneNodeId;
}

namespace {
Qorv::Vector3 powersHeadBonePosition(const CAnimObject* figure, int boneId, const Qorv::Vector3& fallback);
} // namespace

void CGameOidAIHuman::_createBodysnatchAlert()
{
    // Safe to call again, since an alert that exists is kept. Animals get none.
    if (mpBodysnatchAlert || !spBodysnatchAlertMesh || (mpHumanParams && mpHumanParams->mbAnimal))
        return;
    CVisual* made = spBodysnatchAlertMesh->MakeVisual();
    // The archetype may make a visual that is not a mesh. GetAs then gives null, and the visual is
    // destroyed because nothing here would keep hold of it.
    mpBodysnatchAlert = made ? static_cast<CMesh*>(made->GetAs(&CMesh::s_ClassInfo)) : nullptr;
    if (made && !mpBodysnatchAlert)
        CVisual::DestroyObject(made);
}

void CGameOidAIHuman::_bodysnatchAlert(bool show)
{
    if (!mpBodysnatchAlert)
        return;
    // Asking to show the alert over a dead human hides it instead.
    if (show && !IsDead())
        mpBodysnatchAlert->Enable();
    else
        mpBodysnatchAlert->Disable();
}

void CGameOidAIHuman::_updateBodysnatchAlert(float)
{
    if (mpBodysnatchAlert && mpMesh)
        mpBodysnatchAlert->SetControlPos(powersHeadBonePosition(mpMesh, GetHeadBoneTag(), mPosition));
}

// The avatar's calls into the human are traced: its tests follow the hand-over by them.
void CGameOidAIHuman::BodySnatchAttempt()
{
    Qorv::CallTrace::Record("CGameOidAIHuman::BodySnatchAttempt");
    _playHumanSound(CParamBlockHumanSounds::kBodySnatched);
    ChangeState(kStateBodySnatchTransIn);
}

void CGameOidAIHuman::BodySnatchGiveUp()
{
    Qorv::CallTrace::Record("CGameOidAIHuman::BodySnatchGiveUp");
    // Ignored once the state has moved on, so a late give-up cannot pull the human out of what it
    // is doing now.
    if (miState == kStateBodySnatchTransIn)
        ChangeState(kStateIdle);
}

void CGameOidAIHuman::OnBodySnatchTransInEnter()
{
    mfSpeed = 0.0f;
    mfTargetSpeed = 0.0f;
    mVelocity = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    // A value of -1 means that nothing was paused. It is set before the early return so that the
    // leave handler cannot resume an index left from an earlier attempt.
    miPausedAnim = -1;
    if (!mpMesh)
        return;
    miPausedAnim = mpMesh->GetCurAnim();
    if (miPausedAnim >= 0)
        mpMesh->SetAnimPause(miPausedAnim, 1);
}

void CGameOidAIHuman::OnBodySnatchTransInLeave()
{
    // Worn by now, the human's own pointer is null: the kept figure resumes.
    CAnimObject* figure = mpMesh ? mpMesh : mpKeptAnimOb;
    if (figure && miPausedAnim >= 0)
        figure->SetAnimPause(miPausedAnim, 0);
    miPausedAnim = -1;
}

// The human hands over its figure and steps out of play: the figure moves to mpKeptAnimOb, the
// bomb and the human are disabled, and mpSnatcher notes who wears it. BodySnatchRelease undoes
// these steps, so a new one added here needs its opposite there.
void CGameOidAIHuman::BodySnatch(CGameOidLocalAvatar* avatar)
{
    Qorv::CallTrace::Record("CGameOidAIHuman::BodySnatch");
    if (_countsForStatistics())
    {
        powersCountGeneral(Inv::kItemBodySnatches);
        _countAIEvent(kPowersEventBodySnatched);
    }
    if (mpBomb)
        mpBomb->Disable();
    // Set aside before the disable, which would hide the figure the alien now wears.
    if (mpMesh)
    {
        // The listener is cleared only when it is this human; one set by something else is left in
        // place.
        if (mpMesh->mpListener == this)
            mpMesh->mpListener = nullptr;
        mpKeptAnimOb = mpMesh;
        mpMesh = nullptr;
    }
    AutoDisable();
    Disable();
    _setFlag(0, kFlag1SnatchDrained, false);
    CGameEvent event(this, MakeEventID(sBodySnatchedEvent));
    SendEventToScript(sBodySnatchedEvent, event);
    mpSnatcher = avatar;
}

void CGameOidAIHuman::BodySnatchRelease(float health, const Qorv::Vector3& pos, float yaw, EInflictorType inflictor)
{
    Qorv::CallTrace::Record("CGameOidAIHuman::BodySnatchRelease", static_cast<int>(inflictor));
    mpSnatcher = nullptr;
    if (mpKeptAnimOb)
    {
        // The figure is put back, with its listener, before the human is enabled, so that Enable
        // finds a figure to work on.
        mpMesh = mpKeptAnimOb;
        mpKeptAnimOb = nullptr;
        mpMesh->mpListener = this;
    }
    if (mpBomb)
        mpBomb->Enable();
    AutoEnable();
    Enable();
    if (health <= 0.0f)
    {
        // The body was drained worn: it dies at its next brain update, by the
        // inflictor, and its brain pops.
        _setFlag(0, kFlag1BrainPopPending, true);
        _setFlag(0, kFlag1SnatchDrained, true);
        mePendingKillInflictor = inflictor;
        meLastDamageAction = kDamageActionPlain;
        meLastDamageType = kDamageBodySnatchExit;
    }
    else if (GetHealth() > health)
    {
        // Brings the human down to the health that is handed back: 80 of its own with 30 returned
        // makes 50 damage. A returned value above its own changes nothing, so being worn does not
        // heal.
        TakeDamage(GetHealth() - health, kDamageActionPlain, kDamageBodySnatchExit, mPosition, inflictor);
    }
    Qorv::Quat rot;
    Qorv::muBuildQuatFromYaw(rot, yaw);
    InitializePosition(pos, rot);
    mVelocity = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    if (health > 0.0f)
    {
        _playHumanSound(CParamBlockHumanSounds::kBodySnatchRelease);
        // Read by the enable, which the tick defers until after this call.
        _setFlag(2, kFlag3RagDollOnEnable, true);
    }
}

// ---- hypnosis and the spreading distraction ----

bool CGameOidAIHuman::IsHypnotizable() const
{
    return mpHumanParams && mpHumanParams->mbAllowHypnotize && !IsDead() && !IsZombieOrZombieTransition() &&
           !IsShrunk() && (mauFlags[0] & kFlag1Incapacitated) == 0;
}

bool CGameOidAIHuman::IsHypnotized() const
{
    return GetBehaviorSlot(kBehaviorHypnotized) != nullptr;
}

void CGameOidAIHuman::Hypnotize(int level)
{
    // A negative level counts as 0. An override block takes the place of the one from the table,
    // but the level still sets the brain regeneration below.
    const int clamped = level < 0 ? 0 : level;
    CParamBlockBehavior* block = mpOverrideHypnosisBehavior;
    if (!block)
        block = CHypnosisBehaviors::GetHypnosisBehaviorParams(static_cast<unsigned int>(GetDesignerType()),
                                                              static_cast<unsigned int>(clamped));
    // Level data without a block for the level: no hypnosis at all.
    if (!block)
    {
        Qorv::Log::Warning("AIHuman", "%s not hypnotised: no hypnosis behaviour for level %d", GetName(), clamped);
        return;
    }
    _setFlag(0, kFlag1SnatchDrained, false);
    if (_countsForStatistics())
    {
        powersCountGeneral(kPowersItemHypnotised);
        _countAIEvent(kPowersEventHypnotised);
    }
    // Higher levels slow the brain's recovery: level 0 gives 1, level 1 gives 0.5 and level 3
    // gives 0.25. _updateBrainHealth multiplies its rate by this.
    mfBrainRegenMultiplier = 1.0f / static_cast<float>(clamped + 1);
    ForgetAboutFocusObject();
    GotoHypnotizedBehaviorParams(block);
    miHypnosisLevel = clamped;
    Qorv::Log::Debug("AIHuman", "%s hypnotised, level %d", GetName(), clamped);
    // A block that is not a distraction opens with a stun. The length of 0 is not a limit here, as
    // the stun lasts until its animation is done.
    if (!block->GetAs(&CParamBlockBehavior_Distraction::s_ClassInfo))
        ChangeStateSimpleTimed(kTimedHypnosisStun, "Stunned", 0.0f, kDurationUntilAnimDone, kCannotLeave);
    CGameEvent event(this, MakeEventID(sHypnotizedEvent));
    SendEventToScript(sHypnotizedEvent, event);
}

void CGameOidAIHuman::OnDistraction(float)
{
    const uint32_t now = CGameTimer::GetMilliseconds();
    // Unsigned subtraction keeps the interval right when the millisecond counter wraps. A depth of
    // 0 does not spread, and a spread hands on one less: depth 2 passes on 1, which can pass on 0,
    // and there the chain stops.
    if (muContagionDepth != 0 && now - muLastContagionTime >= muContagionInterval)
    {
        muLastContagionTime = now;
        ContagiousDistraction(mPosition, mfContagionRadius, muContagionDepth - 1, this);
    }
    _playHumanSound(CParamBlockHumanSounds::kDistraction);
}

// Finds the humans near the position and offers the distraction to them one by one. The grid query
// takes a box, so the distance is tested again below. The other overload decides whether a human
// accepts.
void CGameOidAIHuman::ContagiousDistraction(const Qorv::Vector3& position, float radius, unsigned int depth,
                                            const CGameOidAIHuman* source)
{
    CSpacialManager* grid = CSpacialManager::Instance();
    if (!grid)
        return;
    Qorv::FixedArray<void*, kMaxQueryResults> found;
    grid->FindObjects(found, CSpacialManager::kProp, position, Qorv::Vector3(radius, kContagionHalfHeight, radius),
                      &powersHumanFilter, nullptr);
    const float reach = radius * radius;
    for (int32_t i = 0; i < found.GetCount(); ++i)
    {
        auto* prop = static_cast<CGameOidProp*>(found[i]);
        auto* human = static_cast<CGameOidAIHuman*>(prop->GetAs(&CGameOidAIHuman::s_ClassInfo));
        // The source spreads its daze to others: once its own is over it would catch it back.
        if (!human || human == source)
            continue;
        Qorv::Vector3 at;
        human->GetProvidedPos(at);
        const Qorv::Vector3 d = at - position;
        // Squared lengths are compared to avoid a root, and a human exactly at the radius is left
        // out. With a radius of 5, one standing 4 away on both x and z is in the box, but 32 is
        // not below 25.
        if (d.x * d.x + d.y * d.y + d.z * d.z < reach)
            human->ContagiousDistraction(position, depth, source);
    }
}

// A milder form of Hypnotize: it counts no statistics, sends no script event, starts no stun and
// leaves the regeneration multiplier alone. A human who is already hypnotised is passed over, so
// the spread cannot replace a running behaviour or its depth.
void CGameOidAIHuman::ContagiousDistraction(const Qorv::Vector3&, unsigned int depth, const CGameOidAIHuman* source)
{
    if (!IsHypnotizable() || GetBehaviorSlot(kBehaviorHypnotized))
        return;
    // The level comes from the player's hypnosis upgrade and not from the source, whose name is
    // used for the log.
    const unsigned int level = Inv::Instance()->GetUpgradeLevel(Inv::kUpgradeablePKHypno, 0);
    CParamBlockBehavior* block =
        CHypnosisBehaviors::GetHypnosisBehaviorParams(static_cast<unsigned int>(GetDesignerType()), level);
    if (!block)
    {
        Qorv::Log::Warning("AIHuman", "%s not distracted: no hypnosis behaviour for level %u", GetName(), level);
        return;
    }
    GotoHypnotizedBehaviorParams(block);
    // The slot is read back because the block may have led to another kind of behaviour, or to
    // none. The depth is set only on a real distraction, which limits how far it spreads from this
    // human.
    B_Base* behavior = GetBehaviorSlot(kBehaviorHypnotized);
    if (auto* distraction =
            behavior ? static_cast<B_Distraction*>(behavior->GetAs(&B_Distraction::s_ClassInfo)) : nullptr)
        distraction->SetContagionDepth(depth);
    Qorv::Log::Debug("AIHuman", "%s distracted by %s, depth %u", GetName(), source ? source->GetName() : "?", depth);
}

// ---- shrinking and the mech's stomp ----

bool CGameOidAIHuman::CanShrink() const
{
    return CGameOidProp::CanShrink() && !IsZombieOrZombieTransition();
}

void CGameOidAIHuman::Shrink(int shrinker)
{
    CGameOidAI::Shrink(shrinker);
    // Counted by designer type, unlike GorboStomp, which counts whichever human is stomped.
    if (_countsForStatistics())
    {
        powersCountGeneral(kPowersItemShrunk);
        _countAIEvent(kPowersEventShrunk);
    }
    _playHumanSound(CParamBlockHumanSounds::kShrink);
    ChangeState(kStateIdle);
}

void CGameOidAIHuman::GorboStomp(const Qorv::Vector3& dir, float speed)
{
    CGameOidAI::GorboStomp(dir, speed);
    powersCountGeneral(kPowersItemStomped);
}

// ---- the brain ----

bool CGameOidAIHuman::CanStartProbeRun() const
{
    const bool immune =
        mpHumanParams && (mpHumanParams->mbImmuneToProbeEffects || mpHumanParams->mbImmuneToBrainDamage);
    // A run can be judged while a probe is already attached, since mpDeepProbe is not looked at
    // here; CanDeepProbe adds that test. Missing human parameters count as not immune.
    return !IsDeepProbed() && !IsZombieOrZombieTransition() && !IsDead() && !immune && !IsSnatchDrained() &&
           !mbBrainExtracted && !IsShrunk();
}

bool CGameOidAIHuman::CanDeepProbe() const
{
    return CanStartProbeRun() && !mpDeepProbe;
}

float CGameOidAIHuman::GetMaxBrainHealth() const
{
    // A dead brain has its own limit, unless the human was deep-probed, which keeps the living
    // one.
    if (mpHumanParams && IsDead() && !IsDeepProbed())
        return mpHumanParams->mfMaxDeadBrainHealth;
    return mfMaxBrainHealth;
}

void CGameOidAIHuman::RemovePendingBrainDamage(float amount)
{
    mfPendingBrainDamage -= amount;
    // Snaps small remainders to zero, so rounding leaves no trace of pending damage, and removing
    // more than is pending cannot make it negative.
    if (mfPendingBrainDamage <= kPowersPendingBrainFloor)
        mfPendingBrainDamage = 0.0f;
}

void CGameOidAIHuman::_updateBrainHealth(float dt)
{
    const float rate = mpHumanParams ? mpHumanParams->mfBrainHealthRegenerationRate : 0.0f;
    const float max = GetMaxBrainHealth();
    // A probe still draining a living human holds the brain down.
    if (mfBrainHealth < max && !IsDead() && rate > 0.0f && !IsSnatchDrained() && !mpDeepProbe)
    {
        mfBrainRegenTime += dt;
        float now = rate;
        // Past 5 seconds the rate gains a tenth per second: at 15 seconds a rate of 10 becomes 10
        // * (1 + 0.1 * 10) = 20, before the hypnosis multiplier.
        if (mfBrainRegenTime > kPowersRegenRampStart)
            now = rate * (1.0f + kPowersRegenRamp * (mfBrainRegenTime - kPowersRegenRampStart));
        mfBrainHealth += mfBrainRegenMultiplier * now * dt;
        if (mfBrainHealth >= max)
        {
            mfBrainHealth = max;
            mfBrainRegenTime = 0.0f;
        }
    }
    // Finishes what BodySnatchRelease began for a drained body: the pending flag brings the death
    // here, credited to the stored inflictor.
    if (IsBrainPopPending() && !IsDead())
    {
        mfBrainHealth = 0.0f;
        Die(mePendingKillInflictor);
        // Dying pops the brain at its next tick; a human that did not go there pops it now.
        if (IsDead() && miState != kStateDying && IsBrainPopPending() && !mbBrainExtracted)
        {
            // Cleared before the extraction, so the pop is not carried out a second time.
            _setFlag(0, kFlag1BrainPopPending, false);
            ExtractBrain(nullptr);
        }
    }
}

bool CGameOidAIHuman::IsBrainExtractable() const
{
    const bool immune = mpHumanParams && mpHumanParams->mbImmuneToBrainDamage;
    // Stricter than ExtractBrain, which checks just for death and an earlier extraction. A caller
    // that must respect immunity, zombies or shrinking has to ask here first.
    return !immune && IsDead() && !mbBrainExtracted && !IsZombieOrZombieTransition() && !IsShrunk();
}

void CGameOidAIHuman::ExtractBrain(CGameOidAvatar* avatar)
{
    if (!IsDead() || mbBrainExtracted)
        return;
    // Set before the pickup is made, so the brain counts as taken even if no pickup comes of it,
    // and a repeated call returns above.
    mbBrainExtracted = true;
    _setFlag(0, kFlag1SnatchDrained, false);
    Qorv::Log::Debug("AIHuman", "%s brain extracted", GetName());
    _createBrainPickup(avatar);
    // Hidden after the pickup is made, which reads the head bone for its starting point.
    if (mpMesh)
        mpMesh->HideMeshesAttachedToBone(GetHeadBoneTag());
    powersCountGeneral(kPowersItemBrainExtracted);
}

namespace {

// The head bone's world translation; the figure's own position when it lacks the bone.
Qorv::Vector3 powersHeadBonePosition(const CAnimObject* figure, int boneId, const Qorv::Vector3& fallback)
{
    const int index = figure ? figure->GetBoneIndex(boneId) : -1;
    if (index < 0)
        return fallback;
    Qorv::Matrix4 bone = Qorv::Matrix4::IDENTITY;
    figure->GetBoneMatrix(index, bone);
    Qorv::Vector3 translation;
    Qorv::Vector3 scale;
    Qorv::Quat rotation;
    Qorv::MatrixBreakdown(translation, scale, rotation, bone);
    return translation;
}

} // namespace

void CGameOidAIHuman::_createBrainPickup(CGameOidAvatar* avatar)
{
    if (mfBrainHealth == -1.0f || !mpMesh)
        return;
    // A brain health of -1 marks the pickup as dealt with. It is written before the archetype is
    // looked up, so a failed attempt is not repeated.
    mfBrainHealth = -1.0f;
    const CParamBlockAIHuman* h = mpHumanParams;
    auto* archetype = h ? ObjectReferenceAs<CPickupObjectArchetype>(h->mpBrainPickupArchetype) : nullptr;
    if (!archetype)
        return;
    Qorv::Vector3 p = powersHeadBonePosition(mpMesh, GetHeadBoneTag(), mPosition);
    CGameObject* made = archetype->MakeObject();
    auto* pickup = made ? static_cast<CPickupObject*>(made->GetAs(&CPickupObject::s_ClassInfo)) : nullptr;
    if (!pickup)
    {
        if (made)
            CGameObject::DestroyObject(made);
        Qorv::Log::Warning("AIHuman", "%s: \"Brain Pickup Archetype\" makes no pickup", GetName());
        return;
    }
    if (avatar)
    {
        Qorv::Vector3 target;
        avatar->GetTrackingPos(target);
        const bool mech = avatar->IsKind(kKindMech);
        // The mech pulls the brain in on a steeper path: stronger gravity and twice the arc
        // height. From a head at 2 with an arc height of 1.5, the height passed on is 3.5 for
        // others and 5 for the mech.
        const Qorv::Vector3 gravity(0.0f, mech ? -60.0f : -9.8f, 0.0f);
        const float factor = mech ? 2.0f : 1.0f;
        pickup->SetControlPos(p);
        CGameObject::ManageObject(pickup);
        auto* arc =
            new CMotionControllerTrackingArc(pickup, p, target, gravity, p.y + h->mfBrainArcHeight * factor, avatar);
        // For the mech, reaching the end of the arc triggers the pickup through the callback,
        // which credits the mech's player.
        if (mech)
            arc->SetCompletionAgent(new CSimpleCallbackAgent(&_gorboBrainArcFinishCallback, pickup));
        arc->HandleAttachment();
        pickup->Enable();
    }
    else
    {
        // With no avatar to fly to, the brain pops out just above the head. The raised position is
        // used again below for the effect, the sound and the returning probe.
        p.y += kPowersBrainEjectLift;
        if (CAmmoManager* ammo = CAmmoManager::Instance())
            ammo->EjectPickup(pickup, p, false);
        else
        {
            pickup->SetControlPos(p);
            CGameObject::ManageObject(pickup);
            pickup->Enable();
        }
        // The probe's auto-collect flight belongs to the brain pickup.
        if (mpDeepProbe && mpDeepProbe->IsAutoCollect())
        {
            Qorv::CallTrace::Record("CGameOidAIHuman::BrainAutoCollect");
            mpDeepProbe->StartBrainAutoCollect(static_cast<CPickupBrain*>(pickup->GetAs(&CPickupBrain::s_ClassInfo)));
        }
    }
    // h cannot be null from here on, since without it there would be no archetype and the method
    // would have returned.
    if (auto* effect = ObjectReferenceAs<CVisualArchetype>(h->mpBrainPopEffectArchetype))
    {
        if (CVisual* visual = effect->MakeVisual())
        {
            visual->SetControlPos(p);
            visual->Enable();
            visual->DoFireAndForget();
            const Qorv::Vector3 zero(0.0f, 0.0f, 0.0f);
            (new CForceAttachBoneController(visual, mpMesh, GetHeadBoneTag(), zero, zero, zero))->HandleAttachment();
        }
    }
    if (auto* sound = ObjectReferenceAs<CSoundArchetype>(h->mpBrainPopSoundArch))
        SoundManager::PlayFireAndForget(sound, p, 1.0f);
    if (CProjectileDeepProbe* probe = mpDeepProbe)
    {
        // The pointer is dropped before the probe is sent back, so the human no longer claims it
        // during that call. This has to stay after the auto-collect step, which needs mpDeepProbe.
        mpDeepProbe = nullptr;
        probe->ReturnToZeth(p);
    }
}

void CGameOidAIHuman::_gorboBrainArcFinishCallback(void* object)
{
    auto* pickup = static_cast<CPickupObject*>(object);
    // A pickup that was disabled during its flight is skipped, so it is not collected through this
    // path.
    if (!pickup || !pickup->IsEnabled())
        return;
    // The mech may have gone, or have no player, by the time the arc ends; the brain is then left
    // uncollected by this call.
    CGameOidLocalAvatar* gorbo = CSharedAvatarManager::Instance()->GetGorboAvatar();
    if (!gorbo || !gorbo->GetPlayer())
        return;
    pickup->OnPickup(gorbo->GetPlayerId(), true);
}

// ---- the saucer's abduction ----

void CGameOidAIHuman::Abduct(int player)
{
    // Damage equal to the whole remaining health, credited to the abducting player. The counting
    // follows, and _die comes last so that the zombie test and the counts are done before the
    // death is carried through.
    TakeDamage(GetHealth(), kPowersDamageAbduction, kDamageUfoAbductionDrain, mPosition,
               static_cast<EInflictorType>(player));
    const CParamBlockAIHuman* h = mpHumanParams;
    // Animals are left out of the general count. A zombie that is not an animal is counted both
    // here and in the zombie count below.
    if (!(h && h->mbAnimal))
        powersCountGeneral(kPowersItemAbducted);
    // Zombies yield no DNA and no AI event. Other humans do if their designer type counts.
    if (IsZombie())
        powersCountGeneral(kPowersItemZombieAbducted);
    else if (_countsForStatistics())
    {
        _countAIEvent(kPowersEventAbducted);
        if (auto* brain = h ? ObjectReferenceAs<CPickupObjectArchetype>(h->mpBrainPickupArchetype) : nullptr)
        {
            // A brain worth nothing adds no DNA, but the acquired message is still shown whenever
            // an archetype exists.
            if (brain->miValue > 0)
                Inv::Instance()->AddToItemCount(Inv::InventoryItemSpec(Inv::kItemDNACollected),
                                                static_cast<unsigned int>(brain->miValue));
            CPickupObject::ShowItemAcquired(player, CPickupObject::kPickupDNA);
        }
    }
    _die();
}
