/*
 * Sets up the player's saucer from its tuning block and the level's placements, and switches it
 * between parked and flown. _onInit must come first, since it finds the block and builds the
 * visuals, weapons, sounds and zones that the later calls work on. Activating trades the parked
 * body for the flyer body and starts the take-off; deactivating trades them back and puts the
 * weapon away. Teleports stop the motion and bring the attached bodies, zones and sounds along.
 * Without a tuning block the saucer stays parked, and the position helpers use built-in offsets.
 */
#include "game/vehicles/CGameOidUfo.h"

#include <algorithm>
#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CTriggerZone.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "framework/camera/CView.h"
#include "framework/prop/CDecoration.h"
#include "game/state/CGameModeMain.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/ProtoControls.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CParamBlockUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/world/CLandingPad.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisual.h"
#include "game/vehicles/CEngineSound.h"
#include "game/vehicles/CUFOHatchConeMesh.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidUfo)
QORV_DEFINE_GETAS(CGameOidUfo, CGameOidLocalAvatar)

namespace {

// The placed locatable of that name in the current level, or null.
CPlacedLocatable* ufoNamedPlacement(const char* name)
{
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    CNamedObject* named = registry ? registry->GetObjectByName(name) : nullptr;
    return named ? static_cast<CPlacedLocatable*>(named->GetAs(&CPlacedLocatable::s_ClassInfo)) : nullptr;
}

// Leaves the height out and returns the square, so callers compare with a squared radius and no
// root is needed.
float ufoHorizontalDistanceSquared(const Qorv::Vector3& a, const Qorv::Vector3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

} // namespace

// In this order: the upgrade callbacks, the visuals on the hull, the hull, the
// engine sounds, the zones; the five weapons follow as members, last first.
CGameOidUfo::~CGameOidUfo()
{
    CInventoryManager* inventory = CInventoryManager::Instance();
    // The flag is set near the end of a full _onInit, so a saucer without tuning unregisters
    // nothing. The user check leaves a callback alone when another object has since registered for
    // it.
    if (mbUpgradeCallbacks && inventory)
        for (CInventoryManager::EUpgradeable u :
             {CInventoryManager::kUpgradeableUfoShield, CInventoryManager::kUpgradeableUfoCloak})
            if (inventory->GetUpgradeCallbackUser(u) == this)
                inventory->UnregisterUpgradeCallback(u);
    _destroyWholeParts();
    _destroyVisuals();
    _destroyActionZone();
}

uint32_t CGameOidUfo::_onInit()
{
    CNamedObject* block = CGameModeMain::GetUfoParamBlock();
    mpParams = block ? static_cast<CParamBlockUfo*>(block->GetAs(&CParamBlockUfo::s_ClassInfo)) : nullptr;
    // Done before the tuning block is tested, so a saucer without one still stands at its start.
    // Without the placement it keeps the position and yaw it already had.
    if (CPlacedLocatable* start = ufoNamedPlacement("LOC_UFOStartPos"))
    {
        start->GetProvidedPos(mPosition);
        Qorv::Quat rot;
        start->GetProvidedRot(rot);
        // Just the heading is taken over; any pitch or roll of the placement is dropped.
        mfYaw = Qorv::muGetYawFromQuat(rot);
    }
    if (!mpParams)
    {
        // It stands where it was made and never flies.
        Qorv::Log::Debug("UFO", "no \"UFOParams\" tuning block: the saucer is parked for good");
        _initWeapons();
        Qorv::Vector3 at;
        CalcEnterExitTriggerPosition(at);
        // Even without tuning the saucer gets its weapons and an enter/exit zone, here with a
        // fixed radius of 0.6 in place of the block's.
        _makeActionZone(at, 0.6f);
        return 0;
    }
    SetExitCamOffsets(mpParams->mfExitCamYOffset, mpParams->mfExitCamXZOffset);
    CInventoryManager* inventory = CInventoryManager::Instance();
    mfMaxHealth = mpParams->GetMaxHealth(inventory->GetUpgradeLevel(CInventoryManager::kUpgradeableUfoShield, 0));
    mfHealth = mfMaxHealth;
    _initVisuals();
    // The flyer body is what zones of the world (the special abduction zone) see of the saucer.
    if (const CPhysicsParams* body = mpParams->GetPhysicsParams())
        InitFlyerPhysics(body, kFlyerBodyLayer, mpParams->mfCollideSphereRadius, mpParams->mfCollideSphereYOffset);
    _initWeapons();
    _initSounds();
    Qorv::Vector3 at;
    // Reads mPosition and mfYaw, so it has to follow the start placement above.
    CalcEnterExitTriggerPosition(at);
    _makeActionZone(at, mpParams->mfEntryZoneRadius);
    mfCloakTimeLeft = mpParams->GetCloakDuration(inventory->GetUpgradeLevel(CInventoryManager::kUpgradeableUfoCloak, 0));
    mfVisibilityRangeMultiplier = mpParams->mfVisibilityRangeMultiplier;
    inventory->RegisterUpgradeCallback(CInventoryManager::kUpgradeableUfoShield, &HandleUpgradeCallback, this);
    inventory->RegisterUpgradeCallback(CInventoryManager::kUpgradeableUfoCloak, &HandleUpgradeCallback, this);
    mbUpgradeCallbacks = true;
    // Seconds to milliseconds: 2.5 becomes 2500. Negative values are raised to 0 first, because
    // converting a negative float to an unsigned integer is undefined.
    muUpgradeNoticeInterval = static_cast<uint32_t>(std::max(mpParams->mfMinNotificationInterval, 0.0f) * 1000.0f);
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    CNamedObject* ceiling = registry ? registry->GetObjectByName("UFOHeightCollision") : nullptr;
    mpHeightCollision = ceiling ? static_cast<CDecoration*>(ceiling->GetAs(&CDecoration::s_ClassInfo)) : nullptr;
    ProtoControls::SetUFOParameters(mpParams->mfTurnControlDeadZone, mpParams->mfTurnControlSensitivity,
                                    mpParams->mfUpwardDeadZone, mpParams->mfDownwardDeadZone,
                                    mpParams->mfUpwardSensitivity, mpParams->mfDownwardSensitivity);
    // This just fills in the sphere; it starts sensing when _onActivate enables it.
    mObstacleSphere.mfRadius = mpParams->mfOuterCollideRadius;
    mObstacleSphere.mCentre = mPosition;
    if (auto* effect = ObjectReferenceAs<CEffectArchetype>(mpParams->mpOutOfBoundEffect))
        _setupOutOfBoundEffect(effect, mpParams->mfOutOfBoundFrequency);
    _initWholeParts();
    return 0;
}

void CGameOidUfo::_onEnable()
{
    CGameOidLocalAvatar::_onEnable();
    if (mpEntryZone)
        mpEntryZone->Enable();
    // The downdraft belongs to the landing descent and the take-off rise, so enabling in the
    // middle of either brings it back, and at other times keeps it hidden.
    _showVisual(mpDowndraftEffect, (muSequenceFlags & (kSequenceLanding | kSequenceTakeoff)) != 0);
    _showFlyingEffect(miLandedState == 0);
    _applyCloakStateQuietly();
}

void CGameOidUfo::_onDisable()
{
    _retractLegs(true);
    _showVisual(mpTopLights, false);
    _showDamageBundle(false);
    _showFlyingEffect(false);
    _showVisual(mpDowndraftEffect, false);
    // Immediate, like the legs above, so that no timed retraction is left half done while the
    // saucer is disabled.
    _changeWeapon(kWeaponNone, true);
    _setAbductionRayMode(false);
    DisablePhysicsBody();
    if (mpEntryZone)
        mpEntryZone->Disable();
    CVisual::SetEnabled(mpTopLights, false);
    CGameOidLocalAvatar::_onDisable();
    _removeParkedBody();
}

void CGameOidUfo::_onActivate()
{
    Qorv::CallTrace::Record("CGameOidUfo::_onActivate");
    Qorv::Log::Info("UFO", "taken by player %d", GetPlayerId());
    _playEngineSound(true);
    // The parked body leaves the world before the flyer body joins it, as both stand in the same
    // place. _onDeactivate swaps them in the reverse order.
    _removeParkedBody();
    EnablePhysicsBody();
    muSequenceFlags |= kSequenceTakeoff;
    // Taken straight off its pad (a script's avatar switch, not the alien's
    // way in through the hatch): it still stands on its legs with the hatch
    // open. The rise folds them and closes the hatch as the take-off does,
    // or the saucer would fly with them out.
    if (mbLegsDeployed)
    {
        _retractLegs(false);
        _showVisual(mpEntryExitEffect, false);
        if (mpHatchCone)
            mpHatchCone->Close();
    }
    if (CLocalPlayer* player = GetLocalPlayer())
    {
        // The transition camera needs a re-arm pending and an existing view camera to start from;
        // otherwise the view goes straight to the saucer camera.
        const bool rearm = mbPendingRearm && player->GetView() && player->GetView()->GetCamera();
        player->SwitchCam(rearm ? CLocalPlayer::kCameraTransition : CLocalPlayer::kCameraUfo, -1.0f, true);
    }
    if (auto* entry = mpParams ? ObjectReferenceAs<CSoundArchetype>(mpParams->mpEntrySound) : nullptr)
        SoundManager::PlayFireAndForget(entry, mPosition, 1.0f);
    CVisual::SetEnabled(mpPilot, true);
    if (!IsAllowedWeapon(meCurrentWeapon))
    {
        EWeaponType first = kWeaponNone;
        // Takes the lowest allowed type from 0 to 3 and leaves out the abduction ray, which has
        // its own mode. If just types 2 and 3 are allowed, 2 is chosen; if none is, the weapon is
        // put away.
        for (int type = kWeaponDeathRay; type <= kWeaponElectroCone && first == kWeaponNone; ++type)
            if (IsAllowedWeapon(static_cast<EWeaponType>(type)))
                first = static_cast<EWeaponType>(type);
        _changeWeapon(first, false);
    }
    if (mpParams)
        mObstacleSphere.Enable(mPosition, 0.0f, mpParams->mfOuterCollideRadius, kObstacleSphereLayer,
                               muISectCollisionGroup, this, ISECT_CATEGORY_0, false);
    _showVisual(mpPilot, true);
    if (mpMissileZone)
    {
        // Positioned before it is enabled, so it doesn't first detect missiles at the place where
        // it was last left.
        mpMissileZone->SetControlPos(mPosition);
        mpMissileZone->Enable();
    }
    _placeSaucerSounds(true, 0.0f);
    const CScriptCallSeam::SArg saucer = CScriptCallSeam::SArg::Object(this);
    CScriptCallSeam::Call("GBL_OnUFOEntered", &saucer, 1);
}

void CGameOidUfo::_onDeactivate()
{
    Qorv::CallTrace::Record("CGameOidUfo::_onDeactivate");
    _playEngineSound(false);
    DisablePhysicsBody();
    _addParkedBody();
    // Stops the zone from drifting on with a velocity left from the flight.
    if (mpEntryZone)
        mpEntryZone->SetVel(Qorv::Vector3(0.0f, 0.0f, 0.0f));
    _showVisual(mpPilot, false);
    if (mpMissileZone)
        mpMissileZone->Disable();
    // Timed, not immediate: the saucer keeps updating while parked, so the retraction can run to
    // its end.
    _changeWeapon(kWeaponNone, false);
    _setAbductionRayMode(false);
    CVisual::SetEnabled(mpPilot, false);
    mObstacleSphere.Disable();
    _clearUFOSelectMode();
    CScriptCallSeam::Call("GBL_OnUFOExited", nullptr, 0);
}

void CGameOidUfo::_doTeleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity)
{
    CGameOidLocalAvatar::_doTeleport(pos, velocity);
    _afterTeleport();
}

void CGameOidUfo::_doTeleport(const Qorv::Vector3& pos, const Qorv::Quat& rot, const Qorv::Vector3& velocity)
{
    CGameOidLocalAvatar::_doTeleport(pos, rot, velocity);
    _afterTeleport();
}

// The flight starts afresh where the saucer was put; the zones follow it.
void CGameOidUfo::_afterTeleport()
{
    mVelocity = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mAcceleration = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    _updateHeightAboveGround();
    if (!IsActive() && mpEntryZone)
    {
        Qorv::Vector3 at;
        CalcEnterExitTriggerPosition(at);
        mpEntryZone->SetControlPos(at);
    }
    // An enabled sphere is moved through Teleport; a disabled one just has its centre stored,
    // ready for the next activation.
    if (mObstacleSphere.IsEnabled())
        mObstacleSphere.Teleport(mPosition, 0.0f);
    else
        mObstacleSphere.mCentre = mPosition;
    // The body can exist without being in the world, and is kept in place either way.
    if (mpParkedBody)
    {
        Qorv::Quat rot;
        GetProvidedRot(rot);
        mpParkedBody->SetPosRot(mPosition, rot);
    }
    if (mpMissileZone)
        mpMissileZone->SetControlPos(mPosition);
    _placeSaucerSounds(true, 0.0f);
}

void CGameOidUfo::HandleUpgradeCallback(CInventoryManager::EUpgradeable upgradeable, unsigned short set,
                                        void* saucer)
{
    auto* ufo = static_cast<CGameOidUfo*>(saucer);
    // The levels mean nothing without the tuning block that turns them into health and seconds, so
    // such a saucer ignores upgrades altogether.
    if (!ufo || !ufo->mpParams)
        return;
    const CInventoryManager* inventory = CInventoryManager::Instance();
    if (upgradeable == CInventoryManager::kUpgradeableUfoShield)
    {
        ufo->mfMaxHealth = ufo->mpParams->GetMaxHealth(inventory->GetUpgradeLevel(upgradeable, 0));
        ufo->mfHealth = ufo->mfMaxHealth;
        // The thresholds are fractions of the maximum health, so they must be worked out again
        // after it changes. With a ratio of 0.25, the first part's threshold goes from 75 at a
        // maximum of 100 to 150 at 200.
        ufo->_calcEffectDamageLevels();
    }
    else if (upgradeable == CInventoryManager::kUpgradeableUfoCloak && set == 0)
    {
        ufo->mfCloakTimeLeft = ufo->mpParams->GetCloakDuration(inventory->GetUpgradeLevel(upgradeable, 0));
    }
    // Reached for both upgrades, including a cloak upgrade with a set other than 0, which leaves
    // the cloak time as it is.
    ufo->DoUpgradeNotification();
}

void CGameOidUfo::GetHatchEntryPoint(Qorv::Vector3& out) const
{
    out = mPosition + (mpParams ? mpParams->mEntryHatchOffset : Qorv::Vector3(0.0f, -0.5f, 0.0f));
}

void CGameOidUfo::CalcEnterExitTriggerPosition(Qorv::Vector3& out) const
{
    const Qorv::Vector3 offset = mpParams ? mpParams->mEntryZoneOffset : Qorv::Vector3(0.0f, -2.75f, 0.0f);
    const Qorv::Vector3 h(std::sin(mfYaw), 0.0f, std::cos(mfYaw));
    // The heading turned a quarter in the ground plane. For an offset of (1, -2, 3), yaw 0 gives
    // (1, -2, 3) in the world, and a yaw of a quarter turn gives (3, -2, -1).
    const Qorv::Vector3 side(h.z, 0.0f, -h.x);
    out = mPosition + side * offset.x + Qorv::Vector3(0.0f, offset.y, 0.0f) + h * offset.z;
}

bool CGameOidUfo::CanBeSummoned(const Qorv::Vector3& pos) const
{
    const CSharedAvatarManager* shared = CSharedAvatarManager::Instance();
    // A summon already running refuses another, so its fade and wait aren't restarted.
    if (!shared->IsSwitchToUfoAllowed() || miSummonState != 0)
        return false;
    CLandingPad* pad = CLandingPad::FindClosestUFOLandingPad(pos);
    if (!pad)
        return false;
    Qorv::Vector3 padPos;
    pad->GetProvidedPos(padPos);
    const CGameOidGorbo* gorbo = shared->GetGorbo();
    // The mech blocks the pad just while the player may switch to it; otherwise its position isn't
    // looked at.
    if (gorbo && shared->IsSwitchToGorboAllowed())
    {
        Qorv::Vector3 mech;
        gorbo->GetProvidedPos(mech);
        const Qorv::Vector3 d = mech - padPos;
        // Squared on both sides: 4.5 m is 20.25. A mech 3 m off in x and z gives 18 and blocks the
        // pad; 4 and 3 give 25 and leave it free. Height counts here, unlike in the saucer's own
        // test below.
        if (Qorv::Dot(d, d) < kSummonGorboClearRadius * kSummonGorboClearRadius)
            return false;
    }
    // A saucer that isn't landed passes at once. A landed one is compared in x and z alone,
    // because it rests above its pad and a height difference would make it look far away.
    return !_isLanded() ||
           ufoHorizontalDistanceSquared(mPosition, padPos) >= kSummonAlreadyThereRadius * kSummonAlreadyThereRadius;
}

void CGameOidUfo::AbductHumanAI(CGameOidAIHuman* human)
{
    if (!human)
        return;
    Qorv::Log::Info("UFO", "abducted %s", human->GetName());
    human->Abduct(GetPlayerId());
}
