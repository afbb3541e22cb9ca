#pragma once
// The mech ("Gorbo"), the player's third avatar. The shared-avatar manager
// makes one per level from "GorboParams" and "GorboArch". Parked, it stands
// on three growing collision spheres, offers the on-foot alien its enter/exit
// zone and hatch, and can be summoned to a mech pad. Driven, it walks and runs
// with hysteresis; its legs (the heading yaw, which the model shows), its
// facing (the avatar yaw, which the body and the camera follow) and its torso
// turn apart; it sweeps its collision sphere through the world, stands on the
// ground and rides cars, jumps with a scrubbed animation and crushes what it
// lands on. Four trigger zones (step, club, belch, big butt) keep the props
// inside them, at most sixteen each. It grabs, carries, eats and throws with
// its right hand, belches, aims its heat beam with the pointer and breaks
// wind; it drives its own animations, footsteps and cameras, fades near the
// camera and its eyes glow while it is driven.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/collision/ISect.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Random.h"
#include "engine/core/system/CallTrace.h"
#include "framework/anim/CAnimEventListener.h"
#include "framework/effect/CZapColorCalculator.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/object/CLocatableListener.h"
#include "framework/object/EventDefinition.h"
#include "framework/physics/CPhysicsBody.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/vehicles/CFootprintLimiter.h"
#include "game/vehicles/mech/CWeaponHeatBeamEyes.h"

namespace Qorv {
class AnimTree;
class Event;
class RenderObject;
struct Quat;
} // namespace Qorv

class CEMPEffect;
class CGameOidGorboTargeting;
class CGorboEyeGlowMesh;
class CGameOidProp;
class CParamBlockGorbo;
class CProjectile;
class CSound;
class CVisual;
class CPhysicsParams;
class CRigidBodyOwner;
class CTriggerZone;
class CGameOidGQAntenna;
class CEMPEffect;
class CLandingPad;
class CSound;

// The process-wide mech that answers the controller: the first one initialised.
class CGameOidGorbo;
extern CGameOidGorbo* gActiveGorboController;

// The contact test of a mech ramming something: the owner of the body that a
// collision sphere at position (its centre torsoHeight above it) met at the
// contact point, when the point lies ahead within the cosine of the yaw's
// heading and not below minHeightFraction x torsoHeight under the centre; else null.
// The lead of a throw at speed s toward a target at `target` moving at
// `targetVelocity`, from `origin`, spending s x cosine along the line of
// sight and at most s x sqrt(1 - cosine^2) on lift against gravity (positive
// downward pull). False when the target moves away too fast across or along
// the line of sight, never closes in, or needs more lift.
bool TestThrow(const Qorv::Vector3& target, const Qorv::Vector3& targetVelocity, const Qorv::Vector3& origin,
               float speed, float cosine, float gravity, Qorv::Vector3& outDirection, float& outSpeed);

CRigidBodyOwner* GetISectContactBodyOwner(const Qorv::Vector3& contact, const Qorv::Vector3& position, float yaw,
                                          float torsoHeight, float minHeightFraction, float maxContactYawCosine);

class CGameOidGorbo : public CGameOidLocalAvatar,
                      public CGameObjectListener,
                      public CAnimEventListener,
                      public CLocatableListener
{
public:
    static constexpr int kZoneCapacity = 16;
    static constexpr int kParkedSpheres = 3;
    static constexpr float kRespawnDelay = 5.0f;
    static constexpr float kStartCharge = 50.0f;
    static constexpr float kParkedStartRadius = 0.1f;
    static constexpr uint32_t kHopLandingMs = 500;
    static constexpr uint32_t kParkedBodyLayer = 11;
    // The step, club and stomp zones' layer, which meets humans (9), props at
    // rest (10) and props in flight (11). The belch box shares it: on a layer
    // that skips props at rest it would never hold the boxes and stopped cars
    // its damage and drop-off hold are written for.
    static constexpr uint32_t kZoneLayer = 18;
    static constexpr uint32_t kAnimRandomSeed = 0x4D454348u;

    // The four zones, in the order of their lists.
    enum EZone : int
    {
        kZoneStep = 0,
        kZoneClub = 1,
        kZoneBelch = 2,
        kZoneStomp = 3,
        kZoneCount = 4,
    };

    // The state flags every mech part names (false at construction).
    struct SFlags
    {
        bool mbHatchOpen = false;
        bool mbHatchTransition = false;
        bool mbHatchAnimStarted = false;
        bool mbHatchPartialPlaying = false;
        bool mbFacingTarget = false;
        bool mbHitReactionRequested = false;
        bool mbHitReactionPlaying = false;
        bool mbSpecialAttackStop = false;
        bool mbAttackBusy = false;
        bool mbClubSwing = false;
        bool mbGrabObject = false;
        bool mbGrabConnected = false;
        bool mbGrabHuman = false;
        bool mbCarrying = false;
        bool mbThrowing = false;
        bool mbCarryInputArmed = false;
        bool mbBelchActive = false;
        bool mbWindBreakerActive = false;
        bool mbHeatBeamActive = false;
        bool mbKnockDownRequested = false;
        bool mbKnockedDown = false;
        bool mbJumpRequested = false;
        bool mbJumpAnimPlaying = false;
        bool mbWalking = false;
        bool mbRunning = false;
        bool mbBlending = false;
        bool mbPushBackRunning = false;
        bool mbKnockedOut = false;
        bool mbDischarged = false;
        bool mbExitStarted = false;
        bool mbIdleAnimPlaying = false;
        bool mbCarriedHighlighted = false;
        // Attack, battery and knock-down state of the vehicle and melee code.
        bool mbClubHitDealt = false;
        bool mbClubPushDealt = false;
        bool mbGrabbedProp = false;
        bool mbReleaseWindow = false;
        bool mbBothGrabButtonsHeld = false;
        bool mbContextPending = false;
        bool mbBelchRequested = false;
        bool mbBelchDamaging = false;
        bool mbBelchLeftoverPending = false;
        bool mbWindBreakerRequested = false;
        bool mbWindTriggered = false;
        bool mbPointerEnabled = false;
        bool mbKnockedBackwards = false;
        bool mbChargeTimingStarted = false;
        bool mbLowBatteryWarned = false;
        // Which upper-body partials are blended in.
        bool mbGrabPartialPlaying = false;
        bool mbClubPartialPlaying = false;
        bool mbThrowPartialPlaying = false;
        bool mbEatPartialPlaying = false;
        bool mbCarryLoopPlaying = false;
    };

    // One parked collision sphere: the world sphere others are pushed out of and its body.
    struct SParkedCollision
    {
        ISect::Sphere mSphere;
        CPhysicsBody mBody;
    };

    // A game-clock timer: run out once (now - start) >= duration, unsigned.
    struct STimer
    {
        uint32_t muStart = 0;
        uint32_t muDuration = 0;
        void Start(uint32_t durationMs);
        bool HasRunOut() const;
        // Counts as run out at once.
        void Expire();
    };

    CGameOidGorbo();
    ~CGameOidGorbo() override;
    // GetAs: the mech, then the local avatar's answer, then its animated object's.
    QORV_RUNTIME_CLASS(CGameOidGorbo)

    // ---- battery, hatch and summoning ----
    // Recharges, clamped at the maximum; ignored while knocked out or under
    // an EMP. Without noTiming a recharge starts its statistics clock.
    void AddCharge(float amount, bool noTiming) override;
    float GetCharge() const { return mfCharge; }
    void SetCharge(float charge) { mfCharge = charge; }
    void SetMaxCharge(float maximum) { mfMaxCharge = maximum; }
    bool IsFullyCharged() const override { return !mFlags.mbDischarged; }
    // The alien was thrown out of the mech (battery empty, or the mech sank).
    bool IsZethForcedOutOfGorbo() const { return mFlags.mbDischarged || mFlags.mbKnockedOut; }
    // The mech goes back to its start on the next frame (a player respawns where it stands).
    void ForceInstantRespawn();
    // The charging antenna on its back, or null.
    CGameOidGQAntenna* GetAntenna() const override { return mpAntenna; }
    void SetAntenna(CGameOidGQAntenna* antenna) { mpAntenna = antenna; }
    // Fully charged and not under an EMP.
    bool IsEntryAllowed() const { return IsFullyCharged() && !IsEMPActive(); }
    // Opens the hatch for the entering alien, only while closed and undriven.
    void OpenHatch();
    bool IsHatchOpen() const { return mFlags.mbHatchOpen; }
    // The point the entering alien flies to first, the hatch it flies into,
    // and where a leaving alien is placed: offsets in the hatch bone's frame
    // (the mech's frame at its position without the bone).
    void GetEntryFlyToPoint(Qorv::Vector3& out) const;
    void GetHatchEntryPoint(Qorv::Vector3& out) const;
    void GetExitPoint(Qorv::Vector3& out) const;
    void CalcEnterExitTriggerPosition(Qorv::Vector3& out) const;
    // Whether the mech may be called to the mech pad nearest the position.
    bool CanBeSummoned(const Qorv::Vector3& pos) const;
    // Starts the summon to the mech pad nearest the position: nothing while
    // driven or without a pad. It fades out, waits, falls onto the pad and lands.
    void Summon(const Qorv::Vector3& pos);
    // 0 none, 1 fading out, 2 waiting, 3 falling, 4 landing.
    int GetSummonState() const { return miSummonState; }
    float GetSummonAlpha() const { return mfSummonAlpha; }
    CSound* GetKlaxonSound() const { return mpKlaxonSound; }
    CSound* GetLowBatterySound() const { return mpLowBatterySound; }

    // ---- damage, knock-down, death and respawn ----
    // Pushes the driven mech along the direction for the seconds.
    void PushBack(const Qorv::Vector3& direction, float speed, float seconds);
    // Knocks the driven mech down; a direction behind its heading knocks it backwards.
    void KnockDown(const Qorv::Vector3& direction);
    // Counts down a dead mech's respawn; true when it stands at its start again.
    bool UpdateRespawn(float dt);
    float GetRespawnCountdown() const { return mfRespawnCountdown; }
    float GetKnockdownTime() const { return mfKnockdownTime; }
    void PreRenderUpdate(float dt) override;

    // ---- attack modes, selector and battery ----
    enum EGorboAttackMode : int
    {
        kAttackBelch = 0,
        kAttackHeatBeam = 1,
        kAttackWindBreaker = 2,
        kAttackBigButt = 3,
        kAttackGrab = 4,
        kAttackModeCount = 5,
    };
    static const char* GetGorboAttackModeTagName(EGorboAttackMode mode);
    const char* GetGorboAttackModeTagName() const { return GetGorboAttackModeTagName(meAttackMode); }
    EGorboAttackMode GetGorboAttackMode() const { return meAttackMode; }
    static bool IsAllowedAttackMode(EGorboAttackMode mode);
    bool IsWeaponSelectorActive() const override;
    void WeaponSelectUpdate(float dt) override;
    int GetSelectorOpen() const { return miSelectorOpen; }
    // The full battery of the current battery level, in seconds.
    float GetMaxCharge() const { return mfMaxCharge; }
    // Charge over maximum, 0 for a maximum of 0.
    float GetBatteryAsPercent() const;
    float GetHealthWarningRatio() const;
    float GetHealthHiddenRatio() const;
    float GetSpecialAttackAmmoAsPercent() const { return 0.0f; }
    int GetMeleePhase() const { return miMeleePhase; }
    const STimer& GetAttackAnimTimer() const { return mAttackAnimTimer; }
    STimer& GetAttackAnimTimer() { return mAttackAnimTimer; }
    STimer& GetReleaseTimer() { return mReleaseTimer; }

    // ---- animation, footsteps, cameras and the eye glow ----
    // The chest bone turned about its X axis by the torso's yaw from the legs.
    static void PreComposeCB(Qorv::AnimTree* tree, void* mech);
    CFootprintLimiter& GetFootprintLimiter() { return mFootprintLimiter; }
    CGorboEyeGlowMesh* GetEyeGlow() const { return mpEyeGlow; }
    unsigned char GetModelAlpha() const { return muModelAlpha; }
    bool IsSpecialCamBlocked() const { return mbSpecialCamBlocked; }
    float GetIdleAmbientDelay() const { return mfIdleAmbientDelay; }
    STimer& GetIdleAmbientTimer() { return mIdleAmbientTimer; }
    STimer& GetIdleVoiceTimer() { return mIdleVoiceTimer; }
    STimer& GetHitReactionTimer() { return mHitReactionTimer; }
    // The idle ambients' and idle voice's own draws.
    Qorv::Random& GetAnimRandom() { return mAnimRandom; }
    STimer& GetHopLandingTimer() { return mHopLandingTimer; }

    void EnableBossCam() { mbBossCam = true; }
    void DisableBossCam() { mbBossCam = false; }
    bool IsBossCamEnabled() const { return mbBossCam; }

    // ---- upgrades and pickups ----
    // An upgrade level was gained: the battery level refills the battery; every one is told.
    static void HandleUpgradeCallback(CInventoryManager::EUpgradeable upgradeable, unsigned short level, void* mech);
    // A heat-beam level was gained (the beam tells its owner).
    void DoUpgradeNotification() { _doUpgradeNotification(); }
    bool CanAcceptPickup(CPickupObject* pickup) override;
    // Accepted at once, or held while the club/eat timer runs; a second offer settles the held one.
    void OfferPickup(CPickupObject* pickup) override;
    CPickupObject* GetPendingPickup() const { return mpPendingPickup; }

    // ---- walking ----
    // Starts a jump when the controlling mech's hop is pressed on the ground.
    void JumpCheck();
    // Stick input as a speed fraction and a world yaw.
    void GetDesiredSpeedAndAngle(float& speed, float& angle);
    // The yaw the facing turns to; requested tells whether the facing action is held.
    float GetDesiredFacing(bool& requested);
    void MotionUpdate(float dt, CRigidBodyOwner** hitOwner);
    // The speed the mech accelerates to for a stick input: the run rate above
    // 0.8 (0.7 while running), the walk rate above 0.3 (0.2), else 0.
    static float TargetSpeed(const CParamBlockGorbo& params, float input, bool running);
    // The legs' turn input: the error from the heading to the angle in half
    // turns, wrapped into (-1, 1], times 5.
    static float TurnInput(float headingYaw, float angle);
    // True when the move to the (adjusted) new position is accepted.
    bool ResolveCollision(float dt, Qorv::Vector3& newPosition, CRigidBodyOwner** hitOwner);
    void ManageJump(float dt, CRigidBodyOwner* hitOwner);

    // ---- zones ----
    // The props inside a zone, walked from the last entry by the attacks.
    int GetZonePropCount(EZone zone) const { return maiZoneCounts[zone]; }
    CGameOidProp* GetZoneProp(EZone zone, int index) const { return mapZoneProps[zone][index]; }
    CTriggerZone* GetZone(EZone zone) const { return mapZones[zone]; }
    static void StepZoneEnterCallback(Qorv::Event& event, void* mech);
    static void StepZoneLeaveCallback(Qorv::Event& event, void* mech);
    static void ClubZoneEnterCallback(Qorv::Event& event, void* mech);
    static void ClubZoneLeaveCallback(Qorv::Event& event, void* mech);
    static void BelchZoneEnterCallback(Qorv::Event& event, void* mech);
    static void BelchZoneLeaveCallback(Qorv::Event& event, void* mech);
    static void StompZoneEnterCallback(Qorv::Event& event, void* mech);
    static void StompZoneLeaveCallback(Qorv::Event& event, void* mech);
    // Appends without a duplicate check while fewer than sixteen are listed.
    void ZonePropEnter(EZone zone, CGameOidProp* prop);
    // Removes the first copy; the last entry takes its place.
    void ZonePropLeave(EZone zone, CGameOidProp* prop);

    // ---- carrying ----
    // The bone's matrix (by its tag), or without that bone the mech's own frame: its heading at its position.
    void _boneMatrixOrFrame(int boneTag, Qorv::Matrix4& out) const;
    // The carried prop's pose: the carry transform times the right hand's world matrix.
    void _calcCarryObjectPosAndRot(Qorv::Vector3& pos, Qorv::Quat& rot);
    CGameOidProp* GetCarriedProp() const { return mpCarriedProp; }
    // Takes the prop into the hand (the carry transform computed, listened to).
    void SetCarriedProp(CGameOidProp* prop);

    // ---- queries ----
    CWeaponHeatBeamEyes* GetHeatBeam() const { return mpHeatBeam.get(); }
    const CParamBlockGorbo* GetParams() const { return mpParams; }
    // The block read by init, or another (null: none).
    void SetParams(const CParamBlockGorbo* params) { mpParams = params; }
    void SetPosition(const Qorv::Vector3& pos) { mPosition = pos; }
    CTriggerZone* GetEntryZone() const { return mpEntryZone; }
    const SFlags& GetFlags() const { return mFlags; }
    SFlags& GetFlags() { return mFlags; }
    float GetHeadingYaw() const { return mfHeadingYaw; }
    void SetHeadingYaw(float yaw) { mfHeadingYaw = yaw; }
    void SetFacingYaw(float yaw) { mfYaw = yaw; }
    float GetTorsoYaw() const { return mfTorsoYaw; }
    float GetSpeed() const { return mfSpeed; }
    void SetSpeed(float speed) { mfSpeed = speed; }
    float GetPeakFallSpeed() const { return mfPeakFallSpeed; }
    const STimer& GetHopLandingTimer() const { return mHopLandingTimer; }
    STimer& GetClubEatTimer() { return mClubEatTimer; }
    CMotionGroundState& GetGroundState() { return mGroundState; }
    const Qorv::Vector3& GetLastContactPoint() const { return mLastContactPoint; }
    bool IsParkedCollisionActive() const { return mbParkedActive; }
    const ISect::Sphere& GetParkedSphere(int index) const { return maParked[index].mSphere; }
    const Qorv::Vector3& GetStartPosition() const { return mStartPosition; }
    float GetStartYaw() const { return mfStartYaw; }
    int GetLastHopLanding() const { return miLastHopLanding; }
    int GetPhysicalState() const override;
    void GetTargetPoint(Qorv::Vector3& out, ETargetPointType type) const override;

    // ---- what the mech carries on it ----
    CEMPEffect* GetEMPEffect() const { return mpEMPEffect; }
    const CZapColorCalculator& GetZapColor() const { return mZapColor; }
    CZapColorCalculator& GetZapColor() { return mZapColor; }
    // The target shown highlighted; forgotten when it is destroyed.
    CGameOid* GetHighlightedTarget() const { return mpHighlightedTarget; }
    void SetHighlightedTarget(CGameOid* target);
    // A locatable the mech follows; forgotten when it is destroyed.
    CLocatable* GetTrackedLocatable() const { return mpTrackedLocatable; }
    void SetTrackedLocatable(CLocatable* locatable);

    // ---- parked collision ----
    void _parkedCollisionActivate();
    void _parkedCollisionDeactivate();
    void _parkedCollisionUpdate(float dt);
    // Leaves out as it is when the mesh has no bone of the sphere's id.
    void _parkedCollisionSphereGetPos(Qorv::Vector3& out, unsigned index);

    // ---- the tick ----
    // The EMP timer, then the driven or the parked update.
    void PreCollideUpdate(float dt) override;
    void GetCameraLookAtAndYaw(Qorv::Vector3& lookAt, float& yaw) override;
    void PerFrameUpdate(float) override {}
    // While the heat beam is on and the game runs.
    bool ShowTargetingReticule() const override;
    // The heat beam turns the head bone by its aim before the pose composes.
    static void PreComposeUpdateCB(Qorv::AnimTree* tree, void* mech);
    float GetHeatBeamYaw() const { return mfHeatBeamYaw; }
    float GetHeatBeamPitch() const { return mfHeatBeamPitch; }
    // The belch fan's marks: where each ray aims and how many there are this belch.
    unsigned GetBelchDecalCount() const { return muBelchDecalCount; }
    const Qorv::Vector3& GetBelchDecalTarget(unsigned index) const { return maBelchDecalTargets[index]; }
    const Qorv::Vector3& GetBelchDecalOrigin() const { return mBelchDecalOrigin; }
    CGameOidGorboTargeting* GetTargeting() const { return mpTargeting.get(); }
    void Die(EInflictorType inflictor) override;

    // Listener hooks: a destroyed object is forgotten wherever it is held.
    void OnGameObjectDestroyed(CGameObject* object) override;
    void HandleAnimNotificationEvent(char* text) override;
    void OnLocatableDestroyed(CLocatable* locatable) override;
    // A projectile fired by another hurts it; a prop lower than the mech that touches its body dies.
    void BodyEnter(CRigidBodyOwner* owner) override;
    // The projectile's damage, with the action and type of its archetype, from its firer.
    void OnCollidedProjectile(CProjectile* projectile);
    bool OnOutsideCollisionWorld(CGameRigidBody*) override { return false; }

    static EventDefinition sKnockedDownEvent;
    static EventDefinition sThrowEvent;
    static EventDefinition sClubEvent;
    static EventDefinition sDroppedEvent;
    static EventDefinition sBatteryLowWarningEvent;
    static EventDefinition sPickedUpObjectEvent;

protected:
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;
    void _onActivate() override;
    void _onDeactivate() override;
    void _setupMinimap() override;
    void _doTeleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity) override;
    void _doTeleport(const Qorv::Vector3& pos, const Qorv::Quat& rot, const Qorv::Vector3& velocity) override;
    void _takeDamage(float amount, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override;

    void _preCollideUpdateActive(float dt);
    void _preCollideUpdateInactive(float dt);
    // The pilot is put out of a mech under an EMP once its partial animations are done; true when it was.
    bool _manageEMPExit();
    // Parked: the discharged blend toward the end of "initial_idle", or "initial_idle" looping.
    void _updateParkedIdle();
    // The facing's goal for the facing action held or not and the target, when a prop:
    // the horizontal direction to it, (0, 0, 1) straight above or below.
    float _desiredFacing(bool requested, const CGameOidProp* target);
    // The hatch offsets in the hatch bone's frame; the mech's frame at its position without the bone.
    void _pointFromHatch(const Qorv::Vector3& offset, Qorv::Vector3& out) const;
    void _pointInFrame(float yaw, const Qorv::Vector3& offset, Qorv::Vector3& out) const;
    void _doUpgradeNotification();
    void _acceptPickup(CPickupObject* pickup, bool noTiming, bool countItem);
    void _dropCarriedProp();
    void _updateCarriedProp(bool clearMelee);
    void _moveZones();

    // Melee control, club, hops and notifications (CGameOidGorboMelee.cpp).
    void HandleMeleeLogic(float dt);
    void _checkAttackAction(float dt);
    void _doContextualAction();
    void _clearMeleeState();
    bool _isGorboStationary() const;
    void _doClubAction();
    void _triggerClubDamage();
    void _doClubPush();
    void _calcClubZonePosition(Qorv::Vector3& out) const;
    void _triggerHopLanding(bool big);
    // The attack voice, when the local generator's roll in [0, 100) is below its chance.
    void _rollAttackVoice();
    // Attack modes and the battery (CGameOidGorboMelee.cpp).
    bool _setGorboAttackMode(EGorboAttackMode mode);
    void _switchToNextAllowedAttackMode();
    void _switchToPrevAllowedAttackMode();
    void _beginAttackModeSelect();
    void _clearGorboSelectMode();
    void _decreaseBattery(float seconds);
    // True when the battery emptied and the alien is on the way out this tick.
    bool _updateChargeState(float dt);
    // Summoning, hatch, exit, damage and respawn (CGameOidGorboVehicle.cpp).
    // The low-battery sound, the EMP effect and the release window's length, made at init.
    void _initVehicleParts();
    void _initLowBatterySound();
    void _sendClassEvent(const EventDefinition& definition);
    void _releaseVehicleParts();
    void _doSummoning(float dt);
    void _hideHatchBones();
    void _showHatchBones();
    void _closeHatchImmediate();
    bool ManageExitToZeth();
    void _startExitFromGorbo();
    void _doExitFromBigGorbo();
    // The opening hatch of an exit has run its time: the alien is out.
    void _finishExitTransition();
    // The heat beam goes off: the pointer request popped, the head let go (a driven
    // mech gets its chest twist back), the rumble finished.
    void _stopHeatBeamAction();
    void _enablePointer();
    void _disablePointer();
    // The carried prop let go (if any) and carrying over.
    void _dropCarry();
    void _clearCarryTarget();
    void _deployAntenna();
    void _retractAntenna();
    void _updateAntenna(float dt);
    bool _checkForWaterDeath();
    void _onEMPEffectOn() override;
    void _onEMPEffectOff() override;
    // Grab, carry, eat and throw (CGameOidGorboGrab.cpp).
    void _changeHighlightedTarget(CGameOid* target);
    void _highlightCarriedObject(bool on);
    bool _tryPickup();
    // Belch, heat beam and wind breaker (CGameOidGorboBelch.cpp).
    unsigned _belchLevel() const;
    void _calculateBelchDecalRays(unsigned level);
    void _spawnBelchDecal(unsigned index, unsigned level);
    void _aimHeatBeamAt(const Qorv::Vector3& target, float dt);
    // What the view ray through the pointer meets within the beam's reach; with pointerOnly,
    // false unless the pointer is live (else the middle of the view stands in for it).
    bool _heatBeamPointerTarget(bool pointerOnly, Qorv::Vector3& target) const;
    // The attacks' steps, the animation driver (CGameOidGorboAnims.cpp) and the cameras (CGameOidGorboCameras.cpp).
    bool _doBelchAction();
    bool _doWindBreakerAction();
    bool _doHeatBeamAction();
    void _updateHeatBeam(float dt);
    void _doGrabAction();
    void _doThrowAction();
    void _doGorboThrow();
    void _doEatHuman();
    void _triggerBelch();
    void _updateBelch(float dt, unsigned level);
    void _completeBelch();
    void _triggerWind();
    // 0 the left foot, 1 the right; other values only shake, rumble and kick.
    void _handleGorboStep(int step);
    void _addFootprint(void* spawner, int boneId, float yawOffset);
    void _updateMovementAnims(float dt);
    void _updateKnockdownStateAnimations();
    float _calcIdleAmbientAnimDelay();
    void _manageSpecialAttackCam();
    void _switchMovementCam();
    void _updateGrabThrowTargeting(float dt);
    void _updateCameras();
    void _handleAlphaFadingNearCamera();
    void UpdateAnims(float dt, CRigidBodyOwner* body);
    // The controlling player's action and the two grab buttons; tests drive them.
    virtual bool _gorboAction(ProtoControls::EActions action) const { return _checkAction(action); }
    virtual void _gorboGrabButtons(bool& first, bool& second) const;
    // Made at init; what to grab or throw at.
    std::unique_ptr<CGameOidGorboTargeting> mpTargeting;
    // The belch fan, sized at init for the larger level's count.
    std::vector<Qorv::Vector3> maBelchDecalTargets;
    // The controlling player's cameras (CLocalPlayer::EPlayerCameraType values); tests watch them.
    virtual void _switchCam(int type, float time, bool forced);
    // 19 (none) without a player.
    virtual int _currentCameraType() const;
    // The current camera's position when it is an avatar camera.
    virtual bool _avatarCameraPos(Qorv::Vector3& out) const;
    // The player's avatar camera of the type: placed behind the mech; let go of a lock.
    virtual void _snapCamera(int type);
    virtual void _unlockCamera(int type);
    // Places the model and sets which animations play once.
    void _initAnims();

private:
    uint32_t _initSteps();
    // What activation and deactivation do for the attack modes, the selector and the battery.
    void _onVehicleActivate();
    void _onVehicleDeactivate();
    void _armForAttackMode();
    void _playChangeWeaponSound();
    void _initZones();
    void _initHeatBeam();
    void _initZapColor();
    void _initAntenna();
    void _initShadow();
    void _initCarriedProp();
    void _initEMPEffect();
    void _destroyFittings();
    // The eye glow from "Eye Glow Mesh Arch" and its transform on the jaw.
    void _initEyeGlow();
    void _destroyEyeGlow();
    void _placeEyeGlow();
    void _forgetAntenna();
    // The full battery of the battery upgrade's level.
    float _fullBattery() const;
    void _destroyZones();
    void _forgetZoneProp(CGameOidProp* prop);
    void _groundState(Qorv::Vector3& position, float dt, uint16_t group);

    const CParamBlockGorbo* mpParams = nullptr;
    SFlags mFlags;
    float mfHeadingYaw = 0.0f;
    float mfTorsoYaw = 0.0f;
    float mfSpeed = 0.0f;
    float mfPeakFallSpeed = 0.0f;
    float mfDistanceWalked = 0.0f;
    float mfPushBackSpeed = 0.0f;
    float mfPushBackYaw = 0.0f;
    STimer mPushBackTimer;
    STimer mClubEatTimer;
    STimer mHatchTimer;
    STimer mHopLandingTimer;
    STimer mUpgradeNoticeTimer;
    STimer mAttackAnimTimer;
    uint32_t muEntryTime = 0;
    Qorv::Vector3 mLastContactPoint;
    Qorv::Vector3 mStartPosition;
    float mfStartYaw = 0.0f;
    float mfCharge = kStartCharge;
    float mfMaxCharge = 100.0f;
    bool mbBossCam = false;
    bool mbInitialised = false;
    int miLastHopLanding = -1; // 1 big, 0 small, -1 none yet
    CGameOidGQAntenna* mpAntenna = nullptr;
    CPickupObject* mpPendingPickup = nullptr;
    CGameOidProp* mpCarriedProp = nullptr;
    Qorv::Matrix4 mCarryTransform;
    CTriggerZone* mapZones[kZoneCount] = {};
    CGameOidProp* mapZoneProps[kZoneCount][kZoneCapacity] = {};
    int maiZoneCounts[kZoneCount] = {};
    SParkedCollision maParked[kParkedSpheres];
    bool mbParkedActive = false;
    bool mbParkedBodiesMade = false;
    std::unique_ptr<CPhysicsParams> mpParkedParams;
    std::unique_ptr<CWeaponHeatBeamEyes> mpHeatBeam;
    CVisual* mpVisual = nullptr; // owned: the animated figure made from "GorboArch"
    CSound* mpLowBatterySound = nullptr; // owned, persistent
    CEMPEffect* mpEMPEffect = nullptr;   // owned
    CZapColorCalculator mZapColor;
    CGameOid* mpHighlightedTarget = nullptr;
    CLocatable* mpTrackedLocatable = nullptr;
    bool mbOwnsAntenna = false; // made at init from "Antenna Archetype"
    bool mbParkedDischarged = false; // the parked idle shows the discharged blend
    Qorv::RenderObject* mpAntennaShadowCaster = nullptr; // the antenna's look in the model's shadow
    // Summoning, battery, attack modes, knock-down and respawn.
    int miSummonState = 0;
    STimer mSummonTimer;
    CLandingPad* mpSummonPad = nullptr;
    CVisual* mpSummonFallingEffect = nullptr;
    CSound* mpKlaxonSound = nullptr;
    float mfSummonAlpha = 255.0f;
    float mfRespawnDelay = kRespawnDelay;
    float mfRespawnCountdown = 0.0f;
    float mfKnockdownTime = 0.0f;
    EGorboAttackMode meAttackMode = kAttackBelch;
    int miSelectorOpen = 0;
    uint32_t muChargeStart = 0;
    int miMeleePhase = 0;
    float mfHeatBeamYaw = 0.0f;
    float mfHeatBeamPitch = 0.0f;
    Qorv::Vector3 mBelchDecalOrigin;
    unsigned muBelchDecalCount = 0;
    unsigned muBelchNextDecal = 0;
    float mfBelchDecalInterval = 0.0f;
    float mfBelchDecalClock = 0.0f;
    STimer mReleaseTimer;
    STimer mContextTimer;
    // Animation, footprints, near-camera fading and the eye glow.
    STimer mHitReactionTimer;
    STimer mIdleAmbientTimer;
    STimer mIdleVoiceTimer;
    float mfIdleAmbientDelay = 0.0f;
    // Its own generator: the pilot's idling never shifts the level's shared draws.
    Qorv::Random mAnimRandom{kAnimRandomSeed};
    CFootprintLimiter mFootprintLimiter;
    CGorboEyeGlowMesh* mpEyeGlow = nullptr; // owned
    Qorv::Matrix4 mEyeGlowTransform;
    unsigned char muModelAlpha = 255;
    bool mbSpecialCamBlocked = false;
};
