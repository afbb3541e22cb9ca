#pragma once
// The player's flying saucer. A least body: a local avatar with health that
// keeps the highest altitude the main game mode gives it; its abduction ray
// and weapons come with the vehicles and reach props through their carry calls.
// It stands at "LOC_UFOStartPos", offers the on-foot alien its enter/exit
// zone, can be summoned to a saucer pad and lets its player out again. It
// finds its height above the ground by a ray down each tick. Its five
// weapons come from "UFOParams": one held weapon at a time is extended from
// and retracted into the hull on timed changes and cycled with next and
// previous; holding the abduction button puts it away and hands five buttons
// to the abduction ray.
#include "engine/core/system/CallTrace.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/vehicles/ufo/CWeaponAbductionRay.h"
#include "game/vehicles/ufo/CWeaponElectroCone.h"
#include "game/vehicles/ufo/CWeaponFireBeam.h"
#include "game/vehicles/ufo/CWeaponPhaseSplitter.h"
#include "game/vehicles/ufo/CWeaponUfo.h"
#include "game/vehicles/CEngineSoundOwner.h"

#include <cmath>
#include <memory>

class CGameOidAIHuman;
class CLocatable;
class CParamBlockUfo;
class CParamBlockWeapon;
class CTriggerZone;
class CTriggerZoneSpecialAbduction;
class CWeapon;

class CGameOidUfo : public CGameOidLocalAvatar, public CEngineSoundOwner
{
public:
    CGameOidUfo() : CGameOidLocalAvatar(false)
    {
        SetGameOidType(kTagUfo);
        meActionZone = kZoneSaucerAction;
        mfMaxHealth = 100.0f;
        mfHealth = 100.0f;
        muEMPClickTime = 0u - kEMPClickIntervalMs;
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
    };
    static constexpr float kWeaponExtensionStep = 0.05f; // per tick, whatever dt is
    static constexpr uint32_t kEMPClickIntervalMs = 1000;
    static constexpr float kGroundProbeLength = 500.0f;
    // The flyer body from "Physics Param Block": in the world while a player flies the saucer.
    static constexpr uint32_t kFlyerBodyLayer = 8;
    static constexpr float kFlyerISectSize = 2.0f;   // "Collide Sphere Radius" (edited default)
    static constexpr float kFlyerISectRadius = 0.0f; // "Collide Sphere Y Offset"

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
    // The cloak's hold on the weapons (the cloak itself is not built yet).
    void SetCloaked(bool on) { muUfoFlags = on ? muUfoFlags | kUfoFlagCloaked : muUfoFlags & ~kUfoFlagCloaked; }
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
    // A saucer weapon gained an upgrade level. A least body: recorded.
    void DoUpgradeNotification() { Qorv::CallTrace::Record("CGameOidUfo::_doUpgradeNotification"); }
    void OnWeaponUpgraded() override { DoUpgradeNotification(); }
    // Height of the hatch: the alien's ground while it flies in or out.
    void SetHatchHeight(float height) { mfHatchHeight = height; }
    float GetHatchHeight() const { return mfHatchHeight; }
    // The alien is aboard: the saucer lifts off (skipped: at once).
    void StartTakeoff(bool skipped) { Qorv::CallTrace::Record("CGameOidUfo::StartTakeoff", skipped ? 1 : 0); }
    // Where the alien leaves and boards: the hatch ("Entry Hatch Offset" from
    // the saucer, world axes), and the point beside the saucer where the
    // enter/exit zone sits ("Entry Zone Offset" in the saucer's frame).
    void GetHatchEntryPoint(Qorv::Vector3& out) const;
    void CalcEnterExitTriggerPosition(Qorv::Vector3& out) const;
    // Whether the saucer may be called to the saucer pad nearest pos: the
    // switch allowed, a pad there, the mech not within 4.5 m of it and the
    // parked saucer not already within 1 m of it.
    bool CanBeSummoned(const Qorv::Vector3& pos) const;
    // Calls the parked saucer to the pad nearest pos. A least body: it stands
    // there at once, the pad lit for the usual 3 s. Nothing while active.
    void Summon(const Qorv::Vector3& pos);
    // Stands the saucer at once at the locatable's position, facing its yaw.
    void TeleportToLandingZone(const CLocatable& zone);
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
    void PerFrameUpdate(float) override {}
    // The weapons' drawing: the current weapon, and the abduction ray's beam mesh and reticule.
    void PreRenderUpdate(float dt) override;
    void Render() override;
    void PerCameraPreRender(Qorv::Camera& camera) override;
    // While driven: the leave action (45) lets the player out.
    void PreCollideUpdate(float dt) override;
    bool ShowTargetingReticule() const override { return false; }
    ~CGameOidUfo() override;

protected:
    CWeapon* mapWeaponsUfo[kNumWeapons] = {}; // the initialised weapons among the five below, by type
    // The tuning, the start at "LOC_UFOStartPos" and the enter/exit zone.
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;
    void _onActivate() override;
    void _onDeactivate() override;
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
    // Height above the ground by a ray straight down; -1 when nothing is below.
    void _updateHeightAboveGround();
    void _initWeapons();
    // The death ray's kind follows its block: the fire beam for a death-ray block.
    void _makeDeathRay(const CParamBlockWeapon* block);
    void _updateWeaponsParked(float dt);
    // Lets the player out: the alien drops from the hatch to the enter/exit
    // point; the player is on foot at the hatch.
    void _doExitFromUfo();
    void _takeDamage(float amount, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override
    {
        mfHealth = mfHealth > amount ? mfHealth - amount : 0.0f;
    }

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
};
