#pragma once
// The AI human: a prop tagged 'AIHU' with the AI actor's part, made by an AI
// archetype (CAIArchetype) from its prop block, AI human block and figure.
// A table-driven machine of 27 states runs it; behaviours steer it only
// through the AIDesire* requests, which the current state may refuse
// (CanDesireChangeState). Moving follows the moving sub-state (walk, run,
// back up, run in fear, investigate, swim, crawl) at the block's rates and
// strides; idling plays ambient moves; voice lines keep to their delays and
// chances, footsteps to the ground's material. It also answers what the
// alien's powers ask of it: its brain (hypnosis, extraction, the brain battle
// it may win) and the body snatch, which takes its figure over while it lies
// disabled and gives it back with the alien's damage or death. Also the zombie
// set-up that the world parameter block hands over at link, kept for all humans.
//
// Time stamps are game-timer milliseconds compared by unsigned difference;
// they start 2^31 ms in the past, so they read as long expired.
#include <cstdint>

#include "engine/collision/ragdoll/RagDoll.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/device/CColorInterpolator.h"
#include "engine/gfx/device/Color.h"
#include "framework/anim/CAnimEventListener.h"
#include "framework/effect/CZapColorCalculator.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/CParamBlockHumanSounds.h"

class B_Base;
class CAnimObject;
class CAnimObjectArchetype;
class CAnimObjectAIArchetype;
class CAnimObjectSubHelper;
class CGameOidBomb;
class CInteractable;
class CMesh;
class CVisual;
class CParamBlockAIHuman;
class CParamBlockAISounds;
class CGameOidAvatar;
class CGameOidLocalAvatar;
class CMeshArchetype;
class CParamBlockAI_Base;
class CParamBlockBehavior;
class CParamBlockHumanSounds;
class CParamBlockProp;
class CParamBlockStunAndDamage;
class CProjectileDeepProbe;
namespace Qorv {
struct Vector3;
}

class CGameOidAIHuman : public CGameOidAI, public RagDollCollisionListener, public CAnimEventListener
{
public:
    static constexpr float kBrainHealth = 100.0f;
    static constexpr int kWeaponBone = 221;
    static constexpr uint32_t kDamageImmunityMs = 500;
    static constexpr uint32_t kContagionIntervalMs = 2000;
    static constexpr uint32_t kAimBeforeShotMs = 200; // longer in Aim: Fire shoots at once

    // The human's states after the prop's eight and the AI's Moving (8).
    enum EHumanState : int32_t
    {
        kStateDying = 9,
        kStateZapped = 10,
        kStateBodySnatchTransIn = 11,
        kStateStunned = 12,
        kStateAim = 13,
        kStateFire = 14,
        kStateMelee = 15,
        kStateDodge = 16,
        kStateReload = 17,
        kStateSimpleTimed = 18,
        kStateDistraction = 19,
        kStateCower = 20,
        kStatePlantBomb = 21,
        kStateThrownRagDoll = 22,
        kStateHoverRagDoll = 23,
        kStateInteract = 24,
        kStateTransitionFromInteract = 25,
        kStateZombieTransition = 26,
        kHumanStateCount = 27,
    };
    // What a timed state is for.
    enum ESimpleTimedSubState : int32_t
    {
        kTimedCower = 0,
        kTimedSurprise = 1,
        kTimedDistracted = 2,
        kTimedCowerLookaround = 3,
        kTimedStunRecovery = 4,
        kTimedThrownRecovery = 6,
        kTimedIdleVariation = 7,
        kTimedSpecialAnim = 8,
        kTimedTaunt = 9,
        kTimedHypnosisStun = 10,
        kTimedNone = 11,
    };
    enum ESimpleTimedDuration : int32_t
    {
        kDurationStretched = 0,     // the given time, the animation stretched to it
        kDurationTimed = 1,         // the given time, the animation at its own speed
        kDurationUntilDesire = 2,   // until a behaviour asks for another state
        kDurationUntilAnimDone = 3, // until the animation ends
    };
    enum ECanLeaveSimpleTimedState : int32_t
    {
        kCannotLeave = 0,
        kCanLeave = 1,
    };
    using EHumanSounds = CParamBlockHumanSounds::EVoice;

    // Flag byte 1.
    enum : uint8_t
    {
        kFlag1BrainPopPending = 0x01,
        kFlag1SnatchDrained = 0x02,
        kFlag1ZapRefreshed = 0x04,
        kFlag1Incapacitated = 0x08,
        kFlag1DodgeLeft = 0x20,
        kFlag1KnockedDown = 0x80,
    };
    // Flag byte 2.
    enum : uint8_t
    {
        kFlag2InWater = 0x01,
        kFlag2Abducted = 0x02,
        kFlag2DodgeRecovering = 0x04,
        kFlag2MeleeHitResolved = 0x08,
        kFlag2ShotFired = 0x10,
        kFlag2Disintegrating = 0x20,
        kFlag2BrainExtracted = 0x40,
        kFlag2DeepProbed = 0x80,
    };
    // Flag byte 3.
    enum : uint8_t
    {
        kFlag3ZombieByGun = 0x01,
        kFlag3ZombieRequested = 0x02,
        kFlag3RagDollCollided = 0x04,
        kFlag3SceneryContact = 0x08,
        kFlag3Female = 0x10,
        kFlag3RagDollOnEnable = 0x20,
        kFlag3RagDollDrives = 0x40,
    };
    // Flag byte 4.
    enum : uint8_t
    {
        kFlag4CollisionRefilter = 0x40,
        kFlag4CanSwim = 0x80,
    };

    CGameOidAIHuman();
    QORV_RUNTIME_CLASS(CGameOidAIHuman)

    // ---- blocks ----
    // The AI block, seen as a human block (null when it is not one), and the
    // timings taken from it.
    void SetAIParameterBlock(const CParamBlockAI_Base* block) override;
    // Null when the block is no human voice-line block: the human is silent.
    void SetAISoundsParamBlock(const CParamBlockAISounds* block) override;
    const CParamBlockAIHuman* GetHumanParams() const { return mpHumanParams; }
    const CParamBlockHumanSounds* GetHumanSounds() const { return mpHumanSounds; }

    // ---- desires: each dropped while the state may not change ----
    // Idle (0), Aim (13), Reload (17), Distraction (19), Interact (24); a timed
    // state that may be left; Moving unless crawling.
    virtual bool CanDesireChangeState();
    void AIDesireIdle() override;
    void AIDesireIdle(float yaw);
    void AIDesireMove(int subState, float yaw);
    void AIDesireIdleAltAnim(float yaw);
    void AIDesireCower();
    void AIDesireCowerLookaround();
    void AIDesireAim(float yaw);
    // Fire, or Reload when the weapon needs it; in Fire it keeps aiming.
    void AIDesireRangeAttack(float yaw, float aimPitch, float aimDistance);
    // In Melee it still turns.
    void AIDesireMeleeAttack(float yaw);
    void AIDesireDodge(bool left, float yaw);
    void AIDesireSurprise(float yaw);
    void AIDesireTaunt(float yaw);
    void AIDesireDistraction(unsigned int depth, float radius);
    void AIDesirePlaceBomb();
    void AIDesireSpecialAnim(float time, bool timed);
    // Takes the spot: teleports there and plays the archetype's animation for its type.
    void AIDesireInteract(CInteractable* spot);
    void AIDesireTransitionFromInteraction(int type);
    // A timed state (18) with its purpose, animation, length and leave rule.
    void ChangeStateSimpleTimed(ESimpleTimedSubState subState, const char* animation, float time,
                                ESimpleTimedDuration kind, ECanLeaveSimpleTimedState canLeave);
    ESimpleTimedSubState GetSimpleTimedSubState() const { return meTimedSubState; }
    ESimpleTimedDuration GetSimpleTimedDuration() const { return meTimedDuration; }
    ECanLeaveSimpleTimedState GetSimpleTimedLeaveRule() const { return meTimedLeave; }
    uint32_t GetSimpleTimedLength() const { return muTimedLength; }

    // ---- queries ----
    int GetPhysicalState() const override;
    bool IsThrown() const override { return miState == kStateThrown || miState == kStateThrownRagDoll; }
    bool IsHovering() const override { return miState == kStatePKHover || miState == kStateHoverRagDoll; }
    bool IsZombieOrZombieTransition() const { return IsZombie() || miState == kStateZombieTransition; }
    bool IsInWater() const { return (mauFlags[1] & kFlag2InWater) != 0; }
    bool CanSwim() const { return (mauFlags[3] & kFlag4CanSwim) != 0; }
    bool IsShotFired() const { return (mauFlags[1] & kFlag2ShotFired) != 0; }
    bool IsDodgeLeft() const { return (mauFlags[0] & kFlag1DodgeLeft) != 0; }
    bool IsDeepProbed() const { return (mauFlags[1] & kFlag2DeepProbed) != 0; }
    void SetDeepProbed(bool on) { _setFlag(1, kFlag2DeepProbed, on); }
    uint8_t GetHumanFlags(int byte) const { return mauFlags[byte]; }
    // The distance and chance for the avatar kind the human faces (on foot, saucer, mech).
    float GetLeashDistance() const;
    float GetCowerChance() const;
    // A car's pedestrian warning counts up and down.
    void AddIncomingCarWarning() { ++miIncomingCarWarnings; }
    void RemoveIncomingCarWarning() { --miIncomingCarWarnings; }
    bool IsCarIncoming() const { return miIncomingCarWarnings != 0; }
    uint32_t GetContagionDepth() const { return muContagionDepth; }
    float GetContagionRadius() const { return mfContagionRadius; }
    const CAnimObjectAIArchetype* GetAIAnimArchetype() const;
    CInteractable* FindNearbyFreeInteractable(float radius, bool flag) const;
    // Hands the human to the interaction behaviour at the spot (its custom
    // behaviour); false when it stays with what it was doing. PopToInteraction
    // also puts it there at once, for humans made at a spot.
    virtual bool Interact(CInteractable* spot);
    void PopToInteraction(CInteractable* spot);
    // A chat offered by other, passed to the current behaviour when that is a
    // wander; asked is set when the offer answers one of this human's. True
    // when the chat starts.
    bool HumanInteract(CGameOidAIHuman* other, bool asked);

    // ---- fighting ----
    // The weapon's position; out stays as it is without a weapon.
    void GetWeaponPos(Qorv::Vector3& out) const;
    // The block's aim offset for the point type (1 groin, 2 chest, else the
    // default), turned with the human and scaled while it shrinks.
    void GetTargetPoint(Qorv::Vector3& out, ETargetPointType type) const override;
    // One shot along the aim with the actor's spread; the shooter flashes on
    // the minimaps and the alien's leash hears it.
    void _fireWeapon();
    // Places the carried bomb at the facing and takes the weapon out again.
    void _dropBomb();
    CGameOidBomb* GetCarriedBomb() const { return mpBomb; }

    // ---- locomotion and animation ----
    // Moves facing yaw (a back-up walks the other way) in the sub-state, as
    // water and crawling allow; enters Moving.
    void _beginMoving(float yaw, int subState);
    void _changeMovingState(int subState);
    // A subclass's own sub-states (9 and up); nothing here.
    virtual void _derivedMovingState(int subState, const char*& animation, float& rate, float& stride);
    // Marks the one-shot animations as not looping.
    static void _initAnims(CAnimObject* animObject);
    // standard, first or second by chance, among those the figure has.
    const char* _randomlyPickAnimation(const char* standard, const char* first, const char* second) const;
    // Seconds until the next ambient idle: "Idle Ambient Delay" give or take its variance.
    float CalcIdleAmbientAnimDelay() const;
    // Footsteps and landings by the ground's material.
    void HandleAnimNotificationEvent(char* eventId) override;
    // A voice line, by its rules; true when it was heard.
    bool _playHumanSound(EHumanSounds line);
    bool _playHumanSound(const SVoiceSoundData* record);
    const SVoiceSoundData* GetLastVoiceLine() const { return mpLastVoice; }

    // ---- moving for the travel, follow, guard and timed-move behaviours ----
    // Runs off for 0.6 s along the way from the point to the human, turned by
    // up to a radian either way (a timed move as its custom behaviour).
    void MoveAwayFrom(const Qorv::Vector3& point);
    // Damage is ignored for the immunity window from this game time on (a passenger just let out).
    void StartDamageImmunity(uint32_t now) { muDamageImmunityStart = now; }

    // The size of the alien's collision sphere while it wears this human, as
    // a factor: the block's "Isect Sphere Scale"; a block without one (or no
    // block) keeps the alien's own size.
    float GetSphereScaleForBodySnatching() const;
    // The head's bone id: the block's "Head Bone Node Id" (the block's default without one).
    int GetHeadBoneTag() const;
    // Picks the female voice and footsteps; male until the human's data says.
    bool IsFemale() const { return mbFemale; }
    // The mark the minimap sets when a script asks it to show this human at any range.
    void SetMinimapAlwaysShow(bool on) { mbMinimapAlwaysShow = on; }
    bool IsMinimapAlwaysShown() const { return mbMinimapAlwaysShow; }
    bool IsDisintegrating() const { return mbDisintegrating; }

    // ---- brain and mind ----
    bool HasBrainBeenExtracted() const { return mbBrainExtracted; }
    float GetBrainHealth() const { return mfBrainHealth; }
    // The human threw the alien out of its mind (traced, with its voice line).
    void WonBrainBattle();

    // ---- body snatch ----
    // Health per second the wearer loses, before its own ratio: the block's
    // "BodySnatch HP Decay Rate" (the block's default without one).
    float GetBodySnatchHealthDecayRate() const;
    CGameOidLocalAvatar* GetBodySnatcher() const { return mpSnatcher; }
    // Who the body's death is laid to at the release; -1 none.
    EInflictorType GetPendingKillInflictor() const { return mePendingKillInflictor; }

    // Once per tick for all humans: the radioactive zombie colour's pulse.
    static void GlobalUpdate(float dt);
    static float sfRadioactiveZombieTimeParameter;
    static uint8_t sauRadioactiveZombieColor[4]; // red, green, blue, alpha
    static uint32_t suGameOidHumanAICount;       // live humans
    static const int kPKHoverEffectBoneNums[4];
    static void SetZombieAttackBehavior(CParamBlockBehavior* behavior) { spZombieAttackBehavior = behavior; }
    static void SetZombiePropParams(const CParamBlockProp* params) { spZombiePropParams = params; }
    static void SetZombieAIParams(const CParamBlockAI_Base* maleAI, const CParamBlockAI_Base* femaleAI,
                                  const CParamBlockHumanSounds* maleSounds, const CParamBlockHumanSounds* femaleSounds);
    // A null female takes the male one.
    static void SetZombieAnimObjects(const CAnimObjectArchetype* male, const CAnimObjectArchetype* female);
    static void SetZombieExplodeStunAndDamage(const CParamBlockStunAndDamage* params) { spZombieExplode = params; }
    static void SetBodysnatchAlertMeshArchetype(const CMeshArchetype* mesh) { spBodysnatchAlertMesh = mesh; }

    static CParamBlockBehavior* spZombieAttackBehavior;
    static const CParamBlockProp* spZombiePropParams;
    static const CParamBlockAI_Base* spZombieAIParams[2]; // male, female
    static const CParamBlockHumanSounds* spZombieSounds[2];
    static const CAnimObjectArchetype* spZombieAnimObjects[2];
    static const CParamBlockStunAndDamage* spZombieExplode;
    static const CMeshArchetype* spBodysnatchAlertMesh;

    // Rooms above install these; null: nothing is told.
    // A human fired its weapon (the alien's proximity leash counts it).
    using EnemyFiredHook = void (*)();
    static void SetEnemyFiredHook(EnemyFiredHook hook) { spEnemyFiredHook = hook; }
    // A human died: its objective beacon goes (the objective manager).
    using BeaconRemovalHook = void (*)(CLocatable* target);
    static void SetBeaconRemovalHook(BeaconRemovalHook hook) { spBeaconRemovalHook = hook; }
    static EnemyFiredHook spEnemyFiredHook;
    static BeaconRemovalHook spBeaconRemovalHook;

    // The female flag comes from the block at initialisation; the rest is
    // the human's own state.
    bool mbFemale = false;
    bool mbMinimapAlwaysShow = false;
    bool mbDisintegrating = false;
    bool mbBrainExtracted = false;
    float mfBrainHealth = kBrainHealth;
    float mfMaxBrainHealth = kBrainHealth;

private:
    int miHypnosisLevel = -1;
    CGameOidLocalAvatar* mpSnatcher = nullptr;
    CAnimObject* mpKeptAnimOb = nullptr; // its figure while the alien wears it
    EInflictorType mePendingKillInflictor = kInflictorNone;

    // ---- the alien's weapons: deep probe and zombie gun ----
public:
    // The probe stuck in it (which points back), or null.
    void SetDeepProbe(CProjectileDeepProbe* probe) override { mpDeepProbe = probe; }
    CProjectileDeepProbe* GetDeepProbe() const override { return mpDeepProbe; }
    // Drains the brain while a probe is in it; the brain comes out at 0.
    void UpdateBrainDrain(float dt);
    // Seconds the drain still needs at the probe's rate; 0 when it cannot drain.
    float GetRemainingDrainTime() const;

    void PreCollideUpdate(float dt) override;
    // A probe still in the human flies home unseen.
    ~CGameOidAIHuman() override;

    // ---- updates ----
    void PostCollideUpdate(float dt) override;
    void UpdateAIState() override;
    void SeeObject(CGameOid* object, EInterestingObjectType type, float distSquared,
                   EFocusObjectPriority priority) override;

protected:
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;
    void _despawn() override;
    const char* _getAIName() const override { return GetName(); }
    void _setTransitionFlags(int from, int to) override;
    void _clearTransitionFlags() override;
    void _onLeaveState() override;
    void _onEnterState() override;
    void _manageState(float dt) override;
    void _adjustAngle(float dt) override;
    void _adjustSpeed(float dt) override;
    CAnimObject* _makeVisual() override;
    B_Base* _createInvestigateBehavior() override;
    B_Base* _createFleeBehavior() override;
    void _onAggroYell() override { _playHumanSound(CParamBlockHumanSounds::kAggroYell); }
    virtual bool _canChangeVisualForUnlockable() const;
    virtual void _onEnterWater();
    virtual void _onLeaveWater();
    void _setFlag(int byte, uint8_t flag, bool on)
    {
        mauFlags[byte] = static_cast<uint8_t>(on ? (mauFlags[byte] | flag) : (mauFlags[byte] & ~flag));
    }

    // State handlers, one set per state, indexed through the three tables.
    void OnIdleEnter();
    void OnIdle(float dt);
    void OnThrownEnter();
    void OnThrownRemoteEnter();
    void OnPKHoverEnter();
    void OnCarriedEnter();
    void OnMovingEnter() {}
    void OnMoving(float dt);
    void OnMovingLeave();
    void OnNothingEnter() {}
    void OnPropEnter() { CGameOidProp::_onEnterState(); }
    void OnNothing(float) {}
    void OnNothingLeave() {}
    void OnZappedEnter();
    void OnStunnedEnter();
    void OnAimEnter();
    void OnAim(float dt);
    void OnFireEnter();
    void OnFire(float dt);
    void OnFireLeave();
    void OnMeleeEnter();
    void OnMelee(float dt);
    void OnDodgeEnter();
    void OnDodge(float dt);
    void OnDodgeLeave();
    void OnReloadEnter();
    void OnReload(float dt);
    void OnSimpleTimedEnter();
    void OnSimpleTimed(float dt);
    void OnDistractionEnter();
    void OnDistraction(float dt);
    void OnCowerEnter();
    void OnCower(float dt);
    void OnCowerLeave();
    void OnPlantBombEnter();
    void OnPlantBomb(float dt);
    void OnTransitionFromInteractEnter();
    void OnTransitionFromInteract(float dt);
    void OnZombieTransitionEnter();
    void OnZombieTransition(float dt);

    using HumanTransition = void (CGameOidAIHuman::*)();
    using HumanTick = void (CGameOidAIHuman::*)(float);
    static const HumanTick sHumanStateHandlers[kHumanStateCount];
    static const HumanTransition sHumanEnteringStateHandlers[kHumanStateCount];
    static const HumanTransition sHumanLeavingStateHandlers[kHumanStateCount];

    const CParamBlockAIHuman* mpHumanParams = nullptr;
    const CParamBlockHumanSounds* mpHumanSounds = nullptr;
    uint8_t mauFlags[4] = {};
    // Brain per second a stuck probe drains, before its multiplier: the
    // block's whole brain over its mind-bullet run time (0 without a block).
    float mfProbeDrainRate = 0.0f;
    uint32_t muMeleeStart = 0;
    uint32_t muMeleeTime = 0;
    uint32_t muReloadStart = 0;
    uint32_t muReloadLength = 0;
    uint32_t muAimStart = 0;
    uint32_t muAimLength = 0;
    uint32_t muShotStart = 0;
    uint32_t muShotLength = 0;
    uint32_t muDodgeStart = 0;
    uint32_t muDodgeLength = 0;
    CAnimObjectSubHelper* mpSubAnim = nullptr; // owned
    CGameOidBomb* mpBomb = nullptr;
    uint32_t muDamageImmunityStart = 0;
    uint32_t muDamageImmunityWindow = kDamageImmunityMs;
    const SVoiceSoundData* mpLastVoice = nullptr;
    uint32_t muLastVoiceTime = 0;
    uint32_t muVoiceDelay = 0;
    CParamBlockBehavior* mpOverrideHypnosisBehavior = nullptr;
    ESimpleTimedSubState meTimedSubState = kTimedNone;
    uint32_t muTimedStart = 0;
    uint32_t muTimedLength = 0;
    ECanLeaveSimpleTimedState meTimedLeave = kCannotLeave;
    ESimpleTimedDuration meTimedDuration = kDurationStretched;
    float mfContagionRadius = 0.0f;
    uint32_t muLastContagionTime = 0;
    uint32_t muContagionInterval = kContagionIntervalMs;
    uint32_t muContagionDepth = 0;
    float mfBrainRegenMultiplier = 1.0f;
    uint32_t muCrawlStart = 0;
    uint32_t muCrawlTime = 0;
    int32_t miIncomingCarWarnings = 0;

private:
    void _releaseDeepProbe();
    // The melee's one hit test after the lunge.
    void _resolveMeleeHit();
    void _updateWater();
    // The block's gun on the hand bone, and its carried bomb.
    void _initWeapon();
    void _initBomb();

    CProjectileDeepProbe* mpDeepProbe = nullptr;

    // ---- the body: throws, holds, knock-downs, stuns, zaps and the ragdoll ----
public:
    static constexpr uint32_t kRagDollBodyLayer = 29;
    static constexpr uint32_t kRefilterLayer = 30;
    static constexpr float kImpactStunSeconds = 5.0f;
    static constexpr float kBuoyancyPerDepth = 0.3f;
    static bool sbRagdollCollided; // true only while RagDollCollided runs

    // Nothing when dead; Stunned for the time.
    void Stun(float seconds);
    // Knocked down and stunned unless already down, dynamic, or hit at 1 or less.
    void HitByCar(CGameOidAICar* car, float speed) override;
    // A car of destroy priority 10 or more kills outright; other impacts knock down.
    bool OnCollidedDynamicProp(CGameOid* other, const Qorv::Vector3& point, float impactSpeed, bool& handled) override;
    bool OnCollidedScenery(const Qorv::Vector3& point, const Qorv::Vector3& normal, float impactSpeed) override;
    // Inside the physics step: any contact counts as scenery contact for the settle check.
    bool OnContactAdded(const CollisionContactPoint& point) override;
    bool UpdateAndCheckSettled(float dt) override;
    void Jostle() override {}
    void GetVelocity(Qorv::Vector3& out) const override;
    bool IsCarryableByPK(unsigned short strength) const override;
    bool IsPKTargetable() const override;
    void GetPKTargetPos(Qorv::Vector3& out) const override;
    void PKHover(const Qorv::Vector3& target, int player) override;
    void PutDown() override;
    void RagDollCollided(const Qorv::Vector3& normal, float impulse) override;
    CRagDoll* GetRagDoll() const { return mpRagDoll; }
    float GetStunTimeLeft() const { return mfStunTimeLeft; }
    float GetKnockDownStunLength() const { return mfKnockDownStunLength; }
    bool IsIncapacitated() const { return (mauFlags[0] & kFlag1Incapacitated) != 0; }
    bool IsKnockedDown() const { return (mauFlags[0] & kFlag1KnockedDown) != 0; }
    bool IsRagDollSettlingAllowed() const { return mbRagDollSettlingAllowed; }
    const CZapColorCalculator& GetZapColor() const { return mZapColor; }
    CVisual* GetPKCarryEffect(int index) const { return mapPKCarryEffects[index]; }

protected:
    // The figure's archetype allows ragdolls and the pool has one free.
    virtual bool _ragDollIsAllowed() const;
    bool _canGroundStateMoveUp() const override;
    void _setupThrowMotion(const Qorv::Vector3& velocity, const Qorv::Vector3* point) override;
    void _restoreFromThrownState() override;
    void _setupPKCarryEffect() override;
    void _cleanupPKCarryEffect() override;
    void _enablePKCarryEffect() override;
    void _disablePKCarryEffect() override;
    void _updatePKCarryEffect() override;
    void _startRagDoll();
    void _startRagDollAnimation();
    void _stopRagDoll();
    void _updateRagDoll(float dt);
    void _updateTransformFromRagDoll();
    void _resolveToSafeRagdollPos();
    void _resolveToSafeKeyframedPosition();
    void _updateZapEffect(float dt);
    void OnThrownLeave();
    void OnThrownRemote(float dt);
    void OnPKHover(float dt);
    void OnPKHoverRemote(float dt);
    void OnZapped(float dt);
    void OnZappedLeave();
    void OnStunned(float dt);
    void OnStunnedLeave();
    void OnThrownRagDollEnter();
    void OnThrownRagDoll(float dt);
    void OnThrownRagDollLeave();
    void OnHoverRagDollEnter();
    void OnHoverRagDoll(float dt);
    void OnHoverRagDollLeave();

    float mfKnockDownStunLength = 0.0f;
    CRagDoll* mpRagDoll = nullptr; // owned
    Qorv::Vector3 mRagDollCollisionNormal{0.0f, 1.0f, 0.0f};
    Qorv::Vector3 mRagDollCollisionPos{0.0f, 0.0f, 0.0f};
    float mfRagDollCollisionImpulse = 0.0f;
    float mfStunTimeLeft = 0.0f;
    CZapColorCalculator mZapColor;
    CVisual* mapPKCarryEffects[4] = {}; // owned
    Qorv::Matrix4 mPKCarryEffectOffset = Qorv::Matrix4::IDENTITY;
    // The ragdoll itself has no such switch: the human withholds the settle while it was under water.
    bool mbRagDollSettlingAllowed = true;

    // ---- damage, dying and death ----
public:
    void Die(EInflictorType inflictor) override;
    // The car drop-offs stamp each passenger: hits in the next 500 ms are lost.
    void StartDamageImmunity();
    int GetDisintegrationPhase() const { return miDisintegrationPhase; }
    CMesh* GetDisintegrationSkeleton() const { return mpDisintegrationSkeleton; }
    bool IsAbducted() const { return (mauFlags[1] & kFlag2Abducted) != 0; }
    EDamageAction GetLastDamageAction() const { return meLastDamageAction; }

protected:
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                     EInflictorType inflictor) override;
    void _handleDyingLogic() override;
    void _drown() override;
    void _disintegrateSetup();
    void _onDisintegrate(float dt);
    void _reportDeathToStatboard();
    // Seconds a death by the action lies before Dead.
    float _deathUntilFade(int action) const;
    // Statistics count every designer type but none, Vantari and bombs.
    bool _isCountedDesignerType() const;
    void OnDeadEnter();
    void OnDead(float dt);
    void OnDeadLeave();
    void OnFadeOutEnter();
    void OnDyingEnter();
    void OnDying(float dt);

    CColorInterpolator mDisintegrationColor;
    int32_t miDisintegrationPhase = 0;
    CMesh* mpDisintegrationSkeleton = nullptr; // lent by the skeleton pool

    // ---- the player's powers: snatch, hypnosis, zombies, shrinking, the brain, abduction ----
public:
    static constexpr float kContagionHalfHeight = 40.0f; // the spread's box reaches this far up and down
    static constexpr int kRadioactiveUnlockable = 17;
    static constexpr int kBodysnatchAnimalUnlockable = 21;

    // Allowed (an animal only with its bonus), nobody wears it, alive, no
    // zombie, not shrunk, incapacitated or fading out.
    bool IsBodySnatchable() const;
    // Voice line 4, then BodySnatchTransIn, which freezes its animation.
    void BodySnatchAttempt();
    // Back to Idle from BodySnatchTransIn; nothing otherwise.
    void BodySnatchGiveUp();
    // The alien takes the figure over: the human keeps it aside (its animated
    // object is null while worn), is disabled and sends "BodySnatched".
    void BodySnatch(CGameOidLocalAvatar* avatar);
    // Back at the position and yaw, enabled, with the figure. Health above 0:
    // brought down to it by body-snatch exit damage and thrown as a ragdoll
    // once enabled. Health 0 or less: drained; it dies at its next brain
    // update by the inflictor and its brain pops.
    void BodySnatchRelease(float health, const Qorv::Vector3& pos, float yaw, EInflictorType inflictor);

    // The block's "Allow Hypnotize", alive, no zombie, not shrunk or incapacitated.
    bool IsHypnotizable() const;
    // Its hypnotised behaviour slot holds a behaviour.
    bool IsHypnotized() const override;
    int GetHypnosisLevel() const { return miHypnosisLevel; } // -1 never hypnotised
    void SetOverrideHypnosisBehavior(CParamBlockBehavior* block) { mpOverrideHypnosisBehavior = block; }
    CParamBlockBehavior* GetOverrideHypnosisBehavior() const { return mpOverrideHypnosisBehavior; }
    // The level's behaviour (or the override) as its hypnotised behaviour, a
    // stun unless it is a distraction, "Hypnotized" sent (logged). Without a
    // block for the level nothing happens (logged).
    void Hypnotize(int level);
    // A distraction at the player's hypnosis level for a hypnotisable human
    // whose hypnotised slot is empty, spreading depth further (logged with
    // the source's name).
    void ContagiousDistraction(const Qorv::Vector3& position, unsigned int depth,
                               const CGameOidAIHuman* source = nullptr);
    // Every human within radius of position (a box 40 high either way, at
    // most 256 found) is offered the distraction at depth.
    static void ContagiousDistraction(const Qorv::Vector3& position, float radius, unsigned int depth,
                                      const CGameOidAIHuman* source = nullptr);

    // No zombie, not turning, not immune, alive, not shrunk.
    bool CanZombify() const override;
    // Asks for the turn; the next pre-collide update starts ZombieTransition,
    // whose end makes the zombie (logged).
    void TransformToZombie(bool byGun) override;
    bool IsZombieRequested() const { return (mauFlags[2] & kFlag3ZombieRequested) != 0; }
    CVisual* GetZombieEffect() const { return mpZombieEffect; }
    // Over the head of a human that sees the alien ready to snatch; null for
    // animals and when the world block names no alert mesh.
    CMesh* GetBodysnatchAlert() const { return mpBodysnatchAlert; }
    void PerFrameUpdate(float dt) override;
    bool CanShrink() const override;
    void Shrink(int shrinker) override;

    // Not yet deep-probed, no zombie, alive, no immunity, not drained by a
    // snatch; one probe at a time.
    bool CanDeepProbe() const override;
    // CanDeepProbe's test of the human alone: the probe that has just stuck
    // in it does not keep its own hit from starting the probe run.
    bool CanStartProbeRun() const;
    // "Max Dead Brain Health" for a dead, unprobed human; "Brain Health" otherwise.
    float GetMaxBrainHealth() const;
    float GetPendingBrainDamage() const { return mfPendingBrainDamage; }
    void AddPendingBrainDamage(float amount) { mfPendingBrainDamage += amount; }
    void RemovePendingBrainDamage(float amount) override;
    float GetBrainRegenMultiplier() const { return mfBrainRegenMultiplier; }
    bool IsSnatchDrained() const { return (mauFlags[0] & kFlag1SnatchDrained) != 0; }
    bool IsBrainPopPending() const { return (mauFlags[0] & kFlag1BrainPopPending) != 0; }
    // Dead, not immune, its brain in, no zombie, not shrunk.
    bool IsBrainExtractable() const;
    // A dead human's brain comes out once (logged): a pickup that flies to
    // the avatar, or is thrown out without one.
    void ExtractBrain(CGameOidAvatar* avatar);
    // The saucer's ray takes the human whole.
    void Abduct(int player);
    void GorboStomp(const Qorv::Vector3& dir, float speed) override;

    static EventDefinition sHypnotizedEvent;   // "Hypnotized"
    static EventDefinition sBodySnatchedEvent; // "BodySnatched"

protected:
    // Regeneration towards the maximum, slower while hypnotised; a pending
    // brain pop kills.
    virtual void _updateBrainHealth(float dt);
    void _createBrainPickup(CGameOidAvatar* avatar);
    static void _gorboBrainArcFinishCallback(void* pickup);
    void OnBodySnatchTransInEnter();
    void OnBodySnatchTransInLeave();
    void OnZombieTransitionLeave();
    void _transformToZombie();
    void _setupZombieEffect();
    void _updateZombieEffect();
    void _cleanupZombieEffect();
    // The statistics of a designer type that counts (not 0, 4 or 9).
    bool _countsForStatistics() const;
    void _countAIEvent(unsigned int event) const;
    // Drops what the powers hold: effects and event receivers.
    void _shutdownPowers();
    void _createBodysnatchAlert();
    void _bodysnatchAlert(bool show);
    void _updateBodysnatchAlert(float dt);

    float mfPendingBrainDamage = 0.0f;
    float mfBrainRegenTime = 0.0f;
    int32_t miPausedAnim = -1;
    CVisual* mpZombieEffect = nullptr;           // owned
    CVisual* mpZombieTransitionEffect = nullptr; // owned
    CMesh* mpBodysnatchAlert = nullptr;          // owned
    Qorv::Color mRadioactiveColor{0, 0, 0, 255};  // the zombie shader reads it at the draw
};
