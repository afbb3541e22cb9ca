#pragma once
// The on-foot alien, the avatar a local player drives on foot. Each local
// player owns one and makes it at run time (it is not placed by level data);
// it is named "Zeth" or "Zeth<n>". This class fixes the alien's life: what
// _onInit builds (tuning, health by the shield upgrade, the seven weapons with
// the zapper in hand, the figure and its costume, the start point 10 units
// further along x per live alien), what activation and deactivation switch on
// and off, the order of the per-tick update that every on-foot behaviour runs
// in, and the order of destruction. The behaviours live in their own source
// files: ground motion (CGameOidZethMotion.cpp), jump and jetpack
// (CGameOidZethJetpack.cpp), weapons, aiming and the HUD's target queries
// (CGameOidZethWeapons.cpp), animation and footsteps (CGameOidZethAnims.cpp),
// pickups, upgrade notices and teleports (CGameOidZethPickups.cpp), damage,
// stun, death and respawn (CGameOidZethDamage.cpp), psychokinesis
// (CGameOidZethPK.cpp), its contests' rules and outcomes
// (CGameOidZethAbilities.cpp), body snatch (CGameOidZethBodySnatch.cpp), the
// brain battle (CGameOidZethBrainBattle.cpp), the psychokinesis menu
// (CGameOidZethPKMenu.cpp), select modes (CGameOidZethSelectModes.cpp),
// switching to the saucer and the mech (CGameOidZethVehicles.cpp).
#include <cstdint>
#include <memory>

#include "engine/collision/maths/DampedFloat.h"
#include "engine/core/containers/HashTable.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/device/Color.h"
#include "framework/anim/CAnimEventListener.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/object/EventDefinition.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CGameClockTimer.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/player/zeth/CZethJetpackPresentation.h"
#include "game/weapons/CWeaponBallLightning.h"
#include "game/weapons/CWeaponDeepProbe.h"
#include "game/weapons/CWeaponDisintegrator.h"
#include "game/weapons/CWeaponIonMine.h"
#include "game/weapons/CWeaponShrinkRay.h"
#include "game/weapons/CWeaponZapper.h"
#include "game/weapons/CWeaponZombieGun.h"

namespace Qorv {
class Camera;
class GfxObject;
} // namespace Qorv

class CAnimObject;
class CAnimObjectSubHelper;
class CGameOidAIHuman;
class CGameOidAvatarTargeting;
class CGameOidProp;
class CGameRigidBody;
class CParamBlockZeth;
class CProjectile;
class CQEXHud;
class CSound;
class CSoundArchetype;
class CVisual;
class CVisualObject;
class CWiiBrainBattle;
class CZethMotionFlightController;
class CZethWeaponSelector;

class CGameOidZeth : public CGameOidLocalAvatar, public CAnimEventListener, public CGameObjectListener
{
public:
    static constexpr float kStartSpacing = 10.0f; // x offset per live alien
    static constexpr uint32_t kBodyLayer = 8;
    static constexpr float kDefaultMaxAltitude = 20.0f;
    static constexpr uint32_t kActionLockoutMs = 500;
    static constexpr uint32_t kShieldFlashMs = 500;
    static constexpr uint32_t kFaceTargetMs = 1000;
    static constexpr uint32_t kLastShotMs = 200;
    static constexpr uint32_t kEMPClickMs = 1000;
    static constexpr float kRecentlyFiredSeconds = 0.25f;
    // A shot is dodged only by what stands between these distances from the alien.
    static constexpr float kFiredAtMinDistance = 3.0f;
    static constexpr float kFiredAtMaxDistance = 20.0f;
    static constexpr float kCostumeChangeAnimStep = 0.03f;
    static constexpr unsigned int kNumWeapons = 7;

    enum EWeaponType : int
    {
        kWeaponNone = -1,
        kWeaponZapper = 0,
        kWeaponDisintegrator = 1,
        kWeaponDeepProbe = 2,
        kWeaponIonMine = 3,
        kWeaponShrinkRay = 4,
        kWeaponZombieGun = 5,
        kWeaponBallLightning = 6,
    };

    // Psychokinesis abilities; -1 none.
    enum EPKAbility : int
    {
        kPKAbilityNone = -1,
        kPKAbilityTarget = 0,
        kPKAbilityCarry = 1,
        kPKAbilityExtract = 2,
        kPKAbilityTransmogrify = 3,
        kPKAbilityHypnotize = 4,
        kPKAbilityBodySnatch = 5,
    };

    // The HUD's mode index (GetZethMode).
    enum EZethMode : int
    {
        kModeNormal = 0,
        kModePK = 1,
        kModePKTarget = 2,
        kModePKCarry = 3,
        kModePKHypnotize = 4,
        kModePKExtract = 5,
        kModePKTransmogrify = 6,
        kModePKBodySnatch = 7,
    };

    // How the alien died, which decides what its body does while dead.
    enum EDeathKind : int
    {
        kDeathOnGround = 0,
        kDeathFalling = 1,
        kDeathInWater = 2,
    };

    // The physical states GetPhysicalState reports.
    enum EPhysicalState : int
    {
        kPhysicalNormal = 0,
        kPhysicalDead = 2,
        kPhysicalKnockedDown = 3,
    };

    // Tells the alien when its psychokinesis target is destroyed.
    class PKGameObjectListener : public CGameObjectListener
    {
    public:
        explicit PKGameObjectListener(CGameOidZeth* zeth) : mpZeth(zeth) {}
        void OnGameObjectDestroyed(CGameObject* object) override;
        CGameOidZeth* GetZeth() const { return mpZeth; }

    private:
        CGameOidZeth* mpZeth;
    };

    // One-bit state, set A. Cleared by the constructor.
    struct SFlagsA
    {
        bool mbSaucerEntry : 1;        // the scripted walk into the saucer runs
        bool mbSaucerExit : 1;         // the scripted drop out of the saucer runs
        bool mbMechEntry : 1;          // the scripted leap into the mech runs
        bool mbMotionControlled : 1;   // a motion controller moves the alien
        bool mbControlledJetpack : 1;  // the jetpack thrusts without input
        bool mbMechEntryLeap : 1;      // the mech-entry flight flies
        bool mbOnSaucerLandingPad : 1; // inside a saucer landing pad's zone
        bool mbDiedInWater : 1;
        bool mbInBrainBattle : 1;
        bool mbTurningInPlacePose : 1;
        bool mbLeapAnimStarted : 1;
        bool mbWeaponSelectOpen : 1; // the weapon selector shows
        bool mbPKFreeze : 1;         // a psychokinesis freeze refuses arming
        bool mbBodySnatchEnding : 1;
        bool mbBodySnatchStarting : 1;
        bool mbSaucerSummoned : 1;
        bool mbMechEntryRequested : 1; // the enter action was taken; waits for the hatch
        bool mbPKThrowWindow : 1;
        bool mbPKCarryFromMenu : 1; // the menu's carry choice; a swing then throws at once
        bool mbMayEnterMech : 1;    // recomputed by each entry check
        bool mbExitedUfoInMission : 1; // keeps the saucer-unavailable prompt hidden after a mission's exit
    };

    // One-bit state, set B. Cleared by the constructor.
    struct SFlagsB
    {
        bool mbBumped : 1;
        bool mbKnockedDown : 1;
        bool mbLying : 1;
        bool mbGettingUp : 1;
        bool mbFellFromHeight : 1;
        bool mbKnockdownForward : 1;
        bool mbStunned : 1;
        bool mbInSaucerActionZone : 1;
        bool mbInMechActionZone : 1;
        bool mbSaucerEntryAvailable : 1; // the saucer-entry menu may open; recomputed by each entry check
        bool mbGameplaySuspended : 1;
        bool mbPKMode : 1;
        bool mbPKCarrying : 1;
        bool mbBodySnatchTransition : 1;
        bool mbInBodySnatch : 1;
        bool mbFacingTarget : 1;
        bool mbFacingCamera : 1;
        bool mbFiring : 1;           // the weapon fires this tick
        bool mbFireArmed : 1;        // a fresh fire press waits for the hold
        bool mbWeaponFaceTarget : 1; // the weapon asks to face its target
        bool mbWeaponChangePending : 1;
        bool mbInJumpAnim : 1;
        bool mbJetpackFlight : 1;
        bool mbJetpackThrusting : 1;
        bool mbPKDisabled : 1;
        bool mbWeaponsDisabled : 1;
        bool mbJetpackDisabled : 1;
        bool mbPKHandEffectShown : 1;
        bool mbPKThrowing : 1;
        bool mbPKSlamming : 1;
        bool mbPKCancelled : 1;
        bool mbSaucerMenuOpen : 1; // the saucer-entry menu shows
        bool mbBodySnatchLowHealthWarned : 1; // the script heard of the worn body's low health
    };

    CGameOidZeth();
    ~CGameOidZeth() override;
    QORV_RUNTIME_CLASS(CGameOidZeth)

    // ---- class events ----
    static EventDefinition sEnterBodySnatch;  // "Enter_BodySnatch"
    static EventDefinition sLeaveBodySnatch;  // "Leave_BodySnatch"
    static EventDefinition sRespawnEvent;     // "PlayerRespawn"
    static EventDefinition sKnockedDownEvent; // "KnockedDown"
    static EventDefinition sPKThrowEvent;     // "Throw"
    // Live aliens: the constructor adds one, the destructor removes one.
    static uint32_t suZethDebugCount;

    // Puts the two-player capture beacons on the minimaps, coloured by owner
    // (the beacons install it); null: no beacon blips.
    using BeaconBlipHook = void (*)(CQEXHud& hud);
    static void SetBeaconBlipHook(BeaconBlipHook hook) { spBeaconBlipHook = hook; }
    static BeaconBlipHook spBeaconBlipHook;

    // The figure for in-game cutscenes, in the selected costume; null without
    // an archetype or game mode.
    static CVisualObject* CreateIGCZethVisualObject();

    // ---- locatable and actor ----
    bool IsControllable() const override { return mFlagsA.mbMotionControlled; }
    void SetControlPos(const Qorv::Vector3& pos) override;
    void GetVelocity(Qorv::Vector3& out) const override;
    // 2 dead (health <= 0), 3 knocked down, else 0.
    int GetPhysicalState() const override;
    void Die(EInflictorType inflictor) override;

    // ---- update ----
    // The tick: the fixed order of every on-foot behaviour.
    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    // ---- rigid-body owner ----
    void BodyEnter(CRigidBodyOwner* other) override;
    bool OnOutsideCollisionWorld(CGameRigidBody* body) override;

    // ---- local avatar ----
    // One unit above the alien; the view's yaw while it faces the camera,
    // towards its target while it faces one, else its own yaw.
    void GetCameraLookAtAndYaw(Qorv::Vector3& lookAt, float& yaw) override;
    // The torso height above the alien, as an offset; always true.
    bool GetCameraAttentionPoint(Qorv::Vector3& out) const override;

    // ---- rendering (CGameOidZethRender.cpp) ----
    // Restarts the shield's flash and plays the hit sound.
    void FlashShield() override;
    void PreRenderUpdate(float dt) override;
    void Render() override;
    void PerCameraPreRender(Qorv::Camera& camera) override;
    // 255 x (1 - elapsed / flash), kept to 8 bits; elapsed in milliseconds.
    static unsigned char ShieldFlashAlpha(uint32_t elapsedMs);
    Qorv::GfxObject* GetShieldFront() const { return mpShieldFront; }
    Qorv::GfxObject* GetShieldBack() const { return mpShieldBack; }
    const CGameClockTimer& GetShieldFlashTimer() const { return mShieldFlashTimer; }
    CAnimObject* GetPlayerMarker() const { return mpPlayerMarker; }
    float GetPKEffectPhase() const { return mfPKEffectPhase; }
    // The local avatar's reset, and the water death is forgotten.
    void ResetAvatar() override;

    // ---- listeners ----
    void HandleAnimNotificationEvent(char* text) override;
    void OnGameObjectDestroyed(CGameObject* object) override;

    // Adds the offset's height to the alien's height, never below 0; the
    // horizontal part is ignored.
    virtual void Translate(const Qorv::Vector3& offset);

    // ---- modes and switches ----
    int GetZethMode() const override;
    const char* GetZethModeTagName() const;
    float GetHealthWarningRatio() const;
    float GetHealthHiddenRatio() const;
    void EnableJetpack(bool on);
    // Ignored while an EMP is active.
    void EnableWeapons(bool on);
    void EnablePK(bool on);
    // Which in-game menu is open; one at a time.
    enum ESelectMode : int
    {
        kSelectNone = 0,
        kSelectWeapon = 1,
        kSelectStarmap = 2,
        kSelectResearch = 3,
        kSelectUfoEntry = 4,
        kSelectPKMenu = 5,
    };
    int GetSelectMode() const { return miSelectMode; }
    // Each frame of weapon selection, the step of the open menu's select mode
    // (CGameOidZethSelectModes.cpp).
    void WeaponSelectUpdate(float dt) override;
    // True when the player's weapon selector is there and shown.
    bool IsWeaponSelectorActive() const override;
    // The weapon's script name ("zapper" ...); "none" for any other value.
    static const char* GetWeaponScriptName(EWeaponType type);
    // Ends a running body snatch: the human back, the alien out with a hop and
    // its own health (CGameOidZethBodySnatch.cpp); nothing when none runs.
    void ReleaseBodySnatch() override;
    // Leaves psychokinesis mode, putting a carried object down when notify is
    // set (false when the object's own throw or slam already ended the hold).
    void ClearPKMode(bool notify);
    // While set, health does not regenerate and the low-health sound is silent.
    void SetGameplaySuspended(bool suspended);
    bool IsGameplaySuspended() const { return mFlagsB.mbGameplaySuspended; }
    // The prop psychokinesis holds or targets, or null.
    CGameOidProp* GetPKTarget() const { return mpPKTarget; }
    // The inventory's notice that upgradeable 6 to 11 gained a level; the
    // context is the alien.
    static void HandleUpgradeCallback(CInventoryManager::EUpgradeable which, unsigned short level, void* context);

    // ---- pickups (CGameOidZethPickups.cpp) ----
    // Ammunition only while its weapon is below its maximum; every other type.
    bool CanAcceptPickup(CPickupObject* pickup) override;
    // Applies the pickup by its type, rumbles and accepts it; asks nothing.
    void OfferPickup(CPickupObject* pickup) override;
    uint32_t GetDNACount() const { return muDNACount; }

    // ---- ground motion (CGameOidZethMotion.cpp) ----
    void SetControlDesiredYaw(float yaw) { mfControlledYaw = yaw; }
    void SetMotionVelocity(const Qorv::Vector3& velocity) override;
    void MotionControllerDone(bool skipped);
    // Knocks the alien over along the push (the point is not used).
    void Bump(const Qorv::Vector3& push, const Qorv::Vector3& pos);

    // ---- damage, stun, death and respawn (CGameOidZethDamage.cpp) ----
    // Topples the alien where it stands (the point is not used); nothing while
    // down, dead, within the debounce, body-snatched or in an entry sequence.
    void KnockDown(const Qorv::Vector3& from);
    // Alive and in hand again, with full ammunition. At a landing pad (type
    // 0) an active alien drops out of the saucer's hatch; without a saucer it
    // respawns at the position as at a respawn point.
    void Respawn(const Qorv::Vector3& pos, float yaw, ERespawnType type) override;
    EDeathKind GetDeathKind() const { return meDeathKind; }
    // The inflictor of a death while body-snatched, for the released human; -1 none.
    EInflictorType GetPendingDeathInflictor() const { return mePendingDeathInflictor; }
    // The scripted drop from the saucer's hatch to its exit point (the hatch
    // point is not used: the caller has placed the alien there).
    void SetMotionControlledUfoExit(const Qorv::Vector3& hatchPoint, const Qorv::Vector3& exitPoint, float yaw,
                                    int controllerIndex);
    // The running scripted flight, or null.
    CZethMotionFlightController* GetFlightController() const { return mpFlightController; }

    // ---- jump and jetpack (CGameOidZethJetpack.cpp) ----
    void SetControlledJetpack(bool on);
    // The fraction of the paused jump or flight animation for the vertical
    // speed (positive downward): start to apex while rising, apex to end
    // while falling, swaying beyond the jump speed; the start for a jump
    // speed of 0.
    static float JumpAnimPhase(float verticalSpeed, float jumpSpeed, float start, float apex, float end);

    // ---- weapons ----
    CWeapon* GetWeapon(EWeaponType type) const
    {
        return type >= 0 && type < static_cast<int>(kNumWeapons) ? mapWeapons[type] : nullptr;
    }
    CWeapon* GetCurrentWeapon() const { return mpCurrentWeapon; }
    EWeaponType GetCurrentWeaponIndex() const { return meCurrentWeapon; }
    // The weapon of the script name, or null.
    CWeapon* GetWeaponByName(const char* name) const;
    CWeapon* FindWeapon(const CRuntimeTypeInfo& type) const override;
    bool FindWeaponType(const char* name, EWeaponType& out) const;
    // The HUD tags by weapon type.
    static const char* const sWeaponTagNames[kNumWeapons];
    // Whether the player may hold the weapon: its upgradeable unlocked, or for
    // the shrink ray its bonus selected; false outside 0..6.
    bool IsAllowedWeapon(EWeaponType type) const;
    // The next allowed weapon after `from`, stepping up for a positive
    // direction and down otherwise, wrapping; -1 when none is allowed.
    EWeaponType GetCycleWeapon(EWeaponType from, int direction) const;
    // The current weapon's HUD tag; "HUD_INVALID_ZETH_WEAPON_NAME" without one.
    const char* GetCurrentWeaponTagName() const;
    // Every weapon forgets its script's empty-ratio callback (a mission ended).
    void ClearWeaponAmmoCallbacks();

    // ---- targeting (CGameOidZethWeapons.cpp) ----
    // What the HUD shows of the weapon's targets: anything targeted; an AI
    // human with its brain still in; the living target's health and the
    // targeted human's brain health as fractions of their maxima (0 without one).
    bool HasAnyTarget() const;
    bool HasMindProbeAnyTarget() const;
    float GetTargetHealthPerc() const;
    float GetTargetBrainHealthPerc() const;
    // Half the torso height above the alien, whatever the point type.
    void GetTargetPoint(Qorv::Vector3& out, ETargetPointType type) const override;
    // The head.
    void GetTrackingPos(Qorv::Vector3& out) const override;
    // Not while both weapons and psychokinesis are off, while carrying, in the
    // body-snatch transition or while the game is paused.
    bool ShowTargetingReticule() const override;
    // kNotFiredAt unless the alien's last trigger press (within 200 ms) aimed
    // at pos from between the two fired-at distances, closer than minDot's
    // cosine; then 1 when the shot passes pos on one side, 0 on the other,
    // with the signed sideways measure in side when given.
    int GetRecentlyFiredAt(const Qorv::Vector3& pos, float minDot, float* side) const override;
    // The pad's and the saucer's and mech's action zones set their bits.
    void SetZoneFlag(EZoneFlag zone, bool inside) override;

    // ---- state, for the other behaviours and the tests ----
    const SFlagsA& GetFlagsA() const { return mFlagsA; }
    const SFlagsB& GetFlagsB() const { return mFlagsB; }
    SFlagsA& FlagsA() { return mFlagsA; }
    SFlagsB& FlagsB() { return mFlagsB; }
    const CParamBlockZeth* GetParams() const { return mpParams; }
    CVisual* GetVisual() const { return mpVisual; }
    const Qorv::Vector3& GetAimVector() const { return mAimVector; }
    float GetLowHealthLevel() const { return mfLowHealthLevel; }
    float GetHealthHideLevel() const { return mfHealthHideLevel; }
    uint8_t GetCostume() const { return muCostume; }
    float GetGroundSpeed() const { return mfGroundSpeed; }
    float GetJetpackFuel() const { return mfJetpackFuel; }
    float GetJetpackPutAwayDelay() const { return mfJetpackPutAwayDelay; }
    const CGameClockTimer& GetFaceTargetTimer() const { return mFaceTargetTimer; }
    const CGameClockTimer& GetActionLockoutTimer() const { return mActionLockoutTimer; }
    const CGameClockTimer& GetIdleTimer() const { return mIdleTimer; }
    const CGameClockTimer& GetKnockdownInvulnerableTimer() const { return mKnockdownInvulnerableTimer; }
    const CGameClockTimer& GetKnockdownDebounceTimer() const { return mKnockdownDebounceTimer; }
    const CGameClockTimer& GetUpgradeNotificationTimer() const { return mUpgradeNotificationTimer; }
    CSound* GetLowHealthSound() const { return mpLowHealthSound; }
    CSound* GetPKCarrySound() const { return mpPKCarrySound; }
    CSound* GetPKTargetSound() const { return mpPKTargetSound; }
    CWiiBrainBattle* GetBrainBattle() const { return mpBrainBattle; }
    CGameOidAvatarTargeting* GetTargeting() const { return mpTargeting; }
    CGameOidAvatarTargeting* GetPKTargeting() const { return mpPKTargeting; }
    CZethWeaponSelector* GetWeaponSelector() const { return mpWeaponSelector; }
    CAnimObjectSubHelper* GetSubAnimHelper() const { return mpSubAnimHelper; }
    const CZethJetpackPresentation& GetJetpackPresentation() const { return mJetpackPresentation; }
    int GetPKAbility() const { return miPKAbility; }

    // The jetpack's thrust stops above this height. One value for every alien:
    // the main game mode writes its "Max Zeth Altitude" for each local player.
    static void SetMaxAltitude(float altitude)
    {
        Qorv::CallTrace::Record("CGameOidZeth::SetMaxAltitude", static_cast<int>(altitude));
        sfMaxAltitude = altitude;
    }
    static float GetMaxAltitude() { return sfMaxAltitude; }

    // ---- psychokinesis (CGameOidZethPK.cpp) ----
    bool HasAnyPKTarget() const { return mpPKTarget != nullptr; }
    // The target's type tag is the AI human's.
    bool HasHumanPKTarget() const;
    // The contests' rules applied to the current target; false without one.
    bool CanBodySnatchTarget() const;
    bool CanHypnotiseTarget() const;
    bool CanPKTransmogrifyTarget() const;
    // Health over maximum health; 0 without a target or a maximum.
    float GetPKTargetHealthPerc() const;
    // How the contests read the brain battle's outcome: from the battle
    // itself, or, for tests that do not play it, as set here.
    enum EContestOutcome : int8_t
    {
        kContestPlayed = 0,
        kContestUndecided = 1,
        kContestWon = 2,
        kContestLost = 3,
    };
    void SetContestOutcomeForTest(EContestOutcome outcome) { meContestOutcome = outcome; }
    // Brain health over its maximum for an AI human target, else 0.
    float GetPKTargetBrainHealthPerc() const;
    bool IsPKCarrying() const { return mFlagsB.mbPKCarrying; }
    float GetPKCarryTime() const { return mfPKCarryTime; }
    const CGameClockTimer& GetPKFreezeTimer() const { return mPKFreezeTimer; }
    const CGameClockTimer& GetPKThrowReleaseTimer() const { return mPKThrowReleaseTimer; }
    CGameOidAIHuman* GetBodySnatchTarget() const { return mpSnatchedHuman; }
    CGameOid* GetBodySnatchTargetOid() const override;
    bool IsInBodysnatchMode() const override { return mFlagsB.mbInBodySnatch; }
    CVisual* GetPKEffect() const { return mpPKEffect; }
    // May the alien carry the prop: the carry upgrade unlocked, not the car it
    // rides, not carried or shrunk already, light enough for the upgrade's
    // level, and a human not disintegrating. With warn, a prop that is only
    // too heavy says so when it asks to (sound and HUD hint); nothing else
    // changes.
    bool PropIsPKCarryable(CGameOidProp* prop, bool warn) const;

protected:
    // Their upgrade callbacks show the upgrade notice.
    friend class CWeaponZapper;
    friend class CWeaponDisintegrator;
    friend class CWeaponBallLightning;
    friend class CWeaponDeepProbe;
    friend class CWeaponIonMine;
    friend class CWeaponZombieGun;
    // Maximum health at the shield upgrade's current level (the inventory's,
    // not a reported one).
    static float _maxHealthForShield(const CParamBlockZeth& block);

    // ---- pickups, upgrade notice, teleport (CGameOidZethPickups.cpp) ----
    // Takes the jetpack's sound and the weapon in hand along; the velocity becomes the alien's.
    void _doTeleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity) override;
    // Faces the rotation's yaw and travels that way.
    void _doTeleport(const Qorv::Vector3& pos, const Qorv::Quat& rot, const Qorv::Vector3& velocity) override;
    void _handleEnergyCellPickup(CPickupObject* pickup);
    void _handleDataCorePickup(CPickupObject* pickup);
    // The upgrade effect and sound, at most once per notification interval,
    // and only for the active alien outside pauses, cutscenes and silent upgrades.
    void _doUpgradeNotification();
    void OnWeaponUpgraded() override { _doUpgradeNotification(); }

    // ---- game object ----
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;

    // ---- avatar ----
    void _onActivate() override;
    void _onDeactivate() override;
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                     EInflictorType inflictor) override;
    // Rumble by the damage type, when the block names it.
    void _rumbleForDamage(EDamageType type);

    // The figure (in the selected costume), its weapons, animations, light and shadow.
    void _initVisual();
    // 0, or 1 to 4 for the last selected of unlockables 12 to 15.
    static uint8_t _selectedCostume();
    void _skipUFOEntrySequence();
    void _skipUFOExitSequence();

    // ---- ground motion (CGameOidZethMotion.cpp) ----
    void _motionUpdate(float dt);
    float _getDesiredFacing(bool& ruleApplies);
    bool _resolveCollision(float dt, Qorv::Vector3& candidate);
    bool _groundStateIsAirborne() const;
    // The ground under the point: falling, landing, floating (the point moves).
    void _runGroundState(Qorv::Vector3& pos, float dt);
    void _updateVehicleRiding(float dt);
    void _onCollidedProjectile(CProjectile* projectile);

    // ---- jump and jetpack (CGameOidZethJetpack.cpp) ----
    void _jumpCheck();
    void _jetpackManage(float dt);
    void _manageJump(float dt);
    bool _jetpackInitialize();
    void _jetpackDestroy();
    void _playLandingSound();
    // The presentation follows the avatar's EMP state.
    void _syncJetpackEMP();

    // ---- weapons (CGameOidZethWeapons.cpp) ----
    bool _changeWeapon(EWeaponType type);
    bool _weaponSwitchFrom(CWeapon* weapon, bool force);
    void _weaponSwitchTo(CWeapon* weapon);
    void _addWeaponToShadowMap(CWeapon* weapon);
    void _checkForWeaponChange();
    // The weapon tick, in its steps below.
    void _handleWeaponLogic(float dt);
    // Cancels the trigger and updates the weapon untargeted: a sequence or
    // psychokinesis has the hands.
    void _standDownWeapon(float dt);
    // The script switches take the zapper or the disintegrator out of the hand.
    void _applyScriptWeaponSwitches();
    void _handleWeaponTrigger(CGameOid* target);
    // Hands the EMP's refusal to the player: a click and a rumble, spaced.
    void _emptyClickUnderEMP();
    void _aimWeapon(float dt, CGameOid* target);
    void _updateFiringState();
    // The living non-prop target, else the living one, when the weapon takes it.
    CGameOid* _getWeaponTarget();
    void _getAimVectorFromPointer(Qorv::Vector3& aim, bool autoAim);
    void _initializeTargetingRendering();

    // ---- animation (CGameOidZethAnims.cpp) ----
    void _updateAnims(float dt);
    void _longIdleUpdate(float dt);
    // Removes every overlay of the animated object.
    void _turnOffSubBlendAnims();
    // The parts of _updateAnims, in its order.
    void _updateStateAnim(CAnimObject& anim, float dt);
    void _updateLocomotionAnims(CAnimObject& anim, float dt);
    void _updateAimAnims(CAnimObject& anim);
    void _updateUpperBodyAnims(CAnimObject& anim);

    // ---- psychokinesis (CGameOidZethPK.cpp) ----
    void _managePK(float dt);
    void _setupPKEffect();

    // ---- damage, stun and death (CGameOidZethDamage.cpp) ----
    void _manageStunned(float dt);
    void _onDeath(float dt);
    void _checkForWaterDeath();

    // ---- body snatch (CGameOidZethBodySnatch.cpp) ----
    void _manageBodySnatch(float dt);

    // ---- select modes (CGameOidZethSelectModes.cpp) ----
    // Opens the weapon selector in select mode 1.
    void _beginWeaponSelect();
    // Closes whichever menu is open and leaves weapon selection.
    void _clearZethSelectMode();
    // Select mode 1's frame: the selector stays while the select button is held.
    void _weaponSelectorStep();
    // Select mode 4's frame: the saucer-entry menu's choice, once made.
    void _ufoEntryMenuStep();
    // Locks or frees the player's avatar camera (two-player games only).
    void _lockCameraForSelect(bool lock);

    // ---- rendering (CGameOidZethRender.cpp) ----
    void _shieldInitialize();
    void _handleAlphaFadingNearCamera(Qorv::Camera& camera);
    void _getZethHeadPosition(Qorv::Vector3& out) const;
    static bool _isMultiplayerGame();
    static int _numLocalPlayers();
    void _updateCameras();
    void _setupMinimap() override;
    void _onEMPEffectOn() override;
    void _onEMPEffectOff() override;

    // ---- switching to the saucer and the mech (CGameOidZethVehicles.cpp) ----
    // Prompts, the mech's entry request and the saucer-entry menu; one player only.
    void ManageEntryToOtherAvatarMode();
    void _manageMechEntry();
    void _manageSaucerEntry();
    void _showSaucerPrompts(bool blocked);
    void _startSwitchToGorbo();
    void _startSwitchToUFO();
    // Hands the flight to the motion manager; false (the pointer cleared) when it cannot take it.
    bool _attachFlight(CZethMotionFlightController* flight);
    void _hideUfoEntryMenu();
    void _beginStarmap();
    void _endStarmap();
    void _beginResearch();
    void _endResearch();
    void _summonUFO();
    void _summonGorbo();

    // ---- pieces of the life above ----
    // Tick steps 5 to 15, which the dead skip.
    void _aliveUpdate(float dt);
    void _bodySnatchTransitionUpdate();
    void _updatePKHandEffect();
    void _checkCostumeChange();
    void _skipSequence();
    bool _isUnderWater() const;
    void _updateHealthLevels();
    CSound* _makePersistentSound(CSoundArchetype* archetype);
    void _destroyWeaponNames();
    void _destroyPlayerMarker();
    // The jetpack presentation on or off the figure, and its tick.
    void _enableJetpackPresentation(bool on);
    void _updateJetpackPresentation(float dt);

    // ---- psychokinesis (CGameOidZethPK.cpp) ----
    // A new target from the pointer, entering target mode; on failure the
    // failure sound, rumble and freeze.
    bool _doPKTarget();
    // True when a new target that some ability accepts was taken.
    bool _updatePKTargeting();
    void _handleCurrentPKMode(float dt);
    void _checkForPKPickup();
    void _checkForPKCancel();
    void _pickUpTarget();
    void _getPKCarryPos(Qorv::Vector3& out, bool human, bool large);
    void _checkPKChangeInCarryMode();
    // The carry has lasted past the minimum hold time.
    bool _canDropTarget(CGameOidProp* prop) const;
    void _pkThrow();
    void _getPKSlamThrowPos(Qorv::Vector3& out, bool human, bool large, bool slam) const;
    // One hover step of the carried object; needs a target.
    void _updateHover(float dt);
    void _onPKObjectDestroyed(CGameObject* object);
    bool _canPKTarget(CGameOidProp* prop) const;
    bool _canPKCarryTarget(CGameOidProp* prop) const;
    // Starts the freeze that refuses new targeting and fire arming.
    void _startPKFreeze(float seconds);
    void _sendEventToScript(const EventDefinition& definition); // receivers, then the script's callback
    // The psychokinesis menu (CGameOidZethPKMenu.cpp): opened on every tick
    // of target mode (opening an open menu changes nothing), closed with the
    // weapon selection it runs in.
    void _beginPKMenu();
    void _endPKMenu();
    // Select mode 5's frame: a grab lifts the target; letting go of the PK
    // button, or the menu asking to close, applies the choice.
    void _pkMenuSelectUpdate();
    // The contest rule behind a menu value (3 to 6) for the target; false for other values.
    virtual bool _pkMenuRuleHolds(int value, CGameOidProp* target) const;
    // In psychokinesis mode with the brain battle running (CGameOidZethBrainBattle.cpp).
    bool _isInBrainBattle() const;
    // The four contests (CGameOidZethAbilities.cpp); each step answers whether
    // the brain battle ran this tick.
    bool _handlePKExtract(float dt);
    bool _handlePKTransmogrify(float dt);
    bool _handlePKHypnotize(float dt);
    bool _handlePKBodySnatch(float dt);
    // The brain battle's side on the alien: one step of the battle, and its outcome.
    void HandleBrainBattle(float dt);
    bool _brainBattleWon() const;
    bool _brainBattleLost() const;
    bool _isTransmogrifyComplete() const;
    // The contests' rules, one per ability.
    bool _canHypnotiseTarget(CGameOidProp* prop) const;
    bool _canBodySnatchTarget(CGameOidProp* prop) const;
    bool _canPKTransmogrifyTarget(CGameOidProp* prop) const;
    bool _canPKExtractTarget(CGameOidProp* prop) const;
    // Takes the human's body over once the snatch's transition ends.
    void _bodySnatchTarget(CGameOidAIHuman* human);
    // Applies the psychokinesis menu's choice.
    void _handleWiiPKMenu();

    // ---- the contests' outcomes (CGameOidZethAbilities.cpp) ----
    bool _contestWon() const;
    bool _contestLost() const;
    bool _contestTransmogrifyComplete() const;
    // The human won: it is told, psychokinesis ends and the alien falls.
    void _loseContest(CGameOidAIHuman* human);
    // The transmogrified prop dies and throws its ammunition around.
    void _completeTransmogrify(CGameOidProp& prop);
    // One won tick of the body snatch: the transition starts, runs, and ends in the body.
    void _bodySnatchTransitionStep(CGameOidAIHuman* human, float dt);

    // ---- body snatch (CGameOidZethBodySnatch.cpp) ----
    // "Enter_BodySnatch" or "Leave_BodySnatch" from the alien; the script
    // callback hears of the human with the alien as its context.
    void _sendBodySnatchEvent(const EventDefinition& event, CGameOidAIHuman* human);
    // The worn body's health runs down; at 0 the body dies and the alien leaves it.
    void _bodySnatchDecay(float dt);
    // The alien hops out of the body with its own look, health and weapon.
    void _restoreFromBodySnatch();

    // ---- fields, in declaration order ----
    SFlagsA mFlagsA;
    SFlagsB mFlagsB;
    const CParamBlockZeth* mpParams = nullptr;
    float mfLowHealthLevel = 0.0f;
    float mfHealthHideLevel = 0.0f;
    EWeaponType meCurrentWeapon = kWeaponNone;
    CWeapon* mpCurrentWeapon = nullptr; // the weapon in hand
    CWeaponZapper mZapper;
    CWeaponDisintegrator mDisintegrator;
    CWeaponDeepProbe mDeepProbe;
    CWeaponIonMine mIonMine;
    CWeaponShrinkRay mShrinkRay;
    CWeaponZombieGun mZombieGun;
    CWeaponBallLightning mBallLightning;
    CWeapon* mapWeapons[kNumWeapons] = {};
    using WeaponNameEntries = Qorv::HashTableEntryAllocator<Qorv::HashTableEntry<const char*, EWeaponType>>;
    using WeaponNameTable = Qorv::HashTable<const char*, EWeaponType, 4>;
    WeaponNameEntries* mpWeaponNameEntries = nullptr;
    WeaponNameTable* mpWeaponNames = nullptr;
    CGameClockTimer mFaceTargetTimer;
    CZethMotionFlightController* mpFlightController = nullptr;
    CAnimObjectSubHelper* mpSubAnimHelper = nullptr;
    uint8_t muCostume = 0;
    float mfGroundSpeed = 0.0f;
    float mfStunTimeLeft = 0.0f;
    CGameClockTimer mKnockdownInvulnerableTimer;
    CGameClockTimer mKnockdownDebounceTimer;
    CGameClockTimer mIdleTimer;
    uint32_t muIdleCount = 0;
    CGameOidAIHuman* mpSnatchedHuman = nullptr;
    float mfControlledYaw = 0.0f;
    float mfMotionYaw = 0.0f; // direction of travel, radians
    DampedFloat mAimYaw;
    DampedFloat mAimPitch;
    float mfDistanceAccumulator = 0.0f;
    Qorv::Vector3 mJetpackFlightStart{0.0f, 0.0f, 0.0f};
    float mfRunBlend = 0.0f;
    CGameClockTimer mActionLockoutTimer;
    Qorv::Matrix4 mShieldFrontMatrix = Qorv::Matrix4::IDENTITY;
    Qorv::Matrix4 mShieldBackMatrix = Qorv::Matrix4::IDENTITY;
    Qorv::GfxObject* mpShieldFront = nullptr;
    Qorv::GfxObject* mpShieldBack = nullptr;
    CGameClockTimer mShieldFlashTimer;
    float mfPKEffectPhase = 0.0f;                 // radians, 0 to 2 pi
    Qorv::Color mMarkerColor{255, 255, 255, 255}; // the marker's shader reads it while drawing
    CZethJetpackPresentation mJetpackPresentation;
    float mfJetpackPutAwayDelay = 0.0f;
    float mfJetpackFuel = 0.0f;
    int miPKAbility = kPKAbilityNone;
    float mfPKCarryTime = 0.0f;
    float mfBodySnatchTransitionTime = 0.0f;
    Qorv::Vector3 mBodySnatchTransitionStart{0.0f, 0.0f, 0.0f};
    PKGameObjectListener mPKTargetListener;
    CGameOidAvatarTargeting* mpTargeting = nullptr;
    CGameOidAvatarTargeting* mpPKTargeting = nullptr;
    CGameOidProp* mpPKTarget = nullptr;
    CVisual* mpPKEffect = nullptr;
    CZethWeaponSelector* mpWeaponSelector = nullptr;
    Qorv::Vector3 mAimVector{0.0f, 0.0f, 1.0f};
    CWiiBrainBattle* mpBrainBattle = nullptr;
    CVisual* mpVisual = nullptr; // owned; the alien's own animated figure
    CGameClockTimer mUpgradeNotificationTimer;
    CSound* mpPKTargetSound = nullptr;
    CSound* mpPKCarrySound = nullptr;
    CSound* mpLowHealthSound = nullptr;
    float mfKnockdownYaw = 0.0f;
    // Weapon handling's own: the throw-release window of psychokinesis, the
    // last shot and the EMP click spacing.
    CGameClockTimer mPKThrowReleaseTimer;
    CGameClockTimer mLastShotTimer;
    CGameClockTimer mEMPClickTimer;
    Qorv::Vector3 mLastShotDirection{0.0f, 0.0f, 1.0f};
    float mfRecentlyFiredTime = 0.0f;
    Qorv::GfxObject* mpPKSlamTarget = nullptr;
    Qorv::Matrix4 mPKSlamTargetMatrix = Qorv::Matrix4::IDENTITY;
    // Where the psychokinesis hand effect sits on its bone, normally and snatched.
    Qorv::Matrix4 mPKEffectMatrix = Qorv::Matrix4::IDENTITY;
    Qorv::Matrix4 mPKEffectSnatchedMatrix = Qorv::Matrix4::IDENTITY;
    // The marker over the alien in two-player games (owned visual, its animated cast).
    CVisual* mpPlayerMarkerVisual = nullptr;
    CAnimObject* mpPlayerMarker = nullptr;
    // The edited defaults, for a level without the alien's tuning block.
    std::unique_ptr<CParamBlockZeth> mpOwnedParams;
    // The last argument of the ground-state update; set by the constructor.
    bool mbGroundStateFlag = false;
    // DNA carried, at most "Max DNA (Capacity)".
    uint32_t muDNACount = 0;
    // Set by Die, read while dead.
    EDeathKind meDeathKind = kDeathOnGround;
    EInflictorType mePendingDeathInflictor = kInflictorNone;
    // Psychokinesis: the freeze after a failed targeting or a won contest,
    // where the carried object sits relative to the alien, how far the camera
    // was from it when it was picked up, and the weapon to put back in hand
    // when a body-snatch transition ends.
    CGameClockTimer mPKFreezeTimer;
    Qorv::Vector3 mPKCarryOffset{0.0f, 0.0f, 0.0f};
    float mfPKPickupDistance = 0.0f;
    EWeaponType meWeaponBeforeSnatch = kWeaponNone;
    // Body snatch: since when the body is worn, and the alien's own health meanwhile.
    CGameClockTimer mBodySnatchTimer;
    float mfHealthBeforeSnatch = 0.0f;
    EContestOutcome meContestOutcome = kContestPlayed;
    int miSelectMode = kSelectNone;

    static inline float sfMaxAltitude = kDefaultMaxAltitude;
};
