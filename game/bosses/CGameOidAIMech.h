#pragma once
// The boss mech: a walking boss with eighteen states of its own (its attacks,
// knock-downs and movement specials), a stone shield that takes every blow
// while it holds, a hit flash, ground dirt and up to five world spheres
// through which shots hit it. Its behaviours only ever ask it for an action
// through the AIDesire* requests; scripts steer it through "mechboss"
// (LuaLibMech) and hear from it through the "GBL_" callbacks.
//
// The attacks live by family in CGameOidAIMechMelee.cpp (stomp, kick, ram),
// CGameOidAIMechRanged.cpp (EMP slam, rock throw, eye beam) and
// CGameOidAIMechSupport.cpp (summon, heal, jump, landing pad, taunt).
//
// Time stamps are game-timer milliseconds compared by unsigned difference.
#include <cstdint>

#include "engine/collision/ISect.h"
#include "engine/core/math/Vector3.h"
#include "game/bosses/CDamageColorCalculator.h"
#include "game/bosses/CGameOidHumanoidBoss.h"
#include "game/bosses/CMechFighter.h"
#include "game/bosses/CMechShield.h"
#include "game/bosses/MechBossTypes.h"

class CEffect;
class CLandingPad;
class CLocator;
class CParamBlockAIMech;
class CParamBlockStunAndDamage;
class CRigidBodyOwner;
class CSound;
class CTriggerZone;
namespace Qorv {
class Event;
}

class CGameOidAIMech : public CGameOidHumanoidBoss, public CMechFighter
{
public:
    // The mech's states after the human's 27.
    enum EMechState : int32_t
    {
        kStateStomp = 27,
        kStateKick = 28,
        kStateRamCharge = 29,
        kStateRam = 30,
        kStateRamStop = 31,
        kStateRamSmash = 32,
        kStateKnockDown = 33,
        kStateKnockDownNoVuln = 34,
        kStateKnockedDown = 35,
        kStateGetUp = 36,
        kStateEMPSlam = 37,
        kStateRockThrow = 38,
        kStateHealRockSummon = 39,
        kStateHeal = 40,
        kStateJump = 41,
        kStateAttackLandingPad = 42,
        kStateMechTaunt = 43,
        kStateEyeBeam = 44,
        kMechStateCount = 45,
    };
    // The mech's flag byte.
    enum : uint8_t
    {
        kMechFlagActionSucceeded = 0x08,
        kMechFlagActionCounts = 0x10,
        kMechFlagStopEyeBeam = 0x20,
        kMechFlagSummonPointFound = 0x40,
        kMechFlagKnockedFromFront = 0x80,
    };
    // Knock-down phases.
    enum : int32_t
    {
        kKnockDownNone = 0,
        kKnockDownFalling = 1,
        kKnockDownLying = 2,
        kKnockDownGettingUp = 3,
    };
    // The mech's own moving sub-state: a sprint.
    static constexpr int kMovingSprint = 10;
    static constexpr unsigned int kSpheres = CParamBlockAIMech::kMaxSpheres;
    static constexpr float kHealingRangeSquared = 42.25f;
    static constexpr float kStateBlend = 0.2f;

    CGameOidAIMech();
    QORV_RUNTIME_CLASS(CGameOidAIMech)
    ~CGameOidAIMech() override;

    // The humanoid boss's, then the block kept as a mech block (null for another kind).
    void SetAIParameterBlock(const CParamBlockAI_Base* block) override;
    const CParamBlockAIMech* GetMechParams() const { return mpMechParams; }
    void PreCollideUpdate(float dt) override;
    // Custom when a custom behaviour is installed, else combat: the mech never
    // investigates, flees or idles by fear.
    void UpdateAIState() override;
    const CMechShield& GetShield() const { return mShield; }
    CMechShield& GetShield() { return mShield; }

    // ---- requests: each dropped while the state may not change ----
    void AIDesireStomp() override;
    void AIDesireKick(float yaw) override;
    // In a charge (29 to 32) it only re-aims.
    void AIDesireRam(float yaw) override;
    // In Ram only, whatever the state allows.
    void AIDesireAbortRam() override;
    void AIDesireEMPSlam() override;
    void AIDesireThrowRock(CGameOid* target) override;
    void AIDesireEyeBeam(CGameOid* target) override;
    void AIDesireSummonRock() override;
    void AIDesireHeal() override;
    void AIDesireJump(const Qorv::Vector3& point) override;
    void AIDesireAttackLandingPad(CLandingPad* pad) override;
    void AIDesireSpecialTaunt(float yaw) override;

    // ---- what scripts and behaviours set and read ----
    void EnableAction(EMechAction action) { mabActionEnabled[action] = true; }
    void DisableAction(EMechAction action) { mabActionEnabled[action] = false; }
    bool IsActionEnabled(EMechAction action) const override { return mabActionEnabled[action]; }
    void SetDesignerBehavior(EMechDesignerBehavior behavior) override { meDesignerBehavior = behavior; }
    EMechDesignerBehavior GetDesignerBehavior() const override { return meDesignerBehavior; }
    void SetMovementBehavior(EMechMovementBehavior behavior) { meMovementBehavior = behavior; }
    EMechMovementBehavior GetMovementBehavior() const override { return meMovementBehavior; }
    void SetMovementStatePathing(CGameOidAI::EMovingSubState state) { mePathingSubState = state; }
    CGameOidAI::EMovingSubState GetMovementStatePathing() const override { return mePathingSubState; }
    void SetMovementStateBattling(CGameOidAI::EMovingSubState state) { meBattlingSubState = state; }
    CGameOidAI::EMovingSubState GetMovementStateBattling() const override { return meBattlingSubState; }
    void SetTauntBehaviorParams(int type, float preIdle, float postIdle);
    int GetTauntType() const { return miTauntType; }
    float GetTauntPreIdle() const { return mfTauntPreIdle; }
    float GetTauntPostIdle() const { return mfTauntPostIdle; }
    // In EyeBeam only.
    void StopEyeBeamAttack();
    // The minimum is raised to the block's bound; a maximum below the minimum
    // becomes the minimum + 4 (squared values). Kinds above 1 are kind 2.
    void SetTargetMovementParams(EMechTarget kind, SMechMovementParams window) override;
    const SMechMovementParams* GetTargetMovementParams(EMechTarget kind) const override;
    // The player's mech while a player drives it, else local player 0's alien;
    // null when neither exists.
    CGameOid* GetTarget() override;
    bool IsInHealingRange() const override;
    int GetPhysicalState() const override;
    void GetTargetPoint(Qorv::Vector3& out, ETargetPointType type) const override;
    // "GBL_TeleportToZeth", then to the locator at rest, Idle.
    void TeleportOnZethRespawn(const CLocator* locator) override;
    // The pad destroyed at once, as if stomped to pieces.
    void DestroyLandingPadImmediate(CLandingPad* pad) override;
    uint32_t GetLastDamageTime() const override { return muLastDamageTime; }
    uint32_t GetLandingPadsDestroyed() const { return muLandingPadsDestroyed; }
    CGameOid* GetAttackTarget() const;
    CLandingPad* GetLandingPadTarget() const { return mpLandingPadTarget; }
    const Qorv::Vector3& GetJumpTarget() const { return mJumpTarget; }

    // ---- damage, knock-down and death ----
    // Always kills, in any state: the shield is emptied first (its callbacks
    // run), then the health goes. Before initialisation it only marks the kill.
    void Kill() override;
    void HitByCar(CGameOidAICar*, float) override {}
    int GetKnockDownPhase() const { return miKnockDownPhase; }
    uint8_t GetMechFlags() const { return muMechFlags; }
    float GetHealthCallbackCounter() const { return mfHealthCallbackCounter; }
    float GetShieldCallbackCounter() const { return mfShieldCallbackCounter; }
    uint32_t GetKnockDownImmunityStart() const { return muKnockDownImmunityStart; }
    uint32_t GetKnockDownImmunityLength() const { return muKnockDownImmunityLength; }
    const CDamageColorCalculator& GetHitFlash() const { return mHitFlash; }

    // ---- events and reports ----
    static void RamEnterCallback(Qorv::Event& event, CGameOidAIMech* mech);
    static void OnPlayerKnockedDownCallback(Qorv::Event& event, CGameOidAIMech* mech);
    void _callLuaActionComplete(EMechAction action, bool success);
    void _setPendingSuccess(EMechAction action, float seconds);
    void _sendSuccessfulAction(EMechAction action);
    void _setSuccessfulCurrentAction(bool succeeded);
    EMechAction GetPendingSuccessAction() const { return mePendingSuccess; }
    bool IsInitialised() const { return mbInitialised; }

    // ---- body ----
    const ISect::Sphere& GetCollisionSphere(unsigned int index) const { return maSpheres[index]; }
    int GetBoneIndex(int slot) const { return maiBones[slot]; }
    CEffect* GetGroundDirtEffect() const { return mpGroundDirt; }
    float GetRamStopLength() const { return mfRamStopLength; }
    void HandleAnimNotificationEvent(char* eventId) override;

    // The interned anim event names, looked up at each initialisation.
    static char* smaeId_LEFT_FOOTSTEP;
    static char* smaeId_RIGHT_FOOTSTEP;
    static char* smaeId_STOMP;
    static char* smaeId_STOMPBIG;
    static char* smaeId_KICK;
    static char* smaeId_EMP_START;
    static char* smaeId_EMP_TRIGGER;
    static char* smaeId_THROW_DIG;
    static char* smaeId_THROW_RELEASE;
    static char* smaeId_SUMMON_STOMP;
    static char* smaeId_JUMP_LAND;

    // Slots of the bone indices: tags 3, 1, 2, 8, 7, 9.
    enum : int
    {
        kBoneChest = 0,
        kBoneHandB = 1,
        kBoneHandA = 2,
        kBoneFootA = 3,
        kBoneFootB = 4,
        kBoneEye = 5,
        kBoneCount = 6,
    };

protected:
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;
    void _onLeaveState() override;
    void _onEnterState() override;
    void _manageState(float dt) override;
    void _adjustAngle(float dt) override;
    void _setISectHitPoint(const Qorv::Vector3& point) override { mCollisionHitPoint = point; }
    void _derivedMovingState(int subState, const char*& animation, float& rate, float& stride) override;
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                     EInflictorType inflictor) override;
    void _shieldTakeDamage(float amount, const Qorv::Vector3& hitPos, EDamageType type);
    bool _isInKnockDown() const { return miState >= kStateKnockDown && miState <= kStateGetUp; }
    void _setMechFlag(uint8_t flag, bool on)
    {
        muMechFlags = static_cast<uint8_t>(on ? (muMechFlags | flag) : (muMechFlags & ~flag));
    }
    void _updateIsectSpherePositions();
    // Starts the action timer; it runs out after the given milliseconds.
    void _startActionTimer(uint32_t length);
    bool _actionTimerRanOut() const;
    const char* _knockDownAnim(const char* front, const char* rear) const;

    // ---- states ----
    void OnMeleeLeave();
    void OnDyingEnter();
    void OnDying(float dt);
    void OnDyingLeave() {}
    void OnStompEnter();
    void OnStomp(float dt);
    void OnStompLeave();
    void OnKickEnter();
    void OnKick(float dt);
    void OnKickLeave();
    void OnRamChargeEnter();
    void OnRamCharge(float dt);
    void OnRamEnter();
    void OnRam(float dt);
    void OnRamLeave();
    void OnRamStopEnter();
    void OnRamStop(float dt);
    void OnRamSmashEnter();
    void OnRamSmash(float dt);
    void OnKnockDownEnter();
    void OnKnockDown(float dt);
    void OnKnockDownNoVulnEnter();
    void OnKnockDownNoVuln(float dt);
    void OnKnockedDownEnter();
    void OnKnockedDown(float dt);
    void OnKnockedDownLeave();
    void OnGetUpEnter();
    void OnGetUp(float dt);
    void OnGetUpLeave();
    void OnEMPSlamEnter();
    void OnEMPSlam(float dt);
    void OnEMPSlamLeave();
    void OnRockThrowEnter();
    void OnRockThrow(float dt);
    void OnRockThrowLeave();
    void OnHealRockSummonEnter();
    void OnHealRockSummon(float dt);
    void OnHealRockSummonLeave();
    void OnHealEnter();
    void OnHeal(float dt);
    void OnHealLeave();
    void OnJumpEnter();
    void OnJump(float dt);
    void OnJumpLeave();
    void OnAttackLandingPadEnter();
    void OnAttackLandingPad(float dt);
    void OnMechTauntEnter();
    void OnMechTaunt(float dt);
    void OnMechTauntLeave();
    void OnEyeBeamEnter();
    void OnEyeBeam(float dt);
    void OnEyeBeamLeave();
    void OnMechNothingLeave() {}
    // An owned effect of the archetype reference, not yet enabled; null when
    // there is no archetype or it makes no effect.
    static CEffect* _makeEffect(void* reference);
    // Each attack family's anim events; true when the event was its own.
    bool _onMeleeAnimEvent(char* eventId);
    bool _onRangedAnimEvent(char* eventId);
    bool _onSupportAnimEvent(char* eventId);

    // ---- stomp, kick and ram ----
public:
    // A body entering a ram box: acts while charging (or falling from a charge).
    void _onRamEnter(CRigidBodyOwner* owner, bool upper);
    bool _isInRammingState() const { return miState >= kStateRamCharge && miState <= kStateRamSmash; }
    CTriggerZone* GetRamZone(bool upper) const { return upper ? mpUpperRamZone : mpLowerRamZone; }
    int GetStompPhase() const { return miStompPhase; }

protected:
    enum : int32_t
    {
        kStompNone = 0,
        kStompPre = 1,
        kStompHolding = 2,
        kStompStomping = 3,
    };
    // The boxes live from the parameter block to the destructor, enabled in Ram only.
    void _makeRamZones();
    void _destroyRamZones();
    void _enableRamZones(bool on);
    void _ramZoneCentre(bool upper, Qorv::Vector3& centre) const;
    // The bone's world position; the mech's own without a figure.
    Qorv::Vector3 _meleeBonePosition(int slot) const;
    // A stun zone of these kinds at the point; nothing without a block.
    void _meleeStrike(const Qorv::Vector3& centre, int kinds, const CParamBlockStunAndDamage* block);

    // ---- EMP slam, rock throw and eye beam ----
    void _onEMPSlamStart();
    void _onEMPSlamTrigger();
    void _onThrowDig();
    void _onThrowRelease();
    // A shot at the attack target: the ballistic solver's pitch and speed, the
    // lead's yaw, the block's spread. Without a target, level along the desired
    // facing at the maximum speed.
    void _getAim(const SMechProjectileParams& params, const Qorv::Vector3& muzzle, Qorv::Vector3& outDirection,
                 float& outSpeed);
    void _eyeBeamStartCharge();
    bool _eyeBeamIsFacingTarget() const { return true; }
    // Turns the head the short way toward the target; the angle stays in [0, 2 pi].
    void _eyeBeamTrackTarget(float dt);
    void _eyeBeamFire();
    void _eyeBeamMuzzle(Qorv::Vector3& out) const;
    void _bonePosition(int slot, Qorv::Vector3& out) const;
    void _killEMPHandEffects();
    void _attachHeldRock();
    void _faceAttackTarget();
    void _setTurretAnim();

    // ---- rock summon, heal, jump, landing-pad attack and taunt ----
    // "SUMMON_STOMP": the stomp's zone; once a point is found, the rising
    // effect and loop there.
    void _onSummonStomp();
    // One of four directions a call, a quarter turn apart: clear of walls
    // and on ground within 2 of the mech's height.
    void _findBestSummonPos();
    void _onCreateSummonRock();
    // Nothing for a null or uninitialised pad.
    void _destroyLandingPad(CLandingPad* pad, bool immediate);
    // The summoned rock while it lives; a dead rock counts as gone.
    CGameOidProp* _getSummonedRock() const;
    void _requestTauntAnim();
    void _playSupportAnim(const char* name);
    // A zone of value 30 from the block reference, owned by the mech; nothing without a block.
    void _addSupportZone(void* block, const Qorv::Vector3& centre, const Qorv::Vector3& effectPoint);

    using MechTransition = void (CGameOidAIMech::*)();
    using MechTick = void (CGameOidAIMech::*)(float);
    static const MechTick sMechStateHandlers[kMechStateCount];
    static const MechTransition sMechEnteringStateHandlers[kMechStateCount];
    static const MechTransition sMechLeavingStateHandlers[kMechStateCount];

    void _destroyOwned();

    // The attacks' fields are filled as the attacks come.

    Qorv::Vector3 mCollisionHitPoint{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mSummonPoint{0.0f, 0.0f, 0.0f};
    const CParamBlockAIMech* mpMechParams = nullptr;
    CTriggerZone* mpUpperRamZone = nullptr; // owned
    CTriggerZone* mpLowerRamZone = nullptr; // owned
    uint32_t muActionTimerStart = 0;
    uint32_t muActionTimerLength = 0;
    EMechDesignerBehavior meDesignerBehavior = kMechDesignerNone;
    EMechMovementBehavior meMovementBehavior = kMechMovementDefault;
    uint32_t muLastDamageTime = 0;
    ISect::Sphere maSpheres[kSpheres];
    int maiBones[kBoneCount] = {};
    uint32_t muKnockDownImmunityStart = 0;
    uint32_t muKnockDownImmunityLength = 0;
    float mfHealthCallbackCounter = 10000.0f;
    float mfShieldCallbackCounter = 10000.0f;
    bool mabActionEnabled[kMechActionCount] = {true, true, true, true, true, true, true, true, true};
    uint32_t muLandingPadsDestroyed = 0;
    CGameOidAI::EMovingSubState mePathingSubState = CGameOidAI::kMovingRun;
    CGameOidAI::EMovingSubState meBattlingSubState = CGameOidAI::kMovingRun;
    SMechMovementParams maWindows[3] = {{42.0f, 64.0f}, {42.0f, 64.0f}, {42.0f, 64.0f}};
    int32_t miKnockDownPhase = kKnockDownNone;
    int32_t miStompPhase = 0;
    float mfRamStopLength = 1.0f;
    int32_t miEMPPhase = 0;
    CEffect* mapEMPHandEffects[2] = {}; // owned
    CSound* mpEMPChargeSound = nullptr; // owned
    int32_t miRockThrowPhase = 0;
    uint32_t muAttackTargetHandle = 0; // a destroyed target reads as none
    CAnimObject* mpHeldRock = nullptr; // owned
    int32_t miEyeBeamPhase = 0;
    float mfTurretAngle = 0.0f;
    CEffect* mpEyeChargeEffect = nullptr; // owned
    CSound* mpEyeChargeSound = nullptr;   // owned
    uint32_t muSummonedRockHandle = 0;    // a destroyed rock reads as none
    int32_t miSummonStompsLeft = 0;
    CEffect* mpSummonEffect = nullptr; // owned
    float mfSummonSearchYaw = 0.0f;
    CSound* mpSummonLoopSound = nullptr; // owned
    CEffect* mpHealStreamEffect = nullptr; // owned
    CSound* mpHealLoopSound = nullptr;     // owned
    CMechShield mShield;
    int32_t miJumpPhase = 0;
    Qorv::Vector3 mJumpTarget{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mJumpStart{0.0f, 0.0f, 0.0f};
    float mfJumpDuration = 0.0f;
    float mfJumpProgress = 0.0f;
    uint32_t muLandingPadStomps = 0;
    CLandingPad* mpLandingPadTarget = nullptr;
    EMechAction mePendingSuccess = kMechActionNone;
    uint32_t muPendingSuccessStart = 0;
    uint32_t muPendingSuccessWindow = 0;
    int32_t miTauntPhase = 0;
    float mfTauntPreIdle = -1.0f;
    float mfTauntPostIdle = -1.0f;
    int32_t miTauntType = 0;
    CDamageColorCalculator mHitFlash;
    CEffect* mpGroundDirt = nullptr; // owned
    uint8_t muMechFlags = kMechFlagKnockedFromFront;
    bool mbInitialised = false;
    bool mbSpheresRegistered = false;
    uint64_t muZethKnockedDownEvent = 0;  // the ids heard while enabled
    uint64_t muGorboKnockedDownEvent = 0;
    uint32_t muStonesTold = 0; // the stones the log last told of
};
