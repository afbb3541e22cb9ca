// The mech's life: construction, the initialisation from "GorboParams" and
// "GorboArch", enabling and activation, the driven and parked ticks, pickups,
// upgrades, carrying, its listeners and the hatch and summoning it keeps.
#include "game/vehicles/CGameOidGorbo.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/system/CallTrace.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/event/CGameEvent.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/media/CCutscene.h"
#include "framework/object/CGroup.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/pickups/CPickupObject.h"
#include "game/hud/CQEXHud.h"
#include "game/props/CGameOidGQAntenna.h"
#include "game/props/CGameOidProp.h"
#include "game/state/CGameModeMain.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/state/CVibration.h"
#include "game/state/ProtoControls.h"
#include "game/vehicles/CGameOidGorboTargeting.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "game/vehicles/mech/CParamBlockWeaponHeatBeamEyes.h"
#include "game/vehicles/CGorboEyeGlowMesh.h"
#include "game/vehicles/mech/CWeaponHeatBeamEyes.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/world/CLandingPad.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidGorbo)

CGameOidGorbo* gActiveGorboController = nullptr;

// The destructor drops the receivers of these six events by name, so an event added here belongs
// in its list as well.
EventDefinition CGameOidGorbo::sKnockedDownEvent("KnockedDown", CGameOidGorbo::s_ClassInfo);
EventDefinition CGameOidGorbo::sThrowEvent("Throw", CGameOidGorbo::s_ClassInfo);
EventDefinition CGameOidGorbo::sClubEvent("Club", CGameOidGorbo::s_ClassInfo);
EventDefinition CGameOidGorbo::sDroppedEvent("Drop", CGameOidGorbo::s_ClassInfo);
EventDefinition CGameOidGorbo::sBatteryLowWarningEvent("BatteryLowWarning", CGameOidGorbo::s_ClassInfo);
EventDefinition CGameOidGorbo::sPickedUpObjectEvent("PickedUpObject", CGameOidGorbo::s_ClassInfo);

namespace {

// Any non-zero result of the initialisation is a failure; success is 0.
constexpr uint32_t kGorboInitFailed = 1;
constexpr uint32_t kGorboFilterInfo = 8;
// Inventory items the mech counts: pickups it ate, whole seconds driven.
constexpr unsigned int kGorboItemPickups = 33;
constexpr unsigned int kGorboItemSecondsDriven = 40;
constexpr float kGorboParkedIdleBlend = 0.5f;
constexpr unsigned int kFootprintRecords = 8;
const CInventoryManager::EUpgradeable kGorboUpgradeables[] = {CInventoryManager::kUpgradeableSpew,
                                                              CInventoryManager::kUpgradeableWindbreak,
                                                              CInventoryManager::kUpgradeableGorboBattery};

// Animations that play once. The belches are among them like every attack
// that ends by its timer: a looping belch would come round to its
// notification again while the idle blends in, and belch a second time.
const char* const kGorboOneShotAnims[] = {"death",
                                          "grab_partial",
                                          "missedgrab_partial",
                                          "grabthrow_partial",
                                          "grabclub_partial",
                                          "eat_partial",
                                          "hitreaction_partial",
                                          "hitreactioncarry_partial",
                                          "jump",
                                          "windbreaker",
                                          "belch",
                                          "belch_upgraded",
                                          "headbuttknockback",
                                          "headbuttsuccess",
                                          "deactivated_idle",
                                          "idleambient1",
                                          "idleambient2",
                                          "extendhatch_partial",
                                          "retracthatch_partial",
                                          "summon_land",
                                          "emp_hit_reaction",
                                          "knockdown_front",
                                          "knockdown_front_getup",
                                          "knockdown_rear",
                                          "knockdown_rear_getup"};

// The placed locatable of that name in the current level, or null.
CPlacedLocatable* gorboNamedPlacement(const char* name)
{
    // Gives null when there is no registry, no object of that name, or an object that is not a
    // placed locatable, so one check by the caller covers all three.
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    CNamedObject* named = registry ? registry->GetObjectByName(name) : nullptr;
    return named ? static_cast<CPlacedLocatable*>(named->GetAs(&CPlacedLocatable::s_ClassInfo)) : nullptr;
}

uint32_t gorboNow()
{
    return CGameTimer::suGameTimerLowerOrderMilliseconds;
}

uint32_t gorboMilliseconds(float seconds)
{
    // Zero and negative times become 0, because converting a negative float to an unsigned integer
    // is undefined. 1.25 seconds gives 1250; a fraction of a millisecond is cut off.
    return seconds > 0.0f ? static_cast<uint32_t>(seconds * 1000.0f) : 0u;
}

CInventoryManager* gorboInventory()
{
    return CInventoryManager::IsInited() ? CInventoryManager::Instance() : nullptr;
}

unsigned short gorboBatteryLevel()
{
    CInventoryManager* inventory = gorboInventory();
    const unsigned short level =
        inventory ? inventory->GetUpgradeLevel(CInventoryManager::kUpgradeableGorboBattery, 0) : 0;
    // The level indexes the per-level battery tables, so it is held to 0..2. Without an inventory
    // the mech counts as level 0.
    return std::min<unsigned short>(level, 2);
}

// A sound of the reference, once, following the mech.
void gorboSoundAt(void* reference, CGameOidGorbo* mech)
{
    if (auto* sound = ObjectReferenceAs<CSoundArchetype>(reference))
        SoundManager::PlayFireAndForget(sound, static_cast<CLocatable*>(mech), 1.0f);
}

} // namespace

// ---- timers ----

void CGameOidGorbo::STimer::Start(uint32_t durationMs)
{
    // Only the start and the length are stored; nothing counts down, so a timer needs no update
    // and runs on whether or not the mech ticks.
    muStart = gorboNow();
    muDuration = durationMs;
}

bool CGameOidGorbo::STimer::HasRunOut() const
{
    // The unsigned difference stays right when the clock wraps: a start at 0xFFFFFF00 read at
    // 0x00000100 gives 512 ms elapsed. A duration of 0 has run out at once.
    return gorboNow() - muStart >= muDuration;
}

void CGameOidGorbo::STimer::Expire()
{
    // Moves the start half the clock's range away, so the elapsed time reads as 2147483648 ms and
    // passes any duration up to that. The duration itself is left alone.
    muStart = gorboNow() + 0x80000000u;
}

// ---- construction and destruction ----

CGameOidGorbo::CGameOidGorbo() : CGameOidLocalAvatar(false)
{
    SetGameOidType(kTagGorbo);
    _addKind(kKindMech);
    meActionZone = kZoneMechAction;
    mbKeepUpdating = true; // the parked tick runs too
    // A zero duration counts as run out, so nothing has to wait for a timer before its first real
    // start.
    for (STimer* timer :
         {&mPushBackTimer, &mClubEatTimer, &mHatchTimer, &mHopLandingTimer, &mUpgradeNoticeTimer, &mAttackAnimTimer})
        timer->Start(0);
    for (SParkedCollision& parked : maParked)
        parked.mSphere.mfRadius = kParkedStartRadius;
}

CGameOidGorbo::~CGameOidGorbo()
{
    // The callbacks hold a raw pointer to this mech and are registered only on the way to
    // mbInitialised, so they are taken back under the same condition. The inventory may already be
    // gone by now.
    if (CInventoryManager* inventory = gorboInventory(); inventory && mbInitialised)
        for (CInventoryManager::EUpgradeable upgradeable : kGorboUpgradeables)
            inventory->UnregisterUpgradeCallback(upgradeable);
    // What hangs on the model (the antenna, the EMP arcs, the beam) reads its
    // bones to the last: it goes first.
    _destroyFittings();
    _destroyEyeGlow();
    _releaseVehicleParts();
    mpHeatBeam.reset();
    if (mpVisual)
        CVisual::DestroyObject(mpVisual);
    // mpAnimOb is the same object as mpVisual seen through GetAs, so it is cleared with it and
    // never destroyed on its own.
    mpVisual = nullptr;
    mpAnimOb = nullptr;
    if (gActiveGorboController == this)
        gActiveGorboController = nullptr;
    _destroyZones();
    _destroyActionZone();
    // Nothing may keep a tint that reads this mech's colour.
    _clearCarryTarget();
    // A pickup still waiting has this mech as its listener and would otherwise call back into a
    // destroyed object.
    if (mpPendingPickup)
        mpPendingPickup->RemoveListener(this);
    mpTargeting.reset();
    _changeHighlightedTarget(nullptr);
    for (const EventDefinition* event : {&sKnockedDownEvent, &sThrowEvent, &sClubEvent, &sDroppedEvent,
                                         &sBatteryLowWarningEvent, &sPickedUpObjectEvent})
        Qorv::UnregisterAllReceiversForEvent(MakeEventID(*event));
    _parkedCollisionDeactivate();
}

// Sends a class event from the mech and calls the script function it names, with the mech.
void CGameOidGorbo::_sendClassEvent(const EventDefinition& definition)
{
    const uint64_t id = MakeEventID(definition);
    CGameEvent event(static_cast<CGameObject*>(this), id);
    const char* callback = nullptr;
    // The send also fills in the name of a script function, if there is one. Receivers are
    // therefore served before the script call, and without a name the event ends here.
    Qorv::SendEvent(id, event, &callback);
    if (!callback)
        return;
    const CScriptCallSeam::SArg args[] = {CScriptCallSeam::SArg::Object(static_cast<CGameObject*>(this))};
    CScriptCallSeam::Call(callback, args, 1);
}

void* CGameOidGorbo::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    if (void* avatar = CGameOidLocalAvatar::GetAs(classInfo))
        return avatar;
    // A class the mech itself is not may still be answered by its model, so the pointer returned
    // can belong to the animated object. Before the model exists and after it is destroyed the
    // same question gives null.
    return mpAnimOb ? mpAnimOb->GetAs(classInfo) : nullptr;
}

// ---- initialisation ----

uint32_t CGameOidGorbo::_onInit()
{
    // The tuning block may be absent. The pose is taken from the level first, as the entry zone's
    // place is worked out from position and yaw, and only then does a missing block end the
    // initialisation.
    CNamedObject* block = CGameModeMain::GetGorboParamBlock();
    mpParams = block ? static_cast<CParamBlockGorbo*>(block->GetAs(&CParamBlockGorbo::s_ClassInfo)) : nullptr;
    if (CPlacedLocatable* start = gorboNamedPlacement("LOC_GorboStartPos"))
    {
        start->GetProvidedPos(mPosition);
        Qorv::Quat rot;
        start->GetProvidedRot(rot);
        // Body, heading and torso start out facing the same way.
        mfYaw = mfHeadingYaw = mfTorsoYaw = Qorv::muGetYawFromQuat(rot);
    }
    mStartPosition = mPosition;
    mfStartYaw = mfYaw;
    // The alien still meets a mech without its data at its hatch and zone.
    Qorv::Vector3 at;
    CalcEnterExitTriggerPosition(at);
    _makeActionZone(at, mpParams ? mpParams->mfEntryZoneRadius : 0.0f);
    // A level that places no mech (the start-up level, the maps, the versus
    // level) is no fault: the mech made with its players stands there inert.
    if (!mpParams)
    {
        Qorv::Log::Debug("Gorbo", "no tuning block \"GorboParams\": the mech stands without a body");
        return kGorboInitFailed;
    }
    return _initSteps();
}

// Runs the initialisation that needs the tuning block. The model is made early because the later
// steps hang on it; if that fails, mbInitialised stays false, so the tick does no more than manage
// the EMP effect.
uint32_t CGameOidGorbo::_initSteps()
{
    const CParamBlockGorbo& pb = *mpParams;
    mfMaxHealth = mfHealth = pb.mfMaxHealth;
    SetRegenParameters(pb.mfRegenerationDelay, pb.mfRegenerationRate);
    _initLowBatterySound();
    CNamedObject* named = CGameModeMain::GetGorboAnimObjectArchetype();
    auto* archetype = named ? static_cast<CVisualArchetype*>(named->GetAs(&CVisualArchetype::s_ClassInfo)) : nullptr;
    CVisual* visual = archetype ? archetype->MakeVisual() : nullptr;
    auto* figure = visual ? static_cast<CAnimObject*>(visual->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
    // A visual that is not an animated object is of no use here. It has not been stored in
    // mpVisual yet, so the destructor would not find it and it must be destroyed on the spot.
    if (!figure)
    {
        if (visual)
            CVisual::DestroyObject(visual);
        Qorv::Log::Warning("Gorbo", "no animated archetype \"GorboArch\": the mech stands without a body");
        return kGorboInitFailed;
    }
    mpVisual = visual;
    mpAnimOb = figure;
    mpTargeting.reset(new CGameOidGorboTargeting(this));
    mpTargeting->mfCarryDamageThreshold = 50.0f;
    SetHighlightedTarget(nullptr);
    SetTrackedLocatable(nullptr);
    _initZapColor();
    // Resets all the flags, so it has to come before mbCarryInputArmed is set further down.
    mFlags = SFlags();
    // The first mech to get this far becomes the active controller; a later one leaves it in
    // place. The destructor clears the pointer only if it is its own.
    if (!gActiveGorboController)
        gActiveGorboController = this;
    InitWalkerPhysics(pb.GetPhysicsParams(), kGorboFilterInfo, pb.mfCollideRadius, pb.mfTorsoHeight);
    // The mech starts with a full battery, whose size depends on the upgrade level already owned.
    mfMaxCharge = mfCharge = pb.mafMaxBatteryLife[gorboBatteryLevel()];
    _initAntenna();
    _initShadow();
    mFootprintLimiter.Init(kFootprintRecords, pb.mfLimiterMinFootprintDist);
    _initAnims();
    _initZones();
    _initHeatBeam();
    // One buffer serves both belch variants, so it takes the larger count: 3 and 5 decals give 5
    // slots. The 0 in the list keeps a negative count from turning into a huge size.
    maBelchDecalTargets.assign(static_cast<size_t>(std::max({0, pb.maBelchDecals[0].miDecalsPerAttack,
                                                             pb.maBelchDecals[1].miDecalsPerAttack})),
                               Qorv::Vector3());
    mFlags.mbCarryInputArmed = true;
    _initCarriedProp();
    _initEyeGlow();
    mUpgradeNoticeTimer.Start(gorboMilliseconds(pb.mfMinNotificationInterval));
    mfVisibilityRangeMultiplier = pb.mfVisibilityRangeMultiplier;
    // Each registration passes this mech as the data pointer that HandleUpgradeCallback casts
    // back. There is no early return from here to mbInitialised, which the destructor relies on
    // when it unregisters.
    if (CInventoryManager* inventory = gorboInventory())
        for (CInventoryManager::EUpgradeable upgradeable : kGorboUpgradeables)
            inventory->RegisterUpgradeCallback(upgradeable, HandleUpgradeCallback, this);
    ProtoControls::SetGorboParameters(pb.mfTurnControlDeadZoneSize, pb.mfTurnControlSensitivity);
    if (auto* effect = ObjectReferenceAs<CEffectArchetype>(pb.mpOutOfBoundEffectArchetype))
        _setupOutOfBoundEffect(effect, pb.mfOutOfBoundDisplayFrequency);
    _initEMPEffect();
    _initVehicleParts();
    // Set last, because both the tick and the destructor take it to mean that every step above has
    // been done.
    mbInitialised = true;
    return 0;
}

void CGameOidGorbo::_initAnims()
{
    Qorv::Quat rot;
    Qorv::muBuildQuatFromYaw(rot, mfHeadingYaw);
    // The model is placed before its first animation is requested, so it does not start at some
    // other spot.
    mpAnimOb->SetControlPosRot(mPosition, rot);
    for (const char* name : kGorboOneShotAnims)
        mpAnimOb->SetAnimLooping(name, 0);
    mfIdleAmbientDelay = _calcIdleAmbientAnimDelay();
    // The hatch meshes start out hidden; the active tick hides them again once the hatch has
    // retracted.
    mpAnimOb->HideMeshesAttachedToBone(mpParams->miBoneIdxHatch);
    mpAnimOb->mpListener = this;
    mpAnimOb->RequestAnim("initial_idle", 0.0f);
}

void CGameOidGorbo::_initHeatBeam()
{
    // Any earlier beam is let go first, so on every early return below mpHeatBeam is null. Without
    // a block the mech simply has no beam, which is not logged as an error.
    mpHeatBeam.reset();
    CParamBlockWeaponHeatBeamEyes* block = mpParams ? mpParams->GetHeatBeamParams() : nullptr;
    if (!block)
        return;
    mpHeatBeam.reset(new CWeaponHeatBeamEyes());
    if (!mpHeatBeam->Initialize(this, block, false))
    {
        Qorv::Log::Error("Gorbo", "the heat beam did not take its block");
        mpHeatBeam.reset();
        return;
    }
    mpHeatBeam->SetAttackingAvatar(CPlayer::kAvatarModeGorbo);
    // The block gives the rotation in degrees and the attachment takes radians: 90 becomes about
    // 1.571.
    const Qorv::Vector3 rotation = mpParams->mHBAttachRotation * Qorv::kRadiansPerDegree;
    if (mpAnimOb)
        mpHeatBeam->AttachToBone(mpAnimOb, mpParams->miBoneIdxHead, mpParams->mHBAttachmentOffset, rotation);
    mpHeatBeam->SwitchTo(false);
    Qorv::Log::Debug("Gorbo", "heat beam made from \"Heat Beam Params\"");
}

float CGameOidGorbo::_fullBattery() const
{
    return mpParams ? mpParams->mafMaxBatteryLife[gorboBatteryLevel()] : 0.0f;
}

// ---- enabling and activation ----

void CGameOidGorbo::_onEnable()
{
    CGameOidLocalAvatar::_onEnable();
    if (mpEntryZone)
        mpEntryZone->Enable();
    if (mpEyeGlow)
        mpEyeGlow->Enable();
    if (mpAntenna)
        mpAntenna->Enable();
    if (mpCarriedProp)
        mpCarriedProp->Enable();
    // A driven mech collides through its physics body; only a parked one needs the parked spheres.
    if (!IsActive())
        _parkedCollisionActivate();
}

void CGameOidGorbo::_onDisable()
{
    CGameOidLocalAvatar::_onDisable();
    if (mpEyeGlow)
    {
        mpEyeGlow->TurnOff();
        mpEyeGlow->Disable();
    }
    if (mpAntenna)
        mpAntenna->Disable();
    // A human in the hand is let go; any other prop stays held, disabled with the mech.
    if (mpCarriedProp && mpCarriedProp->GetGameOidType() == kTagAIHuman)
        _dropCarriedProp();
    else if (mpCarriedProp)
        mpCarriedProp->Disable();
    if (mpEntryZone)
        mpEntryZone->Disable();
    // Both the parked and the driven collision are removed, along with the raycast phantom, so it
    // does not matter which state the mech was disabled in.
    _parkedCollisionDeactivate();
    DisablePhysicsBody();
    RemoveRaycastPhantom();
}

void CGameOidGorbo::_onActivate()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_onActivate");
    if (mpAnimOb)
        mpAnimOb->SetPreComposeCallback(PreComposeCB, this);
    mFootprintLimiter.Clear();
    // A hatch still open at entry is retracted while the mech already drives. mbHatchOpen stays
    // true until the timer ends, and that is how the tick tells this transition from an exit.
    if (mFlags.mbHatchOpen)
    {
        mFlags.mbHatchTransition = true;
        mHatchTimer.Start(mpAnimOb ? gorboMilliseconds(mpAnimOb->GetAnimDuration("retracthatch_partial")) : 0);
    }
    // Swaps the parked spheres for the driven body; _onDeactivate makes the opposite swap.
    _parkedCollisionDeactivate();
    EnablePhysicsBody();
    for (CTriggerZone* zone : mapZones)
        if (zone)
            zone->Enable();
    _onVehicleActivate();
    _clearMeleeState();
    mFlags.mbIdleAnimPlaying = false;
    // With a duration of 0 the idle timer reads as run out whatever its start was.
    mIdleAmbientTimer.muDuration = 0;
    // _onDeactivate measures the length of the drive from here.
    muEntryTime = gorboNow();
    if (mpEyeGlow)
        mpEyeGlow->TurnOn();
    mFlags.mbExitStarted = false;
    if (mpParams)
    {
        gorboSoundAt(mpParams->mpEntrySoundRef, this);
        gorboSoundAt(mpParams->mpEnterVoiceLineRef, this);
    }
    if (CLocalPlayer* player = GetLocalPlayer())
    {
        player->SwitchCam(CLocalPlayer::kCameraGorboWalk, -1.0f, true);
        ProtoControls::RecoverPointer(player->GetLocalPlayerIndex());
    }
    // Whichever the mech switches to first looks along it from behind.
    for (int type : {CLocalPlayer::kCameraGorboWalk, CLocalPlayer::kCameraGorboRun, CLocalPlayer::kCameraGorboHeatBeam,
                     CLocalPlayer::kCameraGorboSpew, CLocalPlayer::kCameraGorboWB})
        _snapCamera(type);
}

void CGameOidGorbo::_onDeactivate()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_onDeactivate");
    mFlags.mbKnockDownRequested = false;
    if (mpAnimOb)
        mpAnimOb->SetPreComposeCallback(nullptr, nullptr);
    // While an EMP is active the pose is left alone, so the idle does not cut off the reaction to
    // it. Otherwise the choice depends on whether the battery ran flat.
    if (mpAnimOb && !IsEMPActive())
        mpAnimOb->RequestAnim(mFlags.mbDischarged ? "deactivated_idle" : "initial_idle", kGorboParkedIdleBlend);
    _onVehicleDeactivate();
    if (mpHeatBeam)
        mpHeatBeam->SwitchFrom(true);
    for (CTriggerZone* zone : mapZones)
        if (zone)
            zone->Disable();
    // A mech that is being disabled must not get its parked spheres back, hence the check.
    if (IsEnabled())
        _parkedCollisionActivate();
    DisablePhysicsBody();
    // The drive is handed over in whole seconds: 95400 ms gives 95. The unsigned difference also
    // holds across a wrap of the clock.
    if (CInventoryManager* inventory = gorboInventory())
        inventory->SetItemCountIfGreater(
            CInventoryManager::InventoryItemSpec(
                static_cast<CInventoryManager::EInventoryItemGeneral>(kGorboItemSecondsDriven)),
            (gorboNow() - muEntryTime) / 1000u);
    if (mpEyeGlow)
        mpEyeGlow->TurnOff();
    _changeHighlightedTarget(nullptr);
}

// ---- the tick ----

void CGameOidGorbo::PreCollideUpdate(float dt)
{
    // Comes before the check, so the EMP effect is managed even for a mech whose initialisation
    // failed.
    ManageEMPEffect(dt);
    if (!mbInitialised)
        return;
    if (IsActive())
        _preCollideUpdateActive(dt);
    else
        _preCollideUpdateInactive(dt);
}

void CGameOidGorbo::_preCollideUpdateActive(float dt)
{
    JumpCheck();
    CRigidBodyOwner* hit = nullptr;
    // A dead mech skips healing, melee, motion and battery, but the rest of the tick still poses
    // it, moves its zones and runs its cameras.
    if (!IsAvatarDead())
    {
        UpdateHealthRegen(dt);
        HandleMeleeLogic(dt);
        // The lead changes with the body's kind: a dynamic body moves the mech, otherwise the mech
        // works out its own motion and then takes the body along.
        if (IsPhysicsBodyDynamic())
            UpdateFromPhysicsBody();
        else
        {
            MotionUpdate(dt, &hit);
            UpdatePhysicsBody(dt);
        }
        _updateGrabThrowTargeting(dt);
        // An exit that has begun ends the tick here, before the model, cameras and zones are
        // touched. When ManageExitToZeth returns true, the charge is not updated in that tick
        // either.
        if (ManageExitToZeth() || _updateChargeState(dt))
            return;
        if (_manageEMPExit())
            return;
    }
    if (_checkForWaterDeath())
    {
        _startExitFromGorbo();
        _vibrationPlay(ObjectReferenceAs<CVibration>(mpParams ? mpParams->mpWaterDeathVib : nullptr));
    }
    _unlockCamera(CLocalPlayer::kCameraGorboWalk);
    _unlockCamera(CLocalPlayer::kCameraGorboRun);
    if (mpAnimOb)
    {
        // The driven model faces along the heading yaw, while the parked tick uses mfYaw. The pose
        // is set before UpdateAnims so that the animation works from this tick's place.
        Qorv::Quat rot;
        Qorv::muBuildQuatFromYaw(rot, mfHeadingYaw);
        mpAnimOb->SetControlPosRot(mPosition, rot);
    }
    UpdateAnims(dt, hit);
    mFootprintLimiter.Update(dt);
    // Follows the pose and the animation update, because the prop's place is read from the hand
    // bone.
    _updateCarriedProp(true);
    // Takes the pickup that OfferPickup put aside while the mech was still busy clubbing or
    // eating.
    if (mpPendingPickup && mClubEatTimer.HasRunOut())
        _acceptPickup(mpPendingPickup, true, true);
    _updateCameras();
    _moveZones();
    _handleAlphaFadingNearCamera();
    // One flag and one timer serve both directions. With mbHatchOpen set, the hatch was closing
    // after an entry and is now hidden; with it clear, the driver was leaving and the exit is
    // completed.
    if (mFlags.mbHatchTransition && mHatchTimer.HasRunOut())
    {
        mFlags.mbHatchTransition = false;
        mFlags.mbHatchAnimStarted = false;
        if (mFlags.mbHatchOpen)
        {
            mFlags.mbHatchOpen = false;
            if (mpAnimOb && mpParams)
                mpAnimOb->HideMeshesAttachedToBone(mpParams->miBoneIdxHatch);
        }
        else
            _finishExitTransition();
    }
}

void CGameOidGorbo::_preCollideUpdateInactive(float dt)
{
    // Read once, so that a summoning which ends inside _doSummoning still counts as running for
    // the rest of this tick. Grounding, parked collision and the entry zone resume with the next
    // one.
    const bool summoning = miSummonState != 0;
    if (summoning)
        _doSummoning(dt);
    else
        _updateParkedIdle();
    if (mpEntryZone && !summoning)
    {
        Qorv::Vector3 at;
        CalcEnterExitTriggerPosition(at);
        mpEntryZone->SetControlPos(at);
    }
    // Catches a parked mech whose spheres are off, for instance after a summoning, and puts them
    // back.
    if (!mbParkedActive && IsEnabled() && !summoning)
        _parkedCollisionActivate();
    if (!IsRaycastPhantomAdded() && !summoning)
        AddRaycastPhantom();
    // Copied after _doSummoning, so a place it has set is kept. The grounding works on the copy,
    // which is then written back.
    Qorv::Vector3 pos = mPosition;
    if (!summoning)
        _groundState(pos, dt, GetISectCollisionGroup());
    mPosition = pos;
    // Nobody drives a parked mech, so its death in water is credited to no one and needs no exit.
    if (!summoning && _checkForWaterDeath())
        Die(kInflictorNone);
    if (mpAnimOb)
    {
        Qorv::Quat rot;
        Qorv::muBuildQuatFromYaw(rot, mfYaw);
        mpAnimOb->SetControlPosRot(mPosition, rot);
    }
    _updateCarriedProp(false);
    _parkedCollisionUpdate(dt);
}

// The carried prop follows the right hand; a dead one is let go.
void CGameOidGorbo::_updateCarriedProp(bool clearMelee)
{
    if (!mpCarriedProp)
        return;
    // In the driven tick the prop follows the hand only from the moment the grab connects, through
    // carrying, throwing or clubbing. Before that it keeps its own place. The parked tick passes
    // false and always moves it.
    if (clearMelee && !(mFlags.mbGrabConnected || mFlags.mbCarrying || mFlags.mbThrowing || mFlags.mbClubSwing))
        return;
    if (mpCarriedProp->GetHealth() <= 0.0f)
    {
        _dropCarriedProp();
        if (clearMelee)
            _clearMeleeState();
        mFlags.mbCarrying = false;
        return;
    }
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    _calcCarryObjectPosAndRot(pos, rot);
    mpCarriedProp->SetControlPosRot(pos, rot);
}

int CGameOidGorbo::GetPhysicalState() const
{
    // Health is tested first, so a mech that dies while knocked down reports 2 and not 3.
    if (mfHealth <= 0.0f)
        return 2;
    return mFlags.mbKnockedDown ? 3 : 0;
}

void CGameOidGorbo::GetTargetPoint(Qorv::Vector3& out, ETargetPointType) const
{
    // Aims at torso height; without the tuning block it falls back to the mech's own position.
    out = mPosition + Qorv::Vector3(0.0f, mpParams ? mpParams->mfTorsoHeight : 0.0f, 0.0f);
}

void CGameOidGorbo::GetCameraLookAtAndYaw(Qorv::Vector3& lookAt, float& yaw)
{
    lookAt = mPosition + Qorv::Vector3(0.0f, 1.0f, 0.0f);
    yaw = mfYaw;
    const CGameOid* target = mpTargeting ? mpTargeting->GetTarget(0) : nullptr;
    // The camera turns to the target only while the mech is facing it; otherwise it keeps the
    // mech's yaw.
    if (!mFlags.mbFacingTarget || !target)
        return;
    Qorv::Vector3 at;
    target->GetProvidedPos(at);
    const Qorv::Vector3 d(at.x - mPosition.x, 0.0f, at.z - mPosition.z);
    // Yaw 0 looks along +z, hence x before z: a target straight along +x gives about 1.571. One
    // exactly above or below has no direction on the ground and leaves the yaw as it was.
    if (d.x != 0.0f || d.z != 0.0f)
        yaw = std::atan2(d.x, d.z);
}

// ---- teleports ----

void CGameOidGorbo::_doTeleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity)
{
    CGameOidLocalAvatar::_doTeleport(pos, velocity);
    // The parked spheres are brought to the new place at once, with no time passed, and do not
    // wait for the next tick.
    _parkedCollisionUpdate(0.0f);
}

void CGameOidGorbo::_doTeleport(const Qorv::Vector3& pos, const Qorv::Quat& rot, const Qorv::Vector3& velocity)
{
    CGameOidLocalAvatar::_doTeleport(pos, rot, velocity);
    // This teleport also sets a rotation, and the driven model is posed by the heading, so the
    // heading must follow.
    mfHeadingYaw = mfYaw;
    _parkedCollisionUpdate(0.0f);
}

// ---- pickups and upgrades ----

bool CGameOidGorbo::CanAcceptPickup(CPickupObject* pickup)
{
    // An accepted pickup is disabled as it is taken.
    return pickup && pickup->IsEnabled();
}

void CGameOidGorbo::OfferPickup(CPickupObject* pickup)
{
    if (!CanAcceptPickup(pickup))
        return;
    // There is room for one waiting pickup only. A different one arriving makes the mech take the
    // waiting one now, even if the timer is still running, so that it is not lost.
    if (mpPendingPickup && mpPendingPickup != pickup)
        _acceptPickup(mpPendingPickup, true, true);
    if (mClubEatTimer.HasRunOut())
    {
        // The pickup being offered may be the very one that waits. Its listener entry goes before
        // it is taken.
        if (mpPendingPickup == pickup)
        {
            mpPendingPickup->RemoveListener(this);
            mpPendingPickup = nullptr;
        }
        _acceptPickup(pickup, false, false);
        return;
    }
    if (mpPendingPickup == pickup)
        return;
    mpPendingPickup = pickup;
    // As a listener the mech hears if the pickup is destroyed while it waits, and
    // OnGameObjectDestroyed then clears the pointer.
    pickup->AddListener(this);
}

void CGameOidGorbo::_acceptPickup(CPickupObject* pickup, bool noTiming, bool countItem)
{
    if (pickup == mpPendingPickup)
    {
        pickup->RemoveListener(this);
        mpPendingPickup = nullptr;
    }
    // Has to be read before AcceptPickup, which disables the pickup. One that was already disabled
    // is passed on but brings neither count nor charge.
    const bool consumed = !pickup->IsEnabled();
    pickup->AcceptPickup(GetPlayerId());
    if (consumed)
        return;
    CInventoryManager* inventory = gorboInventory();
    // A negative pickup value counts as 0; cast directly, -3 would add 4294967293.
    if (countItem && inventory)
        inventory->AddToItemCount(CInventoryManager::InventoryItemSpec(
                                      static_cast<CInventoryManager::EInventoryItemGeneral>(kGorboItemPickups)),
                                  static_cast<unsigned int>(std::max(pickup->GetPickupValue(), 0)));
    if (mpParams)
        AddCharge(mpParams->mafEatChargeAdd[gorboBatteryLevel()], noTiming);
}

void CGameOidGorbo::HandleUpgradeCallback(CInventoryManager::EUpgradeable upgradeable, unsigned short level, void* data)
{
    auto* mech = static_cast<CGameOidGorbo*>(data);
    if (!mech)
        return;
    // A battery upgrade also refills the battery: both maximum and charge jump to the value of the
    // new level. The level comes from the callback and is capped at 2, as in gorboBatteryLevel.
    if (upgradeable == CInventoryManager::kUpgradeableGorboBattery && mech->mpParams)
        mech->mfMaxCharge = mech->mfCharge = mech->mpParams->mafMaxBatteryLife[std::min<unsigned short>(level, 2)];
    mech->_doUpgradeNotification();
}

void CGameOidGorbo::_doUpgradeNotification()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_doUpgradeNotification");
    // The notice is dropped, not put off, when the mech is not driven, a cutscene runs, the game
    // is paused or the last notice is too recent. Several upgrades within the interval therefore
    // show a single one.
    if (!IsActive() || !mpParams || !mUpgradeNoticeTimer.HasRunOut() || CCutscene::GetActiveCutscene() ||
        !CInventoryManager::Instance()->GetNotifyOnUpgrade() ||
        (GameState::GetPauseFlags() & (GameState::kPauseFlagPaused | GameState::kPauseFlagSimPaused)) != 0)
        return;
    if (auto* effect = ObjectReferenceAs<CEffectArchetype>(mpParams->mpUpgradeNotificationEffectArchetype))
        if (CVisual* visual = effect->MakeVisual())
        {
            visual->SetControlPos(mPosition);
            visual->DoFireAndForget();
        }
    if (auto* sound = ObjectReferenceAs<CSoundArchetype>(mpParams->mpUpgradeNotificationSoundRef))
        SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
    Qorv::Log::Info("Gorbo", "upgrade notice");
    mUpgradeNoticeTimer.Start(gorboMilliseconds(mpParams->mfMinNotificationInterval));
}

// ---- carrying ----

void CGameOidGorbo::SetCarriedProp(CGameOidProp* prop)
{
    // The old prop loses its listener first, so giving the same prop again still leaves one entry.
    // Null only lets go: the listener and the carrying flag are cleared, and the carry transform
    // keeps its old value.
    if (mpCarriedProp)
        mpCarriedProp->RemoveListener(this);
    mpCarriedProp = prop;
    mFlags.mbCarrying = prop != nullptr;
    if (!prop)
        return;
    prop->CalcGorboCarryTransMatrix(mCarryTransform);
    prop->AddListener(this);
}

void CGameOidGorbo::_boneMatrixOrFrame(int boneTag, Qorv::Matrix4& out) const
{
    // A negative tag stands for no bone. Without a usable bone the result is the mech's own frame,
    // turned by its heading, so callers get a valid matrix either way.
    const int bone = mpAnimOb && boneTag >= 0 ? mpAnimOb->GetBoneIndex(boneTag) : -1;
    if (bone >= 0)
    {
        mpAnimOb->GetBoneMatrix(bone, out);
        return;
    }
    Qorv::Quat yaw;
    Qorv::muBuildQuatFromYaw(yaw, mfHeadingYaw);
    Qorv::QuatToMatrix(out, yaw);
    // The translation sits in row 3, so points are row vectors and products apply from left to
    // right.
    out(3, 0) = mPosition.x;
    out(3, 1) = mPosition.y;
    out(3, 2) = mPosition.z;
}

void CGameOidGorbo::_calcCarryObjectPosAndRot(Qorv::Vector3& pos, Qorv::Quat& rot)
{
    Qorv::Matrix4 hand;
    _boneMatrixOrFrame(mpParams ? mpParams->miBoneIdxRightHand : -1, hand);
    // The carry transform is applied first and the hand's second, which makes the prop's offset
    // relative to the hand.
    const Qorv::Matrix4 m = Qorv::MatrixProduct(mCarryTransform, hand);
    Qorv::Vector3 scale;
    Qorv::MatrixBreakdown(pos, scale, rot, m);
}

void CGameOidGorbo::_dropCarriedProp()
{
    if (!mpCarriedProp)
        return;
    // Sent while mpCarriedProp is still set, so a receiver can still find out what is being
    // dropped.
    _sendClassEvent(sDroppedEvent);
    mpCarriedProp->PutDown();
    _clearCarryTarget();
}

// ---- listeners ----

void CGameOidGorbo::OnGameObjectDestroyed(CGameObject* object)
{
    // The tests do not exclude each other, because one object can be the carried prop, the
    // highlighted target and a zone's prop at once. Every pointer to it has to go, or a later tick
    // would use a destroyed object.
    if (object == static_cast<CGameObject*>(mpCarriedProp))
    {
        mpCarriedProp = nullptr;
        mFlags.mbCarrying = mFlags.mbCarriedHighlighted = false;
    }
    if (object == static_cast<CGameObject*>(mpPendingPickup))
        mpPendingPickup = nullptr;
    if (mpAntenna && object == static_cast<CGameObject*>(mpAntenna))
        _forgetAntenna();
    if (mpHighlightedTarget && object == static_cast<CGameObject*>(mpHighlightedTarget))
        mpHighlightedTarget = nullptr;
    auto* prop = static_cast<CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo));
    if (prop)
        _forgetZoneProp(prop);
}

void CGameOidGorbo::BodyEnter(CRigidBodyOwner* owner)
{
    if (owner && owner->GetRigidBodyOwnerType() == kRigidBodyOwnerProjectile)
    {
        auto* projectile = static_cast<CProjectile*>(owner);
        // The mech's own shots start close to its body and must not count as hits on it.
        if (!projectile->IsFirer(this))
            OnCollidedProjectile(projectile);
    }
    auto* prop = owner ? static_cast<CGameOidProp*>(owner->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    if (!prop)
        return;
    Qorv::Vector3 at;
    prop->GetProvidedPos(at);
    // Only a prop whose position is lower than the mech's is crushed: with the mech at height 2.0,
    // one at 1.9 dies and one at 2.0 does not. The kill is credited to the mech's player.
    if (at.y < mPosition.y)
        prop->Die(static_cast<EInflictorType>(GetPlayerId()));
}

void CGameOidGorbo::_setupMinimap()
{
    CQEXHud* hud = CQEXHud::Instance();
    // The blips are set up only for a single player and only when there is a HUD.
    if (CPlayerManager::smiNumPlayers != 1 || !hud)
        return;
    CNamedObject* named = CObjectRegistry::spCurrentManager
                              ? CObjectRegistry::spCurrentManager->GetObjectByName("UFOLandingPositions")
                              : nullptr;
    const auto* group = named ? static_cast<CGroup*>(named->GetAs(&CGroup::s_ClassInfo)) : nullptr;
    for (const CGroup::MemberList::Node* node = group ? group->GetMembers().GetHead() : nullptr; node;
         node = CGroup::MemberList::GetNext(node))
    {
        auto* pad = static_cast<CLocatable*>(node->data->GetAs(&CLocatable::s_ClassInfo));
        // Group members that are disabled or have no place in the world get no blip.
        if (pad && node->data->IsEnabled())
            hud->AddBlip(CMapBlip::LANDING_ZONE, pad, false);
    }
    const CSharedAvatarManager* shared = CSharedAvatarManager::Instance();
    if (CGameOidUfo* ufo = shared->GetUfo())
    {
        // Decided anew at each call, so a saucer that may no longer be used also loses the blip it
        // had.
        if (shared->IsSwitchToUfoAllowed())
            hud->AddBlip(CMapBlip::SAUCER, ufo, false);
        else
            hud->RemoveBlip(CMapBlip::SAUCER, ufo);
    }
    hud->RemoveBlip(CMapBlip::GORBO, this);
}

// ---- hatch and summoning ----

void CGameOidGorbo::_pointInFrame(float yaw, const Qorv::Vector3& offset, Qorv::Vector3& out) const
{
    // The offset is read as side, up and forward. At yaw 0 the side is +x and forward is +z; at a
    // quarter turn forward is +x and the side is -z, so (1, 2, 3) becomes the mech's position plus
    // (3, 2, -1).
    const Qorv::Vector3 forward(std::sin(yaw), 0.0f, std::cos(yaw));
    const Qorv::Vector3 side(forward.z, 0.0f, -forward.x);
    out = mPosition + side * offset.x + Qorv::Vector3(0.0f, offset.y, 0.0f) + forward * offset.z;
}

void CGameOidGorbo::_pointFromHatch(const Qorv::Vector3& offset, Qorv::Vector3& out) const
{
    const int bone = mpAnimOb && mpParams ? mpAnimOb->GetBoneIndex(mpParams->miBoneIdxHatch) : -1;
    // With the hatch bone the offset follows the animated hatch. Without a model or the bone it is
    // measured from the mech's position along its yaw, so the point stays defined for a mech
    // without a body.
    if (bone < 0)
    {
        _pointInFrame(mfYaw, offset, out);
        return;
    }
    Qorv::Matrix4 hatch;
    mpAnimOb->GetBoneMatrix(bone, hatch);
    Qorv::MatrixTransformPoint(out, offset, hatch);
}

void CGameOidGorbo::GetEntryFlyToPoint(Qorv::Vector3& out) const
{
    _pointFromHatch(mpParams ? mpParams->mEntryFlyToOffsetFromHatch : Qorv::Vector3(), out);
}

void CGameOidGorbo::GetHatchEntryPoint(Qorv::Vector3& out) const
{
    _pointFromHatch(mpParams ? mpParams->mExitPointOffsetFromHatch : Qorv::Vector3(), out);
}

void CGameOidGorbo::GetExitPoint(Qorv::Vector3& out) const
{
    _pointFromHatch(mpParams ? mpParams->mEntryPointOffsetFromHatch : Qorv::Vector3(), out);
}

void CGameOidGorbo::CalcEnterExitTriggerPosition(Qorv::Vector3& out) const
{
    // Uses the yaw and not the hatch bone, so the zone does not sway with the animation. Without
    // the tuning block the offset is zero and the zone sits at the mech's position.
    _pointInFrame(mfYaw, mpParams ? mpParams->mEntryZoneOffset : Qorv::Vector3(), out);
}
