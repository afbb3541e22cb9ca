/*
 * Runs a boss tank with a visible rider and a weapon that must charge before it fires. _fireWeapon
 * only presses the trigger and starts the charge timer; _updateCharge, called from
 * PreCollideUpdate, later aims and releases it, while a hit in _takeDamage cancels it. The
 * weapon's held trigger is the shared sign that a charge is under way, and the reload and
 * aim-delay timers hold back the next one. The parameter block has to be set before _onInit makes
 * the rider, because the rider's archetype comes from it.
 */
#include "game/bosses/CGameOidAIRavekTank.h"

#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/motion/CForceAttachBoneController.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/render/CEffectShaders.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/bosses/CParamBlockAIRavekTank.h"
#include "game/bosses/behaviors/B_TankCombat.h"
#include "game/props/StunZoneManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/weapons/CWeapon.h"
#include "game/world/CZethProximityLeash.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAIRavekTank)
QORV_DEFINE_GETAS(CGameOidAIRavekTank, CGameOidAITank)

CGameOidAIRavekTank::CGameOidAIRavekTank()
{
    // The mech's throw targeting passes bosses by.
    _setAIFlag(kAIFlagBoss, true);
}

// The charge effect, its sound and the rider are made by this class and are destroyed here with
// it.
CGameOidAIRavekTank::~CGameOidAIRavekTank()
{
    CVisual::DestroyObject(mpChargeEffect);
    mpChargeEffect = nullptr;
    SoundManager::DestroySound(mpChargeSound);
    mpChargeSound = nullptr;
    CVisual::DestroyObject(mpRider);
    mpRider = nullptr;
}

void CGameOidAIRavekTank::SetAIParameterBlock(const CParamBlockAI_Base* block)
{
    CGameOidAITank::SetAIParameterBlock(block);
    // A block of another type gives null here, and the code below then does without a rider,
    // charge effect and blast. GetAs is reached through a const_cast, but the result is stored as
    // const again.
    mpRavekParams = block ? static_cast<const CParamBlockAIRavekTank*>(
                                const_cast<CParamBlockAI_Base*>(block)->GetAs(&CParamBlockAIRavekTank::s_ClassInfo))
                          : nullptr;
    if (!mpRavekParams)
        return;
    // Effect and sound are made once: a later block changes the numbers but keeps the ones already
    // made. The effect starts disabled and is shown only while charging.
    if (auto* effect = ObjectReferenceAs<CVisualArchetype>(mpRavekParams->mpChargeEffect); effect && !mpChargeEffect)
    {
        mpChargeEffect = effect->MakeVisual();
        CVisual::SetEnabled(mpChargeEffect, false);
    }
    if (auto* sound = ObjectReferenceAs<CSoundArchetype>(mpRavekParams->mpChargeSound); sound && !mpChargeSound)
        mpChargeSound = SoundManager::CreatePersistent(sound);
}

uint32_t CGameOidAIRavekTank::_onInit()
{
    const uint32_t result = CGameOidAITank::_onInit();
    if (result != 0)
        return result;
    _makeRider();
    if (mpRavekParams)
        mHitFlash.SetParams(&mpRavekParams->mDamageColorParams);
    return 0;
}

void CGameOidAIRavekTank::_makeRider()
{
    auto* archetype =
        mpRavekParams ? ObjectReferenceAs<CAnimObjectArchetype>(mpRavekParams->mpRiderArchetype) : nullptr;
    if (!archetype || mpRider)
        return;
    CVisual* made = archetype->MakeVisual();
    mpRider = made ? static_cast<CAnimObject*>(made->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
    // A visual that is not an animated object cannot serve as the rider, so it is destroyed at
    // once instead of being left without an owner.
    if (!mpRider)
    {
        CVisual::DestroyObject(made);
        return;
    }
    mpRider->SetAnimLooping("taunt", 0);
    mpRider->SetAnimLooping("taunt2", 0);
    if (!mpMesh)
        return;
    const Qorv::Vector3 zero(0.0f, 0.0f, 0.0f);
    (new CForceAttachBoneController(mpRider, mpMesh, kTurretBone, mpRavekParams->mRiderOffset, zero, zero))
        ->HandleAttachment();
}

void CGameOidAIRavekTank::_onEnable()
{
    // The rider is a visual of its own, so it has to be switched on and off along with the tank.
    CGameOidAITank::_onEnable();
    CVisual::SetEnabled(mpRider, true);
}

void CGameOidAIRavekTank::_onDisable()
{
    CGameOidAITank::_onDisable();
    CVisual::SetEnabled(mpRider, false);
}

B_Base* CGameOidAIRavekTank::_createFleeBehavior()
{
    return new B_TankFlee();
}

float CGameOidAIRavekTank::_getSpeedMultiplierForTurningInPlace(float yawError) const
{
    // Speed falls in a straight line as the yaw error grows: full at 0, half at half of
    // kTurnInPlaceError, and none from that error on, where the tank only turns.
    const float share = 1.0f - std::fabs(yawError) / kTurnInPlaceError;
    return share < 0.0f ? 0.0f : (share > 1.0f ? 1.0f : share);
}

bool CGameOidAIRavekTank::IsCharging() const
{
    const CWeapon* weapon = GetWeapon();
    return weapon && weapon->IsTriggerHeld();
}

// ---- the charged shot ----

void CGameOidAIRavekTank::_fireWeapon()
{
    CWeapon* weapon = GetWeapon();
    // A call during a charge or reload does nothing, so repeated calls cannot restart the charge
    // timer.
    if (!weapon || weapon->IsTriggerHeld() || mReloadTimer.IsRunning())
        return;
    if (weapon->NeedsToReload())
    {
        mReloadTimer.Start();
        weapon->Reload();
        return;
    }
    if (mAimDelayTimer.IsRunning())
        return;
    const CGameOid* focus = GetMostInterestingObject();
    const CParamBlockAIRavekTank* block = mpRavekParams;
    // The charge time depends on the focus at the moment the trigger is pressed; a change of focus
    // later does not alter it. Without a focus the normal time applies.
    const float seconds = !block                                          ? 0.0f
                          : focus && focus->GetGameOidType() == kTagGorbo ? block->mfChargeTimeVsGorbo
                                                                          : block->mfChargeTime;
    mChargeTimer.SetDurationSeconds(seconds);
    mChargeTimer.Start();
    weapon->TriggerPress();
    CVisual::SetEnabled(mpChargeEffect, true);
    if (mpChargeSound)
        mpChargeSound->Play();
    Qorv::Log::Debug("Tanks", "%s charges for %.1f s", GetName(), static_cast<double>(seconds));
}

void CGameOidAIRavekTank::_restartAimDelay()
{
    const CParamBlockAI_Base* ai = GetAIParameterBlock();
    const float lo = ai ? ai->mfMinAimingDelay : 0.0f;
    const float hi = ai ? ai->mfMaxAimingDelay : 0.0f;
    mAimDelayTimer.SetDurationSeconds(lo + Qorv::frand(hi - lo));
    mAimDelayTimer.Start();
}

void CGameOidAIRavekTank::_endCharge()
{
    CVisual::SetEnabled(mpChargeEffect, false);
    if (mpChargeSound)
        mpChargeSound->Stop();
}

void CGameOidAIRavekTank::_updateCharge(float dt)
{
    CWeapon* weapon = GetWeapon();
    // Also reached on ticks without a charge, so effect and sound are switched off however the
    // trigger came to be let go.
    if (!weapon || !weapon->IsTriggerHeld())
    {
        _endCharge();
        return;
    }
    Qorv::Vector3 muzzle;
    weapon->GetProjectileStartPos(muzzle);
    if (mpChargeEffect)
        mpChargeEffect->SetControlPos(muzzle);
    if (mpChargeSound)
        mpChargeSound->MoveToPos(muzzle, dt);
    if (mChargeTimer.IsRunning())
        return;
    _restartAimDelay();
    Qorv::Vector3 aim;
    // Aim is worked out at release and not when the charge began, so the shot follows a target
    // that moved meanwhile. It must be handed to the weapon before the trigger is released.
    _calculateAimDirection(aim);
    weapon->SetAimDirection(aim);
    weapon->TriggerRelease();
    Qorv::Log::Info("Tanks", "%s fires after a %.1f s charge", GetName(),
                    static_cast<double>(mChargeTimer.GetDuration()) / 1000.0);
    // The shot tells the proximity leash; unlike the armed car's it makes no minimap flash.
    CZethProximityLeash::OnEnemyFired();
    _endCharge();
}

// ---- per tick ----

void CGameOidAIRavekTank::PreCollideUpdate(float dt)
{
    CGameOidAITank::PreCollideUpdate(dt);
    _updateCharge(dt);
    _updateRider(dt);
    const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    const CGameOidLocalAvatar* avatar = player ? player->GetLocalAvatar() : nullptr;
    // Checked each tick while the player rides this tank; the blast timer in _blast sets how often
    // a zone is really added.
    if (avatar && avatar->GetRidingVehicle() == this)
    {
        Qorv::Vector3 target;
        avatar->GetProvidedPos(target);
        _blast(target);
    }
    _updateHitFlash(dt);
}

void CGameOidAIRavekTank::_updateRider(float dt)
{
    if (!mpRider)
        return;
    // Scaling by dt keeps the taunt rate independent of the tick length: 0.2 per second at a dt of
    // 0.05 is 0.01 per tick. A taunt may cut into the current clip, whereas the idles wait until
    // it is done.
    if (Qorv::frand1() < kTauntChancePerSecond * dt)
        mpRider->RequestAnim("taunt", kRiderBlendSeconds);
    else if (mpRider->GetAnimIsDone())
        mpRider->RequestAnim(GetEngineSoundRPM() > 0.0f ? "movingidle" : "idle", kRiderBlendSeconds);
}

void CGameOidAIRavekTank::_blast(const Qorv::Vector3& target)
{
    const CParamBlockStunAndDamage* block = mpRavekParams ? mpRavekParams->GetBlastStunAndDamage() : nullptr;
    if (!block || mBlastTimer.IsRunning())
        return;
    StunZoneManager::AddStunZone(mPosition, target, kBlastZoneFlags, this, true, block, kInflictorNone, nullptr);
    mBlastTimer.Start();
    Qorv::Log::Debug("Tanks", "%s blasts its rider off", GetName());
}

void CGameOidAIRavekTank::_updateHitFlash(float dt)
{
    if (mHitFlash.GetPhase() == CDamageColorCalculator::kPhaseIdle)
        return;
    // The flash advances before the mesh is looked up, so its time runs on even when there is
    // nothing to draw it on.
    const bool finished = mHitFlash.Update(dt) != 0;
    Qorv::GfxObject* gfx = mpMesh ? mpMesh->GetGfxObject() : nullptr;
    if (!gfx)
        return;
    if (finished)
        gfx->ClearEffectShader();
    else
        // The shader only reads the colour.
        gfx->SetEffectShader(&CConstantColorShader::GetInstance(),
                             const_cast<Qorv::Color*>(&mHitFlash.GetCurrentColor()));
}

// ---- damage ----

void CGameOidAIRavekTank::_takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                                      EInflictorType inflictor)
{
    // Health is read before and after, because only a real loss starts the flash; a hit that takes
    // nothing shows none but still cancels a charge below.
    const float before = GetHealth();
    CGameOidAICar::_takeDamage(amount, action, type, hitPos, inflictor);
    if (GetHealth() < before)
        mHitFlash.Start();
    CWeapon* weapon = GetWeapon();
    if (weapon && weapon->IsTriggerHeld())
    {
        _restartAimDelay();
        // Cancelled, not released, so the trigger is let go without the aiming and firing steps of
        // _updateCharge. The restarted aim delay keeps _fireWeapon from beginning a new charge at
        // once.
        weapon->TriggerCancel();
        _endCharge();
        Qorv::Log::Info("Tanks", "%s: the hit cancels its charge", GetName());
    }
    if (mpRider && Qorv::frand1() < kHitTauntChance)
        mpRider->RequestAnim("taunt2", kRiderBlendSeconds);
}
