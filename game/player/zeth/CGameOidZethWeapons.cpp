// The on-foot alien's weapons: which ones the player may hold, changing and
// cycling the weapon in hand, the per-tick weapon logic that arms, presses,
// releases and cancels the trigger, aiming from the pointer with lead on a
// moving target, the targeting queries of the HUD and the recently-fired-at
// test with which the AI dodges.
//
// The trigger is pressed only after an arming press followed by a hold: a
// press refused by the action lockout, a psychokinesis freeze, disabled
// weapons or psychokinesis mode does not arm, and the armed state ends when a
// held trigger is released or the weapons are disabled.
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/VectorMath.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/input/DebugControls.h"
#include "framework/anim/CAnimObject.h"
#include "framework/camera/CView.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "framework/visual/CDynamicShadow.h"
#include "framework/visual/CMesh.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/QexIni.h"
#include "game/weapons/CGameOidAvatarTargeting.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/state/CParamBlockWorld.h"

const char* const CGameOidZeth::sWeaponTagNames[kNumWeapons] = {
    "HUD_ZAP",       "HUD_DISINTEGRATOR", "HUD_DEEPPROBE",     "HUD_IONMINE",
    "HUD_SHRINKRAY", "HUD_ZOMBIEGUN",     "HUD_BALLLIGHTNING",
};

namespace {

constexpr int kZethCycleSteps = 8;
constexpr float kZethAimEpsilonSquared = 1.0e-6f;
constexpr float kZethFiredAtEpsilon = 1.0e-6f;
// The shrink ray is no upgradeable: a selected bonus lets the player hold it.
constexpr int kZethWeaponIsBonus = -1;
const int kZethWeaponUpgradeables[CGameOidZeth::kNumWeapons] = {
    CInventoryManager::kUpgradeableZapper,
    CInventoryManager::kUpgradeableDisintegrator,
    CInventoryManager::kUpgradeableDeepProbe,
    CInventoryManager::kUpgradeableIonDetonator,
    kZethWeaponIsBonus,
    CInventoryManager::kUpgradeableZombieGun,
    CInventoryManager::kUpgradeableBallLightning,
};

// The lowest level of detail of the weapon's mesh, or null.
Qorv::RenderObject* zethWeaponLowestLod(const CWeapon* weapon)
{
    const CMesh* mesh = weapon ? weapon->GetMesh() : nullptr;
    const Qorv::GfxObject* gfx = mesh ? mesh->GetGfxObject() : nullptr;
    if (!gfx || gfx->GetNumLods() == 0)
        return nullptr;
    return gfx->mapLods[gfx->GetNumLods() - 1].get();
}

void zethWeaponSoundAt(CSoundArchetype* archetype, const Qorv::Vector3& pos)
{
    if (auto* sound = ObjectReferenceAs<CSoundArchetype>(archetype))
        SoundManager::PlayFireAndForget(sound, pos, 1.0f);
}

// The target as an AI human, or null: the 'AIHU' tag and the human's class.
CGameOidAIHuman* zethAIHumanOf(CGameOid* target)
{
    if (!target || target->GetGameOidType() != CGameOid::kTagAIHuman)
        return nullptr;
    return static_cast<CGameOidAIHuman*>(target->GetAs(&CGameOidAIHuman::s_ClassInfo));
}

} // namespace

// ---- which weapon is in hand ----

bool CGameOidZeth::IsAllowedWeapon(EWeaponType type) const
{
    if (type < 0 || type >= static_cast<int>(kNumWeapons))
        return false;
    const CInventoryManager* inventory = CInventoryManager::Instance();
    const int upgradeable = kZethWeaponUpgradeables[type];
    if (upgradeable == kZethWeaponIsBonus)
        return inventory->IsUnlockableSelected(CInventoryManager::kUnlockableShrinkRay);
    return inventory->IsUpgradeableUnlocked(static_cast<unsigned int>(upgradeable));
}

CGameOidZeth::EWeaponType CGameOidZeth::GetCycleWeapon(EWeaponType from, int direction) const
{
    const int step = direction > 0 ? 1 : -1;
    const int last = static_cast<int>(kNumWeapons) - 1;
    int type = from;
    for (int i = 0; i < kZethCycleSteps; ++i)
    {
        type += step;
        if (type > last)
            type = 0;
        else if (type < 0)
            type = last;
        if (IsAllowedWeapon(static_cast<EWeaponType>(type)))
            return static_cast<EWeaponType>(type);
    }
    return kWeaponNone;
}

const char* CGameOidZeth::GetCurrentWeaponTagName() const
{
    if (meCurrentWeapon < 0 || meCurrentWeapon >= static_cast<int>(kNumWeapons))
        return "HUD_INVALID_ZETH_WEAPON_NAME";
    return sWeaponTagNames[meCurrentWeapon];
}

void CGameOidZeth::ClearWeaponAmmoCallbacks()
{
    for (CWeapon* weapon : mapWeapons)
        if (weapon)
            weapon->ClearEmptyRatioCallback();
}

bool CGameOidZeth::_changeWeapon(EWeaponType type)
{
    if (type == meCurrentWeapon)
        return true;
    if (IsActive() && mpCurrentWeapon && !_weaponSwitchFrom(mpCurrentWeapon, false))
        return false;
    meCurrentWeapon = type;
    if (type < 0 || type >= static_cast<int>(kNumWeapons))
    {
        meCurrentWeapon = kWeaponNone;
        mpCurrentWeapon = nullptr;
        return true;
    }
    mpCurrentWeapon = mapWeapons[type];
    if (IsActive() && mpCurrentWeapon)
    {
        _weaponSwitchTo(mpCurrentWeapon);
        if (mpParams)
            zethWeaponSoundAt(mpParams->mpChangeWeaponSoundArch, mPosition);
    }
    return true;
}

bool CGameOidZeth::_weaponSwitchFrom(CWeapon* weapon, bool force)
{
    if (!weapon->SwitchFrom(force))
        return false;
    CDynamicShadow* shadow = mpAnimOb ? mpAnimOb->GetDynamicShadow() : nullptr;
    if (Qorv::RenderObject* lod = shadow ? zethWeaponLowestLod(weapon) : nullptr)
        shadow->RemoveShadowCaster(lod);
    return true;
}

void CGameOidZeth::_weaponSwitchTo(CWeapon* weapon)
{
    weapon->SwitchTo(IsEMPActive());
    _addWeaponToShadowMap(weapon);
}

void CGameOidZeth::_addWeaponToShadowMap(CWeapon* weapon)
{
    CDynamicShadow* shadow = mpAnimOb ? mpAnimOb->GetDynamicShadow() : nullptr;
    if (Qorv::RenderObject* lod = shadow ? zethWeaponLowestLod(weapon) : nullptr)
        if (!shadow->HasShadowCaster(lod))
            shadow->AddShadowCaster(lod);
}

void CGameOidZeth::_checkForWeaponChange()
{
    if (mFlagsB.mbWeaponsDisabled || mFlagsB.mbPKCarrying)
        return;
    mFlagsB.mbWeaponChangePending = false;
    const bool lockedOut = mActionLockoutTimer.IsRunning();
    if (_checkAction(ProtoControls::ACTION_WEAPON_SELECT) && !lockedOut && !mFlagsA.mbPKFreeze)
    {
        _beginWeaponSelect();
        return;
    }
    // No allowed weapon cycles to -1, which puts the weapon away.
    if (_checkAction(ProtoControls::ACTION_WEAPON_NEXT) && !lockedOut)
    {
        _changeWeapon(GetCycleWeapon(meCurrentWeapon, +1));
        return;
    }
    if (_checkAction(ProtoControls::ACTION_WEAPON_PREV) && !lockedOut)
        _changeWeapon(GetCycleWeapon(meCurrentWeapon, -1));
}

// ---- the weapon tick ----

void CGameOidZeth::_handleWeaponLogic(float dt)
{
    mfRecentlyFiredTime -= dt;
    if (mfRecentlyFiredTime <= 0.0f)
    {
        mfRecentlyFiredTime = 0.0f;
        mbRecentlyFired = false;
    }
    if (mFlagsA.mbSaucerEntry || mFlagsA.mbMechEntry)
    {
        _standDownWeapon(dt);
        mFlagsB.mbFiring = false;
        mFlagsB.mbFacingCamera = false;
        mFlagsB.mbWeaponFaceTarget = false;
        return;
    }
    if (mFlagsB.mbPKMode)
    {
        _standDownWeapon(dt);
        mFlagsB.mbFiring = false;
        return;
    }
    _applyScriptWeaponSwitches();
    _checkForWeaponChange();
    if (!mpCurrentWeapon)
    {
        // A weapon put away while it fired leaves no firing pose behind.
        mFlagsB.mbFiring = false;
        if (mFlagsB.mbInBodySnatch && _checkAction(ProtoControls::ACTION_FIRE) && mpParams)
            zethWeaponSoundAt(mpParams->mpBodysnatchWeaponClick, mPosition);
        return;
    }
    CGameOid* target = _getWeaponTarget();
    CGameOid* any = mpTargeting ? mpTargeting->GetTarget(kTargetSlotAny) : nullptr;
    // The debug controls are the first local player's (as its debug camera and parked avatar are): another
    // player's Zeth reading the same press would hand its own target over too.
    const CLocalPlayer* player = GetLocalPlayer();
    const bool debugOwner = player && player->GetLocalPlayerIndex() == 0;
    if (any && debugOwner && DebugControls::CheckAction(DebugControls::kActionTrianglePressed))
        if (auto* ai = static_cast<CGameOidAI*>(any->GetAs(&CGameOidAI::s_ClassInfo)))
            ai->SetDebugBehavior();
    _handleWeaponTrigger(target);
    mFlagsB.mbWeaponFaceTarget = mpCurrentWeapon->IsRequestingFaceTarget() && !mFlagsB.mbWeaponsDisabled;
    _aimWeapon(dt, target);
    _updateFiringState();
}

void CGameOidZeth::_standDownWeapon(float dt)
{
    if (!mpCurrentWeapon)
        return;
    mpCurrentWeapon->TriggerCancel();
    mpCurrentWeapon->Update(dt, nullptr);
}

void CGameOidZeth::_applyScriptWeaponSwitches()
{
    const bool zapper = g_QexIniData.muOtherEnableZapper != 0;
    const bool disintegrator = g_QexIniData.muOtherEnableDisintegrator != 0;
    if (meCurrentWeapon == kWeaponZapper && !zapper)
        _changeWeapon(disintegrator ? kWeaponDisintegrator : kWeaponNone);
    if (meCurrentWeapon == kWeaponDisintegrator && !disintegrator)
        _changeWeapon(zapper ? kWeaponZapper : kWeaponNone);
}

void CGameOidZeth::_handleWeaponTrigger(CGameOid* target)
{
    const bool disabled = mFlagsB.mbWeaponsDisabled || mFlagsB.mbPKMode;
    const bool lockedOut = mActionLockoutTimer.IsRunning();
    if (_checkAction(ProtoControls::ACTION_FIRE) && !disabled && !lockedOut && !mFlagsA.mbPKFreeze)
        mFlagsB.mbFireArmed = true;

    CWeapon& weapon = *mpCurrentWeapon;
    if (_checkAction(ProtoControls::ACTION_FIRE_HELD) && !disabled && mFlagsB.mbFireArmed && !lockedOut)
    {
        if (!weapon.IsTriggerHeld())
        {
            const CParamBlockWorld* world = CParamBlockWorld::spInstance;
            CGameOidAIHuman::InstantaneousScaryObject(mPosition, world ? world->mfZethFireWeaponFear : 0.0f, true, this,
                                                      world ? world->mfZethFireWeaponFearDistMult : 0.0f, false);
        }
        weapon.TriggerPress();
        if (mpTargeting && !mpTargeting->GetTarget(kTargetSlotStrafe))
            mpTargeting->SetStrafeTarget(target);
        mLastShotTimer.Start();
        mLastShotDirection = weapon.GetAimDirection();
    }
    else if (disabled)
    {
        weapon.TriggerCancel();
        mFlagsB.mbFireArmed = false;
        if (IsEMPActive() && _checkAction(ProtoControls::ACTION_FIRE) && mEMPClickTimer.HasExpired())
            _emptyClickUnderEMP();
    }
    else if (weapon.IsTriggerHeld())
    {
        weapon.TriggerRelease();
        mFlagsB.mbFireArmed = false;
    }
}

void CGameOidZeth::_emptyClickUnderEMP()
{
    mEMPClickTimer.Start();
    if (!mpParams)
        return;
    zethWeaponSoundAt(mpParams->mpEMPWeaponClick, mPosition);
    _vibrationPlaySequence(mpParams->mpWeaponFireUnderEMPVibSeq);
}

void CGameOidZeth::_aimWeapon(float dt, CGameOid* target)
{
    Qorv::Vector3 aim = mAimVector;
    if (Qorv::Dot(aim, aim) <= kZethAimEpsilonSquared)
    {
        bool ruleApplies = false;
        Qorv::muGetHeadingVecFromYaw(aim, _getDesiredFacing(ruleApplies));
    }
    float yaw = 0.0f;
    float pitch = 0.0f;
    Qorv::muFromVecToSpherical(aim, &yaw, &pitch, nullptr);
    mAimYaw.SetTarget(yaw);
    mAimPitch.SetTarget(pitch);
    mAimYaw.Update(dt);
    mAimPitch.Update(dt);
    mpCurrentWeapon->SetAimDirection(aim);
    mpCurrentWeapon->Update(dt, target);
}

void CGameOidZeth::_updateFiringState()
{
    if (!mpCurrentWeapon->IsWeaponFiring())
    {
        mFlagsB.mbFiring = false;
        return;
    }
    mFlagsB.mbFiring = true;
    mbRecentlyFired = true;
    mfRecentlyFiredTime = kRecentlyFiredSeconds;
    // Marks the start of a firing period, at most once a second.
    if (mFaceTargetTimer.HasExpired())
        mFaceTargetTimer.Start();
}

// ---- aiming and targeting ----

CGameOid* CGameOidZeth::_getWeaponTarget()
{
    if (!mpTargeting || !mpCurrentWeapon)
        return nullptr;
    CGameOid* target = mpTargeting->GetTarget(kTargetSlotLivingNonProp);
    if (!target)
        target = mpTargeting->GetTarget(kTargetSlotLiving);
    return target && mpCurrentWeapon->IsGameOidValidTarget(target) ? target : nullptr;
}

void CGameOidZeth::_getAimVectorFromPointer(Qorv::Vector3& aim, bool autoAim)
{
    CWeapon* weapon = mpCurrentWeapon;
    float depth = mpParams ? mpParams->mfPKCarryForwardOffset : 0.0f;
    if (weapon)
        depth = weapon->GetParams() ? weapon->GetParams()->mfAimingSphereRadius : 0.0f;
    Qorv::Vector3 pointer;
    const CLocalPlayer* player = GetLocalPlayer();
    const CView* view = player ? player->GetView() : nullptr;
    if (!view || !_getPointerWorldPosition(depth, &pointer, false, 0.0f))
    {
        // No view to aim through, or no depth to aim at: the alien aims where it faces.
        if (mpTargeting)
            mpTargeting->NotTargeting();
        Qorv::muGetHeadingVecFromYaw(aim, mfYaw);
        return;
    }
    if (!autoAim || !weapon || !mpTargeting)
    {
        if (mpTargeting)
            mpTargeting->NotTargeting();
        aim = Qorv::VectorNormalisedOrZ(pointer - mPosition);
        return;
    }
    // The pointer's ray from the eye; what lies between the eye and the alien is never a target.
    const Qorv::Vector3& eye = view->GetPositionRef();
    const Qorv::Vector3 ray = Qorv::VectorNormalisedOrZ(pointer - eye);
    const float minDistance = Qorv::VectorLength(mPosition - eye) + mISect.mfRadius;
    // Only what the weapon may aim at competes for its slots: an object it
    // refuses would otherwise hide every valid target behind it.
    mpTargeting->SetWeaponFilter(
        [](void* context, CGameOid* object) { return static_cast<CWeapon*>(context)->IsGameOidValidTarget(object); },
        weapon);
    mpTargeting->ManageWiiTargeting(weapon->GetTargetingParams(), weapon->GetMaxWeaponRange(), GetPlayerId(), eye, ray,
                                    false, weapon->GetTargetPointType(), false, minDistance);
    mpTargeting->SetWeaponFilter(nullptr, nullptr);
    CGameOid* target = _getWeaponTarget();
    if (!target)
    {
        aim = Qorv::VectorNormalisedOrZ(pointer - mPosition);
        return;
    }
    // Lead: where the target will be when a shot from the muzzle reaches it.
    Qorv::Vector3 point;
    target->GetTargetPoint(point, weapon->GetTargetPointType());
    Qorv::Vector3 muzzle;
    weapon->GetProjectileStartPos(muzzle);
    const Qorv::Vector3 toTarget = point - muzzle;
    const float speed = weapon->GetProjectileSpeed();
    // A shot without speed would never arrive: aim at the target itself.
    const float flight = speed > 0.0f ? Qorv::VectorLength(toTarget) / speed : 0.0f;
    Qorv::Vector3 velocity;
    target->GetVelocity(velocity);
    aim = Qorv::VectorNormalisedOrZ(toTarget + velocity * flight);
}

bool CGameOidZeth::HasAnyTarget() const
{
    return mpTargeting && mpTargeting->GetTarget(kTargetSlotAny);
}

bool CGameOidZeth::HasMindProbeAnyTarget() const
{
    const CGameOidAIHuman* human = zethAIHumanOf(mpTargeting ? mpTargeting->GetTarget(kTargetSlotAny) : nullptr);
    return human && !human->HasBrainBeenExtracted();
}

float CGameOidZeth::GetTargetHealthPerc() const
{
    const CGameOid* target = mpTargeting ? mpTargeting->GetTarget(kTargetSlotLiving) : nullptr;
    const float max = target ? target->GetMaxHealth() : 0.0f;
    return max > 0.0f ? target->GetHealth() / max : 0.0f;
}

float CGameOidZeth::GetTargetBrainHealthPerc() const
{
    const CGameOidAIHuman* human = zethAIHumanOf(mpTargeting ? mpTargeting->GetTarget(kTargetSlotAny) : nullptr);
    const float max = human ? human->GetMaxBrainHealth() : 0.0f;
    return max > 0.0f ? human->GetBrainHealth() / max : 0.0f;
}

void CGameOidZeth::GetTargetPoint(Qorv::Vector3& out, ETargetPointType) const
{
    const float torso = mpParams ? mpParams->mfTorsoHeight : 0.0f;
    out = mPosition + Qorv::Vector3(0.0f, 0.5f * torso, 0.0f);
}

void CGameOidZeth::GetTrackingPos(Qorv::Vector3& out) const
{
    _getZethHeadPosition(out);
}

bool CGameOidZeth::ShowTargetingReticule() const
{
    if (mFlagsB.mbWeaponsDisabled && mFlagsB.mbPKDisabled)
        return false;
    if (mFlagsB.mbPKCarrying || mFlagsB.mbBodySnatchTransition)
        return false;
    return (GameState::GetPauseFlags() & (GameState::kPauseFlagPaused | GameState::kPauseFlagSimPaused)) == 0;
}

int CGameOidZeth::GetRecentlyFiredAt(const Qorv::Vector3& pos, float minDot, float* side) const
{
    if (mLastShotTimer.HasExpired())
        return kNotFiredAt;
    const Qorv::Vector3 offset = pos - mPosition;
    const float distance = Qorv::VectorLength(offset);
    // Also refuses a point that is not a number.
    if (!(distance > kFiredAtMinDistance && distance < kFiredAtMaxDistance))
        return kNotFiredAt;
    const Qorv::Vector3 toward =
        distance > kZethFiredAtEpsilon ? offset * (1.0f / distance) : Qorv::Vector3(0.0f, 0.0f, 0.0f);
    const Qorv::Vector3& shot = mLastShotDirection;
    if (Qorv::Dot(shot, toward) <= minDot)
        return kNotFiredAt;
    // The vertical part of shot x toward: which side of the point the shot passes.
    const float passing = shot.z * toward.x - shot.x * toward.z;
    if (side)
        *side = passing;
    return passing > 0.0f ? 1 : 0;
}

// ---- the psychokinesis slam marker ----

void CGameOidZeth::_initializeTargetingRendering()
{
    mPKSlamTargetMatrix = Qorv::Matrix4::IDENTITY;
    delete mpPKSlamTarget;
    mpPKSlamTarget = nullptr;
    Qorv::RenderObject* model = mpParams ? mpParams->mpPKSlamTarget : nullptr;
    // Without a model in the tuning the marker is simply absent.
    Qorv::RenderObject* copy =
        model ? Qorv::RenderObject::Clone(model, Qorv::RenderObject::kCloneShareMeshes) : nullptr;
    if (!copy)
        return;
    mpPKSlamTarget = new Qorv::GfxObject();
    mpPKSlamTarget->SetNumLods(1);
    mpPKSlamTarget->SetObjectForLod(0, copy);
    mpPKSlamTarget->SetMatrix(&mPKSlamTargetMatrix);
}

// ---- script names ----

bool CGameOidZeth::FindWeaponType(const char* name, EWeaponType& out) const
{
    return name && mpWeaponNames && mpWeaponNames->Find(name, out);
}

CWeapon* CGameOidZeth::GetWeaponByName(const char* name) const
{
    EWeaponType type = kWeaponNone;
    return FindWeaponType(name, type) ? GetWeapon(type) : nullptr;
}

CWeapon* CGameOidZeth::FindWeapon(const CRuntimeTypeInfo& type) const
{
    for (CWeapon* weapon : mapWeapons)
        if (weapon && weapon->GetAs(&type))
            return weapon;
    return nullptr;
}
