#pragma once
// The player's flying saucer: a local avatar with health that keeps the
// highest altitude the main game mode gives it; its abduction ray and weapons
// reach props through their carry calls.
// It stands at "LOC_UFOStartPos", offers the on-foot alien its enter/exit
// zone, can be summoned to a saucer pad and lets its player out again.
// Driven, it flies by its own kinematic model between a floor above the
// ground and a ceiling, easing into the velocity the stick and the remote's
// tilt ask for, slowing before obstacles and turning with the camera. Its five
// weapons come from "UFOParams": one held weapon at a time is extended from
// and retracted into the hull on timed changes and cycled with next and
// previous; holding the abduction button puts it away and hands five buttons
// to the abduction ray.
#include "engine/collision/CISectOwner.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/device/Color.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CInventoryManager.h"
#include "game/vehicles/ufo/CWeaponAbductionRay.h"
#include "game/vehicles/ufo/CWeaponElectroCone.h"
#include "game/vehicles/ufo/CWeaponFireBeam.h"
#include "game/vehicles/ufo/CWeaponPhaseSplitter.h"
#include "game/vehicles/ufo/CWeaponUfo.h"
#include "game/vehicles/CEngineSoundOwner.h"
#include "game/state/ProtoControls.h"
#include "engine/collision/CollisionContacts.h"

#include <cmath>
#include <memory>

#include "engine/collision/ClosestPoint.h"

class CAmbientSound;
class CAnimObject;
class CAnimObjectUfo;
class CDecoration;
class CEMPEffect;
class CEngineSound;
class CLandingPad;
class CLocalPlayer;
class CPersistEffectBundle;
class CPhysicsBody;
class CSound;
class CUFOHatchConeMesh;
class CVisual;
class CGameOidAIHuman;
class CLocatable;
class CParamBlockUfo;
class CProjectile;
class CParamBlockWeapon;
class CTriggerZone;
class CTriggerZoneSpecialAbduction;
class CWeapon;

class CGameOidUfo : public CGameOidLocalAvatar, public CEngineSoundOwner, public CollisionContactListener
{
public:
    CGameOidUfo() : CGameOidLocalAvatar(false)
    {
        SetGameOidType(kTagUfo);
        meActionZone = kZoneSaucerAction;
        mfMaxHealth = 100.0f;
        mfHealth = 100.0f;
        muEMPClickTime = 0u - kEMPClickIntervalMs;
        mbKeepUpdating = true; // the parked tick runs too: summons, the parked cloak, the legs
    }
    QORV_RUNTIME_CLASS(CGameOidUfo)

    enum EWeaponType : int
    {
        kWeaponNone = -1,
        kWeaponDeathRay = 0,
        kWeaponSonicBoom = 1,
        kWeaponPhaseSplitter = 2,
        kWeaponElectroCone = 3,
        kWeaponAbductionRay = 4,
    };
    static constexpr int kNumWeapons = 5;
    enum : uint32_t
    {
        kUfoFlagFireHeld = 0x1,
        kUfoFlagSelectorHandled = 0x2,
        kUfoFlagCloaked = 0x4,
        kUfoFlagChangeInProgress = 0x8,
        kUfoFlagRetracting = 0x10,
        kUfoFlagExtending = 0x20,
        kUfoFlagForcedUncloak = 0x40,
        kUfoFlagCollisionListener = 0x80,
        kUfoFlagExplosionDone = 0x100,
    };
    static constexpr float kWeaponExtensionStep = 0.05f; // per tick, whatever dt is
    static constexpr uint32_t kEMPClickIntervalMs = 1000;
    // The flyer body from "Physics Param Block": in the world while a player flies the saucer.
    static constexpr uint32_t kFlyerBodyLayer = 8;
    // Sequence flags.
    enum : uint8_t
    {
        kSequenceLanding = 0x80, // the landing descent runs
        kSequenceExit = 0x40,    // the exit sequence (landing camera) runs
        kSequenceTakeoff = 0x20, // the take-off rise after entry runs
    };
    // The flight model's constants.
    static constexpr float kTakeoffRiseSpeed = 10.0f;   // m/s
    static constexpr float kCeilingProbeBelow = 20.0f;  // m below the saucer
    static constexpr float kCeilingProbeAbove = 60.0f;  // m above it
    static constexpr float kDefaultCeiling = 30.0f;     // m, without "UFOHeightCollision"
    static constexpr float kClimbSlowBand = 9.5f;       // m below the ceiling
    static constexpr float kDescentSlowBand = 1.0f;     // m above the floor
    static constexpr float kStickDeadZone = 0.1f;
    static constexpr float kStickFullSpeed = 0.8f;
    static constexpr float kTiltRate = 0.5f;            // rad/s
    static constexpr float kMinObstacleApproach = 0.01f; // m/s
    static constexpr float kYawDeadBand = 0.001f;       // of pi
    static constexpr float kTinyVector = 1e-6f;
    static constexpr float kOutOfBoundsProbe = 10.0f;   // m
    static constexpr int kMaxObstaclePoints = 32;
    // The layers of the obstacle sphere and of the flight's sphere resolve.
    static constexpr uint32_t kObstacleSphereLayer = 23;
    static constexpr uint32_t kFlightResolveLayer = 5;
    // The flight's inputs: the stick (-1..1 each), the remote's tilt (-1..1)
    // and the yaw of the player's view.
    struct SFlightInput
    {
        float mfStickX = 0.0f;
        float mfStickY = 0.0f;
        float mfTilt = 0.0f;
        float mfViewYaw = 0.0f;
    };

    // -1 always; 0..3 when not cloaked and unlocked; 4 when unlocked, cloaked or not.
    bool IsAllowedWeapon(EWeaponType type) const;
    // The pending type while a change runs, else the current one.
    EWeaponType GetCurrentWeaponTypeForHUD() const;
    // The HUD tag of that type; "" outside 0..4.
    const char* GetCurrentWeaponTagName() const;
    EWeaponType GetCurrentWeaponType() const { return meCurrentWeapon; }
    EWeaponType GetPendingWeaponType() const { return mePendingWeapon; }
    CWeaponUfo* GetCurrentWeapon() const { return mpCurrentWeapon; }
    CWeaponAbductionRay& GetAbductionRay() { return mAbductionRay; }
    // The five weapons this saucer owns, by type; null outside 0..4.
    CWeaponUfo* GetOwnWeapon(EWeaponType type);
    float GetWeaponExtension() const { return mfWeaponExtension; }
    uint32_t GetUfoFlags() const { return muUfoFlags; }
    bool IsCloaked() const { return (muUfoFlags & kUfoFlagCloaked) != 0; }
    bool IsInAbductionRayMode() const { return _isInAbductionRayMode(); }

    // The saucer's weapon of a type; null for other values and for a slot the saucer has not filled.
    CWeapon* GetWeaponUfoByType(EWeaponType type) const
    {
        return type >= 0 && type < kNumWeapons ? mapWeaponsUfo[type] : nullptr;
    }

    // The engine sound hears the length of the velocity at the saucer's position.
    float GetEngineSoundRPM() const override
    {
        return std::sqrt(mEngineVelocity.x * mEngineVelocity.x + mEngineVelocity.y * mEngineVelocity.y +
                         mEngineVelocity.z * mEngineVelocity.z);
    }
    const Qorv::Vector3& GetEngineSoundPos() const override { return mEnginePosition; }
    void SetEngineSoundState(const Qorv::Vector3& position, const Qorv::Vector3& velocity)
    {
        mEnginePosition = position;
        mEngineVelocity = velocity;
    }

    void SetMaxAltitude(float altitude)
    {
        Qorv::CallTrace::Record("CGameOidUfo::SetMaxAltitude", static_cast<int>(altitude));
        mfMaxAltitude = altitude;
    }
    float GetMaxAltitude() const { return mfMaxAltitude; }
    // The altitude below which the player's saucer camera blends its pitch,
    // boom and anchor: the saucer's ceiling.
    float GetReferenceAltitude() const { return mfMaxAltitude; }
    // The zone that takes drained abductees while the saucer is inside it: told to the abduction ray.
    void SpecialAbductionZoneEnter(CTriggerZoneSpecialAbduction* zone) override
    {
        Qorv::CallTrace::Record("CGameOidUfo::SpecialAbductionZoneEnter");
        mAbductionRay.SpecialAbductionZoneEnter(zone);
    }
    void SpecialAbductionZoneLeave(CTriggerZoneSpecialAbduction* zone) override
    {
        Qorv::CallTrace::Record("CGameOidUfo::SpecialAbductionZoneLeave");
        mAbductionRay.SpecialAbductionZoneLeave(zone);
    }

    void SetPosition(const Qorv::Vector3& pos) { mPosition = pos; }
    void SetYaw(float yaw) { mfYaw = yaw; }
    // Height above the ground below (0 on it); the ground probe's height, -1 or less when it found nothing.
    float GetHeightAboveGround() const { return mfHeightAboveGround; }
    float GetProbeHeight() const { return mfProbeHeight; }
    void SetGroundHeights(float heightAboveGround, float probeHeight)
    {
        mfHeightAboveGround = heightAboveGround;
        mfProbeHeight = probeHeight;
    }
    // The abduction ray delivered the human: taken whole, credited to the saucer's player (logged).
    void AbductHumanAI(CGameOidAIHuman* human);
    // "UFOSHIELD" sets health and maximum health to the new level's; "UFOCLOAK"
    // set 0 refills the cloak time to the new full duration. Then the notice.
    static void HandleUpgradeCallback(CInventoryManager::EUpgradeable upgradeable, unsigned short set, void* saucer);
    float GetCloakTimeLeft() const { return mfCloakTimeLeft; }
    // An upgrade became available: while flown, at most once per "Min
    // Notification Interval (sec)", outside cutscenes and pauses and when the
    // inventory wants notices, the notice effect and sound play at the saucer.
    void DoUpgradeNotification() { _doUpgradeNotification(); }
    void OnWeaponUpgraded() override { _doUpgradeNotification(); }
    // Height of the hatch: the alien's ground while it flies in or out.
    void SetHatchHeight(float height) { mfHatchHeight = height; }
    float GetHatchHeight() const { return mfHatchHeight; }
    // The alien is aboard: the legs come in and the hatch closes; immediate
    // arms the death ray and sets the height at once, otherwise the saucer
    // holds still until the legs are in.
    void StartTakeoff(bool immediate);
    // Where the alien leaves and boards: the hatch ("Entry Hatch Offset" from
    // the saucer, world axes), and the point beside the saucer where the
    // enter/exit zone sits ("Entry Zone Offset" in the saucer's frame).
    void GetHatchEntryPoint(Qorv::Vector3& out) const;
    void CalcEnterExitTriggerPosition(Qorv::Vector3& out) const;
    // Whether the saucer may be called to the saucer pad nearest pos: the
    // switch allowed, a pad there, the mech not within 4.5 m of it and the
    // parked saucer not already within 1 m of it.
    bool CanBeSummoned(const Qorv::Vector3& pos) const;
    // Calls the parked saucer to the pad nearest pos: it fades out, waits,
    // reappears above the pad and descends onto it. Nothing while active or
    // without a pad.
    void Summon(const Qorv::Vector3& pos);
    // Stands the saucer landed on the locatable, facing its yaw.
    void TeleportToLandingZone(const CLocatable& zone);
    // A respawn at a landing pad stands the saucer landed there; any other
    // puts it back in the air. Either tells the script "GBL_OnPlayerDeath".
    void Respawn(const Qorv::Vector3& pos, float yaw, ERespawnType type) override;
    // The tuning block, or null before init or without "UFOParams".
    const CParamBlockUfo* GetParams() const { return mpParams; }
    CTriggerZone* GetEntryZone() const { return mpEntryZone; }
    static constexpr float kLandedHeightAboveZone = 3.712f; // the edited default
    static constexpr float kSummonGorboClearRadius = 4.5f;  // the mech keeps the pad free within this
    static constexpr float kSummonAlreadyThereRadius = 1.0f;
    // The island-boss camera set is chosen while this is on (the boss fight's
    // script turns it on; the end of a mission turns it off).
    void EnableIslandBossCam() { mbIslandBossCam = true; }
    void DisableIslandBossCam() { mbIslandBossCam = false; }
    bool IsIslandBossCamEnabled() const { return mbIslandBossCam; }
    // The transition camera that shows the alien dropping out: this far behind
    // and above the landing point (the tuning block's defaults).
    float GetExitCamYOffset() const { return mfExitCamYOffset; }
    float GetExitCamXZOffset() const { return mfExitCamXZOffset; }
    void SetExitCamOffsets(float y, float xz)
    {
        mfExitCamYOffset = y;
        mfExitCamXZOffset = xz;
    }
    void GetCameraLookAtAndYaw(Qorv::Vector3& lookAt, float& yaw) override
    {
        lookAt = mPosition;
        yaw = mfYaw;
    }
    // ---- flight ----
    // One flight step of the active saucer: the pending sequences, then the
    // controls, easing, obstacles, turning, moving and tilting.
    void MotionUpdate(float dt);
    void GetDesiredVelocity(Qorv::Vector3& out) const;
    // The velocity the inputs ask for at height y between the two limits.
    static Qorv::Vector3 DesiredVelocity(const CParamBlockUfo& params, float yaw, const SFlightInput& input, float y,
                                         float ceiling, float floor);
    // Cuts the velocity's approach toward the obstacles the outer sphere finds.
    void SlowTowardObstacles(float dt);
    // The same for these closest points: the allowed approach falls from
    // "Normal Speed" at the outer sphere to 0 at the collision sphere.
    static void SlowTowardPoints(const CParamBlockUfo& params, const Qorv::PhysicsKit::ClosestPoint* points,
                                 int count, Qorv::Vector3& velocity);
    float _calculateFlightCeilingAltitude() const;
    float _calculateFlightFloorAltitude() const;
    float GetPitch() const { return mfPitch; }
    float GetRoll() const { return mfRoll; }
    float GetFlightCeiling() const { return mfCeiling; }
    float GetFlightFloor() const { return mfFloor; }
    const Qorv::Vector3& GetAcceleration() const { return mAcceleration; }
    uint8_t GetSequenceFlags() const { return muSequenceFlags; }
    int GetLandedState() const { return miLandedState; }
    int GetMenuState() const { return miMenuState; }
    const CISectOwner& GetObstacleSphere() const { return mObstacleSphere; }
    // Heading, pitch and roll; the body's rotation while physics drives it.
    void GetProvidedRot(Qorv::Quat& rot) const override;
    // Below the saucer while the electro cone or the abduction ray aims down.
    bool GetCameraAttentionPoint(Qorv::Vector3& out) const override;
    void PerFrameUpdate(float) override {}
    // ---- selector ----
    bool IsWeaponSelectorActive() const override { return miMenuState != 0; }
    // While the selector or the navigation computer is open: letting go of
    // the selector button changes to the highlighted weapon.
    void WeaponSelectUpdate(float dt) override;
    // ---- HUD ----
    // The health fraction below which the HUD's bar flashes, and the empty
    // margin at the bottom of the bar: 0 without a tuning block.
    float GetHealthWarningRatio() const;
    float GetHealthHiddenRatio() const;
    // ---- cloak ----
    // Cloak time left over the full duration of the current level (0 for a duration of 0).
    float GetCloakTimerAsPercent() const;
    float GetCloakRegenDelay() const { return mfCloakRegenDelay; }
    int GetCloakPhase() const { return miCloakPhase; }
    bool IsCloakTransitionRunning() const { return mbCloakTransition; }
    bool IsCloakedModelShown() const { return mbCloakedModel; }
    bool GetIsVisible() const override { return !IsCloaked() && !(muSequenceFlags & kSequenceLanding); }
    // ---- landing ----
    // The closest saucer pad when it lies within "Landing Zone Radius" in x and z; else null.
    CLandingPad* GetNearbyLandingPad() const;
    void ManageExitToZeth();
    void SkipEntrySequence();
    void SkipExitSequence();
    bool AreLegsDeployed() const { return mbLegsDeployed; }
    CUFOHatchConeMesh* GetHatchCone() const { return mpHatchCone; }
    void SetHatchCone(CUFOHatchConeMesh* cone);
    bool IsExitPending() const { return mbPendingExit; }
    bool IsRearmPending() const { return mbPendingRearm; }
    float GetLandingTargetYaw() const { return mfLandingTargetYaw; }
    // ---- summon, damage, death ----
    int GetSummonState() const { return miSummonState; }
    float GetSummonAlpha() const { return mfSummonAlpha; }
    void Die(EInflictorType inflictor) override;
    void ResetAvatar() override;
    void BodyEnter(CRigidBodyOwner* other) override;
    void OnCollidedProjectile(CProjectile* projectile);
    // The crash: a contact hard enough along its normal ends the fall.
    bool OnContactAdded(const CollisionContactPoint& point) override;
    // Whether a contact normal (pointing from the obstacle to the saucer) and
    // velocity make a crash.
    static bool IsCrash(const Qorv::Vector3& normal, const Qorv::Vector3& velocity)
    {
        return Qorv::Dot(normal, velocity) <= -kCrashSpeed;
    }
    bool IsFinalExplosionDone() const { return (muUfoFlags & kUfoFlagExplosionDone) != 0; }
    const float* GetDamageThresholds() const { return mafDamageThresholds; }
    // Part i of a bundle of parts fires below out[i]: the first at (1 - ratio)
    // of the maximum, the others evenly lower.
    static void CalcDamageThresholds(unsigned int parts, float ratio, float maxHealth, float* out);
    unsigned int GetDamagePartsRunning() const { return muDamagePartsRunning; }
    int GetMissilesInside() const { return miMissilesInside; }
    CTriggerZone* GetMissileWarningZone() const { return mpMissileZone; }
    CSound* GetMissileWarningSound() const { return mpMissileWarningSound; }
    CSound* GetDamageLoop() const { return mpDamageLoop; }
    CSound* GetCritWarnLoop() const { return mpCritWarnLoop; }
    CAmbientSound* GetDamageAmbient() const { return mpDamageAmbient; }
    // The solid body of the parked saucer from "Parked Collision Params"; null without them.
    CPhysicsBody* GetParkedBody() const { return mpParkedBody; }
    static void MissileEnterWarningZoneCallback(Qorv::Event& event, void* saucer);
    static void MissileExitWarningZoneCallback(Qorv::Event& event, void* saucer);
    static constexpr float kSummonFadeSpeed = 1020.0f; // alpha per s
    static constexpr float kSummonPadDelay = 3.0f;     // s
    static constexpr float kLandingPadDelay = 4.0f;    // s
    static constexpr float kHitJoltMultiplier = 50.0f;
    static constexpr float kCrashSpeed = 12.0f;          // m/s along the contact normal
    static constexpr float kSmallExplosionSpread = 2.0f; // m in x and z
    static constexpr unsigned int kMaxDamageParts = 20;
    static constexpr uint32_t kDeathBodyLayer = 11;
    static constexpr uint32_t kParkedBodyLayer = 13;
    static constexpr int kDeathStunMask = 30;
    static constexpr float kLandingCameraBlend = 0.4f; // s
    // The weapons' drawing: the current weapon, and the abduction ray's beam mesh and reticule.
    void PreRenderUpdate(float dt) override;
    void Render() override;
    void PerCameraPreRender(Qorv::Camera& camera) override;
    // The active or the parked update, then the EMP timer and the cloak's look.
    void PreCollideUpdate(float dt) override;
    bool ShowTargetingReticule() const override { return false; }
    ~CGameOidUfo() override;

    // ---- visuals ----
    static constexpr int kBoneTurret = 99; // the weapons, legs, top lights and effects hang from it
    static constexpr float kWeaponAnimBlend = 0.2f;
    // The hull from "UFOArch", the pilot, legs and top lights; null when the level has none.
    CAnimObjectUfo* GetUfoMesh() const { return mpMesh; }
    CAnimObject* GetPilot() const { return mpPilot; }
    CAnimObject* GetLegs() const { return mpLegs; }
    CVisual* GetTopLights() const { return mpTopLights; }
    CEngineSound* GetEngineSound() const { return mpEngineSound; }
    CEngineSound* GetCloakedEngineSound() const { return mpCloakedEngineSound; }
    // 0, or 1..4 for the last of the bonus unlockables 8..11 selected.
    static uint8_t TextureSelectionFromUnlockables();
    uint8_t GetTextureSelection() const { return muTextureSelection; }
    const Qorv::Color& GetTopLightColor() const { return mTopLightColor; }
    const Qorv::Color& GetTopLightDesiredColor() const { return mTopLightDesired; }
    // One frame of the top lights' colour: toward black while the weapon
    // retracts, toward the desired colour by the extension fraction otherwise.
    static Qorv::Color TopLightStep(const Qorv::Color& current, const Qorv::Color& desired, float extension,
                                    bool retracting);
    // The pilot's blend toward its lean by the roll: negative leans left.
    static float PilotLeanWeight(float roll, float maxRoll);

protected:
    CWeapon* mapWeaponsUfo[kNumWeapons] = {}; // the initialised weapons among the five below, by type
    // The tuning, the start at "LOC_UFOStartPos" and the enter/exit zone.
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;
    void _onActivate() override;
    void _onDeactivate() override;
    void _doTeleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity) override;
    void _doTeleport(const Qorv::Vector3& pos, const Qorv::Quat& rot, const Qorv::Vector3& velocity) override;
    void _afterTeleport();
    void _onEMPEffectOn() override;
    void _onEMPEffectOff() override;

    // Weapon changes: a timed retract of the current weapon, then a timed
    // extend of the next; immediate skips both. Always true.
    bool _changeWeapon(EWeaponType type, bool immediate);
    void _updateWeaponChange();
    // The next allowed type of 0..3 from `from`, at most 4 steps; -1 when none is allowed.
    EWeaponType _getCycleWeapon(EWeaponType from, bool forward) const;
    void _handleWeaponSelect();
    void _handleWeaponLogic(float dt);
    // Forward along the yaw, tilted down by "Aim Pitch Down Angle".
    void _handleWeaponAiming(Qorv::Vector3& aim) const;
    void _setAbductionRayMode(bool on);
    bool _isInAbductionRayMode() const { return mbAbductionMode; }
    void _handleAbductionRayLogic(float dt);
    // Height above the ground below the collision sphere's centre; -1 when
    // the ground find reaches nothing.
    void _updateHeightAboveGround();
    // The flight's inputs from the local player's controls and view.
    virtual void _readFlightInput(SFlightInput& input) const;
    void _preCollideUpdateActive(float dt);
    void _preCollideUpdateInactive(float dt);
    void _updateCameras();
    static bool _isViewHeldByScript(const CLocalPlayer& player);
    // A control of the saucer's player this tick (false without a player).
    virtual bool _checkUfoAction(ProtoControls::EActions action) const;
    // ---- selector ----
    void _beginWeaponSelect();
    // ---- cloak ----
    void _manageCloaking(float dt);
    void _manageCloakingRender(float dt);
    void _regenerateCloakTimer(float dt);
    // The parked saucer cloaks as player 0's avatar goes away and uncloaks as it comes near.
    void _manageParkedCloak();
    bool _canCloak() const;
    bool _isCloaking() const { return IsCloaked() || mbCloakTransition; }
    // Starts the four phases; whether they cloak or uncloak is decided when phase 3 ends.
    void _toggleCloaking();
    void _forceUncloak();
    // At once, with the callbacks and sounds of a change.
    void _setCloakState(bool cloaked);
    // At once and silent: enabling and skipping the exit.
    void _applyCloakStateQuietly();
    void _fireCloakingEffect();
    void _onUFOCloak();
    void _onUFOUncloak();
    void _startCloakPhase(int phase, float seconds);
    float _cloakPhaseSeconds() const;
    bool _cloakPhaseOver() const;
    void _setPartsScale(float scale);
    void _showTopLights(bool on);
    void _setCloakingModel(bool cloaked);
    // The flying effect as flight asks for it; the cloaked model keeps it hidden.
    void _showFlyingEffect(bool on);
    float _cloakDuration() const;
    // ---- landing ----
    void _startLanding();
    void _doLanding(float dt);
    void _handleLandingCamera(float dt);
    void _deployLegs(bool immediate);
    void _retractLegs(bool immediate);
    bool _isLanded() const { return miLandedState == 1; }
    void _teleportToLandingZone(Qorv::Vector3 pos, float yaw, bool asRespawn);
    void _startLegsTimer(const char* anim);
    void _selectDeathRayObject();
    void _moveEntryZone();
    static void _showVisual(CVisual* visual, bool on);
    // ---- summon, damage, death ----
    void _doSummoning(float dt);
    void _calcEffectDamageLevels();
    void _updateDamageEffects(float dt);
    void _switchCurrentDamageBundle(bool cloaked);
    void _showDamageBundle(bool on);
    // EMP on: a cloak is forced off, the top lights go out and the EMP effect runs; off: the reverse.
    void _onEMPVisuals(bool on);
    void _updateDeath(float dt);
    void _doFinalDeathExplosion();
    void _addCollisionListener();
    void _remCollisionListener();
    void _enableObjectsFromDeath();
    void _missileEnterWarningZone();
    void _missileExitWarningZone();
    // The parked body stands where the saucer is and joins the world; removing takes it out.
    void _addParkedBody();
    void _removeParkedBody();
    // The loops and the missile warning sound sound at the saucer: a teleport puts
    // them there at once, a flight tick moves them along.
    void _placeSaucerSounds(bool teleport, float dt);
    void _initWholeParts();
    void _destroyWholeParts();
    void _playEngineSound(bool on);
    void _clearUFOSelectMode();
    // Fades the saucer and its weapon out as an avatar camera comes near.
    void _handleAlphaFadingNearCamera();
    void _initWeapons();
    // The death ray's kind follows its block: the fire beam for a death-ray block.
    void _makeDeathRay(const CParamBlockWeapon* block);
    void _updateWeaponsParked(float dt);
    // Lets the player out: the alien drops from the hatch to the enter/exit
    // point; the player is on foot at the hatch.
    void _doExitFromUfo();
    void _doUpgradeNotification();
    // The blips of a one-player game: the pads while the alien may get out, the mech while it may be taken.
    void _setupMinimap() override;
    // The hull with its texture selection and its weapon animations played
    // once through, the pilot, the legs and the top lights.
    void _initVisuals();
    void _initSounds();
    void _destroyVisuals();
    // The mesh's retract or extend animation of a weapon type (none for the abduction ray).
    void _playWeaponAnim(EWeaponType type, bool extend, float atFraction = -1.0f);
    void _updatePilotLean();
    void _updateEngineSounds(float dt);
    void _placeMesh();
    void _applyTextureSelection(uint8_t selection);
    void _startExitFromUfo();
    // Dropped while landing, leaving, re-arming or dying; else health, jolt and rumble.
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& from,
                     EInflictorType inflictor) override;

private:
    const CParamBlockUfo* mpParams = nullptr;
    float mfMaxAltitude = 0.0f;
    float mfHeightAboveGround = 0.0f;
    float mfProbeHeight = -1.0f;
    float mfHatchHeight = 0.0f;
    float mfExitCamYOffset = 1.5f;  // "UFO Exit Cam Y Offset", m
    float mfExitCamXZOffset = 6.0f; // "UFO Exit Cam XZ Offset", m
    Qorv::Vector3 mEnginePosition{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mEngineVelocity{0.0f, 0.0f, 0.0f};
    // The five weapons: the death ray is a plain saucer weapon unless
    // "UFOParams" names a death-ray block.
    CWeaponUfo mDeathRay;
    std::unique_ptr<CWeaponFireBeam> mpFireBeam;
    CWeaponAbductionRay mAbductionRay;
    CWeaponPhaseSplitter mPhaseSplitter;
    CWeaponPhaseSplitter mSonicBoom;
    CWeaponElectroCone mElectroCone;
    CWeaponUfo* mpCurrentWeapon = nullptr;
    EWeaponType meCurrentWeapon = kWeaponNone;
    EWeaponType mePendingWeapon = kWeaponNone;
    bool mbAbductionMode = false;
    bool mbIslandBossCam = false;
    float mfWeaponExtension = 1.0f;
    uint32_t muUfoFlags = 0;
    uint32_t muEMPClickTime; // game-timer ms of the last EMP click

protected:
    // Flight.
    Qorv::Vector3 mAcceleration{0.0f, 0.0f, 0.0f}; // change of velocity over the last flight tick, per s
    float mfPitch = 0.0f;                          // radians
    float mfRoll = 0.0f;                           // radians
    float mfCeiling = kDefaultCeiling;
    float mfFloor = 0.0f;
    float mfOdometer = 0.0f; // metres flown not yet credited
    uint8_t muSequenceFlags = 0;
    int miLandedState = 1; // 0 flying, 1 landed on a pad
    int miMenuState = 0;   // 0 none, 1 weapon selector, 2 navigation computer
    // The legs timer (game-timer ms) and what waits on it.
    uint32_t muLegsTimerStart = 0x80000000u;
    uint32_t muLegsTimerDuration = 0;
    bool mbPendingExit = false;
    bool mbPendingRearm = false;
    bool mbPendingLegsHide = false;
    bool mbLegsDeployed = false;
    float mfCloakTimeLeft = 0.0f;             // s
    bool mbUpgradeCallbacks = false;          // registered for "UFOSHIELD" and "UFOCLOAK"
    CDecoration* mpHeightCollision = nullptr; // "UFOHeightCollision", the level's
    CISectOwner mObstacleSphere;              // senses obstacles within "Outer Collide Radius"

    // Visuals and sounds the saucer owns.
    CVisual* mpVisual = nullptr;        // the hull as made by "UFOArch"
    CAnimObjectUfo* mpMesh = nullptr;   // the same object as the saucer mesh
    CAnimObject* mpPilot = nullptr;
    CAnimObject* mpLegs = nullptr;
    CVisual* mpTopLights = nullptr;
    CEngineSound* mpEngineSound = nullptr;
    CEngineSound* mpCloakedEngineSound = nullptr;
    uint8_t muTextureSelection = 0;
    float mfLandingAnimDuration = 0.0f;  // "ufo_landing", s
    float mfTakeoffAnimDuration = 0.0f;  // "ufo_takingoff", s
    // Per saucer rather than per program: a level's saucer starts from these.
    Qorv::Color mTopLightColor{255, 255, 255, 255};
    Qorv::Color mTopLightDesired{255, 255, 255, 255};
    bool mbTopLightsDark = false;                // faded to black: their graphics object hidden
    uint32_t muUpgradeNoticeStart = 0x80000000u; // game-timer ms; long ago at first
    uint32_t muUpgradeNoticeInterval = 0;

    bool _legsTimerElapsed() const;

    // Cloak.
    float mfCloakRegenDelay = 0.0f;      // s
    uint32_t muCloakPhaseStart = 0;      // game-timer ms
    uint32_t muCloakPhaseDuration = 0;   // ms
    int miCloakPhase = 0;                // 0 none, 1 swell, 2 shrink, 3 grow, 4 wobble
    bool mbCloakTransition = false;      // from the start of phase 1 to the end of phase 3
    EWeaponType meCloakSavedWeapon = kWeaponNone;
    bool mbRearmAfterUncloak = false;
    bool mbCloakedModel = false;         // the mesh shows its cloaked model
    bool mbFlyingEffectWanted = false;   // flight shows the flying effect (unless cloaked)
    // Landing and the parts that show it; the visuals are owned by the saucer.
    CLandingPad* mpTargetPad = nullptr;
    Qorv::Vector3 mLandingPoint{0.0f, 0.0f, 0.0f};
    float mfLandingTargetYaw = 0.0f;
    float mfLandingYawError = 0.0f;
    CUFOHatchConeMesh* mpHatchCone = nullptr;
    CVisual* mpEntryExitEffect = nullptr;
    CVisual* mpDowndraftEffect = nullptr;
    CVisual* mpFlyingEffect = nullptr;
    // Summon.
    int miSummonState = 0;               // 0 none, 1 fading out, 2 waiting, 3 arriving
    uint32_t muSummonWaitStart = 0;      // game-timer ms
    uint32_t muSummonWaitDuration = 0;   // ms
    float mfSummonAlpha = 255.0f;
    CSound* mpKlaxon = nullptr;
    // Damage and death.
    CPersistEffectBundle* mpDamageBundle = nullptr; // the current of the two below
    CPersistEffectBundle* mpVisibleDamageBundle = nullptr;
    CPersistEffectBundle* mpCloakedDamageBundle = nullptr;
    float mafDamageThresholds[kMaxDamageParts] = {};
    unsigned int muDamageParts = 0;      // parts of the current bundle used, at most kMaxDamageParts
    unsigned int muDamagePartsRunning = 0;
    CSound* mpDamageLoop = nullptr;
    CSound* mpCritWarnLoop = nullptr;
    // Asked to play and not stopped since: a sound's own started flag stays set
    // after a stop, and would keep a loop silent the next time it is wanted.
    bool mbDamageLoopOn = false;
    bool mbCritWarnLoopOn = false;
    CAmbientSound* mpDamageAmbient = nullptr;
    CEMPEffect* mpEMPEffect = nullptr;
    uint32_t muDeathExplosionStart = 0;  // game-timer ms
    uint32_t muDeathExplosionDuration = 0;
    uint32_t muSmallExplosionStart = 0;
    uint32_t muSmallExplosionDuration = 0;
    CTriggerZone* mpMissileZone = nullptr;
    CPhysicsBody* mpParkedBody = nullptr;
    int miMissilesInside = 0;
    CSound* mpMissileWarningSound = nullptr;
};
