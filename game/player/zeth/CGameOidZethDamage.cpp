// The alien's damage, stun and death: which hits count, the damage statistics
// by designer type, the shield flash, knockdowns and bumps by damage action,
// rumble by damage type; lying stunned and getting up; dying on the ground, in
// a fall or in water, the body left to settle while dead, and the respawn that
// the respawn manager asks for.
#include "game/player/zeth/CGameOidZeth.h"

#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/VectorMath.h"
#include "framework/anim/CAnimObject.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/actors/CRidableVehicle.h"
#include "game/props/CPropArchetype.h"
#include "game/state/QexIni.h"
#include "game/state/CInventoryManager.h"
#include "game/state/QexScriptContext.h"
#include "game/player/CCameraTransition.h"
#include "game/state/CLocalPlayer.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "platform/Log.h"

namespace {

// Damage actions that topple the alien, that topple it when the hit is heavy
// enough (a thrown object) and that push it over.
constexpr int kZethKnockdownActions[] = {5, 9, 15};
constexpr int kZethThrowKnockdownAction = 6;
constexpr int kZethBumpAction = 14;
constexpr float kZethBumpStrength = 10.0f;
constexpr float kZethBumpMinDistance = 0.000001f;

// Inflictor ids of AI actors are -14 plus their designer type; hits of
// designer types none (0), Vantari (4) and bomb (9) are not counted.
constexpr int32_t kZethFirstAIInflictor = -14;
constexpr int32_t kZethUncountedInflictors[] = {-14, -10, -5};

// Above the ground by more than this, a knockdown or a death is a fall; a
// death in water deeper than the other is a drowning.
constexpr float kZethFallHeight = 1.5f;
constexpr float kZethDrownDepth = 0.25f;
constexpr float kZethDeathBlend = 0.2f;
// The drowned body hovers this far below the surface, moving 1 unit a second.
constexpr float kZethFloatDepthMin = 0.1f;
constexpr float kZethFloatDepthMax = 0.2f;

// Seconds and amounts from hits and level data as a count: negative and NaN
// are 0, a huge one saturates.
unsigned int zethDamageCount(float amount)
{
    if (!(amount > 0.0f))
        return 0u;
    if (amount >= 4294967295.0f)
        return 4294967295u;
    return static_cast<unsigned int>(amount);
}

void zethCountDamageTaken(float amount, EInflictorType inflictor)
{
    const int32_t id = static_cast<int32_t>(inflictor);
    if (id >= static_cast<int32_t>(kInflictorNone) || id < kZethFirstAIInflictor)
        return;
    for (int32_t uncounted : kZethUncountedInflictors)
        if (id == uncounted)
            return;
    const CInventoryManager::InventoryItemSpec spec(
        static_cast<CInventoryManager::EDesignerType>(id - kZethFirstAIInflictor),
        CInventoryManager::kAIEventDamageToZeth);
    CInventoryManager::Instance()->AddToItemCount(spec, zethDamageCount(amount));
}

void zethPlaySoundAt(CSoundArchetype* archetype, const Qorv::Vector3& pos)
{
    if (auto* sound = ObjectReferenceAs<CSoundArchetype>(archetype))
        SoundManager::PlayFireAndForget(sound, pos, 1.0f);
}

CCameraTransition* zethTransitionCamera(CCamera* camera)
{
    return camera ? static_cast<CCameraTransition*>(camera->GetAs(&CCameraTransition::s_ClassInfo)) : nullptr;
}

// The view stops where it is: the still transition camera takes the current
// camera's place and look, and the player cuts to it.
void zethFreezeDeathView(CLocalPlayer* player)
{
    if (!player || player->GetCurrentCameraType() == CLocalPlayer::kCameraNone)
        return;
    const CCamera* current = player->GetCamera(player->GetCurrentCameraType());
    if (CCameraTransition* still = zethTransitionCamera(player->GetCamera(CLocalPlayer::kCameraTransition2)))
    {
        still->SetCameraTarget(nullptr);
        if (current)
        {
            still->mData.mPosition = current->mData.mPosition;
            still->mData.mLookAt = current->mData.mLookAt;
        }
    }
    player->SwitchCam(CLocalPlayer::kCameraTransition2, -1.0f, true);
}

} // namespace

// ---- damage ----

void CGameOidZeth::_takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                               EInflictorType inflictor)
{
    // Scripted sequences and the getting-up grace drop the hit; nothing is kept for later.
    if (mFlagsB.mbBodySnatchTransition || mFlagsB.mbGameplaySuspended || mFlagsA.mbSaucerEntry ||
        mFlagsA.mbSaucerExit || mFlagsA.mbMechEntry || !IsActive() || mKnockdownInvulnerableTimer.IsRunning())
        return;
    zethCountDamageTaken(amount, inflictor);
    // An AI's hit names who fired: its designer type stands in the inflictor.
    const int32_t id = static_cast<int32_t>(inflictor);
    if (id < static_cast<int32_t>(kInflictorNone) && id >= kZethFirstAIInflictor)
        Qorv::Log::Debug("Zeth", "%s hit by %s", GetName(), CPropArchetype::GetTypeName(id - kZethFirstAIInflictor));
    if (mfHealth >= mfHealthHideLevel && !mFlagsB.mbInBodySnatch)
        FlashShield();
    CGameOidLocalAvatar::_takeDamage(amount, action, type, hitPos, inflictor);

    // A killing hit still reacts; the dead alien no longer topples.
    const int how = static_cast<int>(action);
    for (int knockdown : kZethKnockdownActions)
        if (how == knockdown)
            KnockDown(Qorv::Vector3(0.0f, 0.0f, 0.0f));
    if (how == kZethThrowKnockdownAction && mpParams && amount >= mpParams->mfThrowDamageKnockdownThreshold)
        KnockDown(Qorv::Vector3(0.0f, 0.0f, 0.0f));
    if (how == kZethBumpAction)
    {
        Qorv::Vector3 away = mPosition - hitPos;
        const float distance = Qorv::VectorLength(away);
        if (distance == 0.0f)
            away = Qorv::Vector3(1.0f, 0.0f, 0.0f);
        else if (distance <= kZethBumpMinDistance)
            away = Qorv::Vector3(0.0f, 0.0f, 0.0f);
        else
            away = away * (1.0f / distance);
        Bump(away * kZethBumpStrength, hitPos);
    }
    _rumbleForDamage(type);
}

void CGameOidZeth::_rumbleForDamage(EDamageType type)
{
    const CParamBlockZeth* pb = mpParams;
    if (!pb)
        return;
    switch (type)
    {
        case kDamageZapper:
            _vibrationPlay(pb->mpZapperDamageVib);
            break;
        case kDamageDisintegrator:
            _vibrationPlay(pb->mpDisintegratorDamageVib);
            break;
        case kDamageProbe:
            _vibrationPlay(pb->mpProbeDamageVib);
            break;
        case kDamageMelee:
        case kDamageThrownObject:
        case kDamagePKSlam:
            _vibrationPlay(pb->mpMeleeDamageVib);
            break;
        case kDamageSmallArms:
            _vibrationPlay(pb->mpSmallArmsDamageVib);
            break;
        case kDamageSmallArmsEnergy:
            _vibrationPlay(pb->mpEnergyWeaponsDamageVib);
            break;
        case kDamageHeavyWeapons:
            _vibrationPlaySequence(pb->mpHeavyWeaponsDamageVibSeq);
            break;
        case kDamageZombieGun:
            _vibrationPlay(pb->mpZombieGunDamageVib);
            break;
        case kDamageIonDet:
            _vibrationPlay(pb->mpIonMineDamageVib);
            break;
        case kDamageBallLightning:
            _vibrationPlay(pb->mpBallLightDamageVib);
            break;
        case kDamageBallLightningZap:
            _vibrationPlay(pb->mpBallLightZapDamageVib);
            break;
        default:
            break;
    }
}

// ---- knockdown and stun ----

void CGameOidZeth::KnockDown(const Qorv::Vector3&)
{
    if (mFlagsB.mbKnockedDown || IsAvatarDead() || mKnockdownDebounceTimer.IsRunning() || mFlagsA.mbMechEntry ||
        mFlagsA.mbSaucerEntry || mFlagsB.mbInBodySnatch || mFlagsB.mbBodySnatchTransition)
        return;
    _turnOffSubBlendAnims();
    mFlagsB.mbKnockedDown = true;
    mFlagsB.mbStunned = true;
    mFlagsB.mbBumped = false;
    mFlagsB.mbJetpackThrusting = false;
    mFlagsB.mbJetpackFlight = false;
    mFlagsB.mbInJumpAnim = false;
    mKnockdownDebounceTimer.Start();
    EnableWeapons(false);
    EnableJetpack(false);
    // Psychokinesis is barred without ending the hold: the ini switch below
    // decides whether a knockdown drops what the alien carries.
    mFlagsB.mbPKDisabled = true;
    if (mGroundState.mfHeightAboveGround > kZethFallHeight)
    {
        mFlagsB.mbFellFromHeight = true;
        mFlagsB.mbKnockdownForward = true;
        if (mpAnimOb)
        {
            mpAnimOb->RequestAnim("death_fall_start", kZethDeathBlend);
            mpAnimOb->QueueAnim("death_fall_cycle", kZethDeathBlend);
        }
    }
    mfStunTimeLeft = mpParams ? mpParams->mfStunTime : 0.0f;
    if (!g_QexIniData.muCheatDontDropWhenHit)
        ClearPKMode(true);
    if (mpParams)
        _vibrationPlay(mpParams->mpKnockdownVib);

    _sendEventToScript(sKnockedDownEvent);
}

// A knocked-down alien lies while its stun time runs down on the ground, then
// gets up, invulnerable, and takes its weapons, jetpack and psychokinesis back.
void CGameOidZeth::_manageStunned(float dt)
{
    if (!mFlagsB.mbKnockedDown)
        return;
    if (!_groundStateIsAirborne())
        mfStunTimeLeft -= dt;
    if (mfStunTimeLeft > 0.0f)
        return;
    if (mFlagsB.mbStunned || mFlagsB.mbFellFromHeight)
    {
        mFlagsB.mbStunned = false;
        mFlagsB.mbBumped = false;
        mFlagsB.mbFellFromHeight = false;
        mFlagsB.mbGettingUp = true;
        mKnockdownInvulnerableTimer.Start();
        mfStunTimeLeft = mpParams ? mpParams->mfStunGetUpTime : 0.0f;
    }
    else if (mFlagsB.mbGettingUp)
    {
        mFlagsB.mbGettingUp = false;
        mFlagsB.mbKnockedDown = false;
        mFlagsB.mbKnockdownForward = false;
        if (!mFlagsB.mbInBodySnatch)
        {
            EnableWeapons(true);
            EnableJetpack(true);
        }
        EnablePK(true);
    }
}

// ---- death ----

void CGameOidZeth::Die(EInflictorType inflictor)
{
    // A snatched body takes the death; the release settles it.
    if (mFlagsB.mbInBodySnatch)
    {
        mePendingDeathInflictor = IsPlayerInflictor(inflictor) ? inflictor : kInflictorNone;
        return;
    }
    CGameOidLocalAvatar::Die(inflictor);
    ClearPKMode(true);
    if (mpLowHealthSound)
        mpLowHealthSound->Stop();

    mFlagsB.mbBumped = false;
    mFlagsB.mbKnockdownForward = false;
    mFlagsB.mbFellFromHeight = false;
    mFlagsB.mbGettingUp = false;
    mFlagsB.mbStunned = false;
    mFlagsB.mbKnockedDown = false;
    mFlagsB.mbInJumpAnim = false;
    mFlagsB.mbJetpackFlight = false;
    mFlagsB.mbJetpackThrusting = false;
    mFlagsB.mbPKDisabled = false;
    mFlagsB.mbWeaponsDisabled = false;
    mFlagsB.mbJetpackDisabled = false;

    mJetpackPresentation.PutAway();
    mfJetpackPutAwayDelay = 0.0f;
    if (mpCurrentWeapon)
        _weaponSwitchFrom(mpCurrentWeapon, true);
    _turnOffSubBlendAnims();

    const float height = mGroundState.mfHeightAboveGround;
    if (mFlagsA.mbDiedInWater && height > kZethDrownDepth)
    {
        meDeathKind = kDeathInWater;
        if (mpAnimOb)
            mpAnimOb->RequestAnim("death_water", kZethDeathBlend);
    }
    else if (height > kZethFallHeight)
    {
        meDeathKind = kDeathFalling;
        if (mpAnimOb)
        {
            mpAnimOb->RequestAnim("death_fall_start", kZethDeathBlend);
            mpAnimOb->QueueAnim("death_fall_cycle", kZethDeathBlend);
        }
    }
    else
    {
        meDeathKind = kDeathOnGround;
        if (mpAnimOb)
            mpAnimOb->RequestAnim("death", kZethDeathBlend);
    }

    LuaLibQex::SetContextualZeth(this);
    CScriptCallSeam::Call("GBL_OnPlayerDying", nullptr, 0);
    LuaLibQex::SetContextualZeth(nullptr);

    zethFreezeDeathView(GetLocalPlayer());
    mPhysicsBody.SetVelocity(Qorv::Vector3(0.0f, 0.0f, 0.0f));
    mPhysicsBody.SetAngularVelocity(Qorv::Vector3(0.0f, 0.0f, 0.0f));
    CInventoryManager::Instance()->IncrementItemCount(
        CInventoryManager::InventoryItemSpec(CInventoryManager::kItemOnFootDeaths));
}

// The body settles while dead: it falls to the ground, lands from a fall, or
// hovers just below the water's surface.
void CGameOidZeth::_onDeath(float dt)
{
    Qorv::Vector3 p = mPosition;
    switch (meDeathKind)
    {
        case kDeathOnGround:
            _runGroundState(p, dt);
            break;
        case kDeathFalling:
        {
            const bool wasAirborne = _groundStateIsAirborne();
            _runGroundState(p, dt);
            if (wasAirborne && !_groundStateIsAirborne() && mpAnimOb)
                mpAnimOb->RequestAnim("death_fall_land", 0.0f);
            break;
        }
        case kDeathInWater:
            if (const CWaterHeightManager* water = CWaterHeightManager::Instance())
            {
                const float depth = water->GetWaterHeight(p.x, p.z) - p.y;
                if (depth < kZethFloatDepthMin)
                    p.y -= dt;
                if (depth > kZethFloatDepthMax)
                    p.y += dt;
            }
            break;
    }
    mPosition = p;
    if (_groundStateIsAirborne())
        _setRidingVehicle(nullptr);
    else
        _setRidingVehicle(CRidableVehicle::GetRidingVehicleFromBody(mGroundState.mpGroundBody));
    _updateVehicleRiding(dt);
    if (mpAnimOb)
    {
        Qorv::Quat rot;
        Qorv::muBuildQuatFromYaw(rot, mfYaw);
        mpAnimOb->SetControlPosRot(mPosition, rot);
    }
}

void CGameOidZeth::_checkForWaterDeath()
{
    if (!_isUnderWater() || g_QexIniData.muCheatDontDieInWater)
        return;
    if (mFlagsB.mbInBodySnatch)
    {
        ReleaseBodySnatch();
    }
    else
    {
        mFlagsA.mbDiedInWater = true;
        Die(kInflictorNone);
    }
    if (mpParams)
        zethPlaySoundAt(mpParams->mpSplashSoundRef, mPosition);
}

// ---- respawn ----

void CGameOidZeth::Respawn(const Qorv::Vector3& pos, float yaw, ERespawnType type)
{
    bool dropOff = type == kRespawnAtLandingPad && IsActive();
    CGameOidUfo* ufo = dropOff ? CSharedAvatarManager::Instance()->GetUfo() : nullptr;
    if (dropOff && !ufo)
    {
        // The saucer may be switched off: the alien stands at the pad instead.
        Qorv::Log::Warning("Zeth", "player %d respawns at a landing pad without a saucer; at (%g, %g, %g) instead",
                           GetPlayerId(), static_cast<double>(pos.x), static_cast<double>(pos.y),
                           static_cast<double>(pos.z));
        dropOff = false;
        type = kRespawnAtPoint;
    }
    if (dropOff)
    {
        Qorv::Vector3 hatch;
        Qorv::Vector3 exit;
        ufo->GetHatchEntryPoint(hatch);
        ufo->CalcEnterExitTriggerPosition(exit);
        SetMotionControlledUfoExit(hatch, exit, yaw, 0);
        CGameOidLocalAvatar::Respawn(hatch, yaw, type);
    }
    else
    {
        CGameOidLocalAvatar::Respawn(pos, yaw, type);
    }

    if (mpCurrentWeapon)
        _weaponSwitchTo(mpCurrentWeapon);

    const SScriptArg avatar[] = {SScriptArg::String("Zeth")};
    LuaLibQex::SetContextualZeth(this);
    CScriptCallSeam::Call("GBL_OnPlayerDeath", avatar, 1);
    LuaLibQex::SetContextualZeth(nullptr);

    _sendEventToScript(sRespawnEvent);

    for (CWeapon* weapon : mapWeapons)
        if (weapon)
            weapon->GiveAmmo(weapon->GetMaxAmmo());
}

void CGameOidZeth::ResetAvatar()
{
    CGameOidLocalAvatar::ResetAvatar();
    if (mpLowHealthSound)
        mpLowHealthSound->Stop();
    mFlagsA.mbDiedInWater = false;
}
