/*
 * Builds a car's mounted weapon from its parameter block and gates every shot. The weapon is made
 * when the block is set; later requests enter through AIDesireRangeAttack, which checks the car's
 * condition and hands over to _fireWeapon. That asks _readyToFire, which owns the pacing through
 * two timers, then aims, pulls the trigger once and reports the shot. The enabled flag is shared
 * state: requests test it, and deleting the weapons clears it.
 */
#include "game/bosses/cars/CGameOidAICarArmed.h"

#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Random.h"
#include "engine/core/system/CallTrace.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/bosses/cars/CParamBlockAICarArmed.h"
#include "game/hud/CQEXHud.h"
#include "game/weapons/CParamBlockLaserSystem.h"
#include "game/weapons/CParamBlockTurretLauncher.h"
#include "game/weapons/CParamBlockWeaponGenericGun.h"
#include "game/weapons/CWeaponGenericGun.h"
#include "game/weapons/CWeaponLaserSystem.h"
#include "game/weapons/CWeaponTurretLauncher.h"
#include "game/world/CZethProximityLeash.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAICarArmed)
QORV_DEFINE_GETAS(CGameOidAICarArmed, CGameOidAICar)

namespace {

// The weapon a weapon block's class calls for; null for any other kind.
CWeapon* makeMountedWeapon(CParamBlockWeapon* params)
{
    // The result is a bare, uninitialised weapon that the caller owns.
    if (!params)
        return nullptr;
    if (params->GetAs(&CParamBlockWeaponGenericGun::s_ClassInfo))
        return new CWeaponGenericGun();
    if (params->GetAs(&CParamBlockTurretLauncher::s_ClassInfo))
        return new CWeaponTurretLauncher();
    if (params->GetAs(&CParamBlockLaserSystem::s_ClassInfo))
        return new CWeaponLaserSystem();
    return nullptr;
}

} // namespace

CGameOidAICarArmed::~CGameOidAICarArmed() = default;

void CGameOidAICarArmed::SetAIParameterBlock(const CParamBlockAI_Base* block)
{
    CGameOidAICar::SetAIParameterBlock(block);
    mpArmedBlock = block ? static_cast<const CParamBlockAICarArmed*>(
                               const_cast<CParamBlockAI_Base*>(block)->GetAs(&CParamBlockAICarArmed::s_ClassInfo))
                         : nullptr;
    if (!mpArmedBlock)
        return;
    mReloadTimer.SetDurationSeconds(mpArmedBlock->mfReloadTime);
    CParamBlockWeapon* params = mpArmedBlock->GetWeaponParams();
    CWeapon* weapon = makeMountedWeapon(params);
    if (!weapon)
    {
        Qorv::Log::Warning("AI", "%s: an armed car fires a generic gun, a turret launcher or a laser system only",
                           GetName());
        return;
    }
    // Until SetWeapon is reached the new weapon belongs to this method, so a failed Initialize
    // must delete it here.
    if (!weapon->Initialize(this, params, false))
    {
        Qorv::Log::Error("AI", "%s: the car's weapon did not take its block", GetName());
        delete weapon;
        return;
    }
    // Replacing the weapon is no reason to switch it off.
    const bool enabled = mbWeaponEnabled;
    // The flag is put back after the call, because _deleteWeapons clears it if it runs on the way.
    SetWeapon(weapon);
    mbWeaponEnabled = enabled;
    weapon->SetOffset(Qorv::Vector3(0.0f, kWeaponHeight, 0.0f));
    weapon->SwitchTo(false);
}

// The y of the car's rotated up axis is the cosine of its tilt, so a limit of 0.9 allows about 25
// degrees of lean.
bool CGameOidAICarArmed::_isUpright(float minUpY) const
{
    Qorv::Quat rot;
    GetProvidedRot(rot);
    Qorv::Vector3 up;
    Qorv::QuatRotateVector(up, rot, Qorv::Vector3(0.0f, 1.0f, 0.0f));
    return up.y > minUpY;
}

void CGameOidAICarArmed::AIDesireRangeAttack(float projectileSpeed)
{
    CWeapon* weapon = GetWeapon();
    if (!weapon || !mbWeaponEnabled || !CanDesireChangeState() || !_isUpright(0.9f))
        return;
    // Set before the timers are consulted, so the newest requested speed is in place even when
    // this request does not fire.
    if (auto* gun = static_cast<CWeaponGenericGun*>(weapon->GetAs(&CWeaponGenericGun::s_ClassInfo)))
        gun->SetProjectileSpeedOverride(projectileSpeed);
    _fireWeapon();
}

void CGameOidAICarArmed::_fireWeapon()
{
    CWeapon* weapon = GetWeapon();
    const CParamBlockAI_Base* ai = GetAIParameterBlock();
    // This test has side effects: a true result has already started the next aim delay, so the
    // shot must follow. Without an AI block both delays are zero.
    if (!_readyToFire(weapon, mReloadTimer, mAimDelayTimer, ai ? ai->mfMinAimingDelay : 0.0f,
                      ai ? ai->mfMaxAimingDelay : 0.0f))
        return;
    Qorv::Vector3 aim;
    _calculateAimDirection(aim);
    weapon->SetAimDirection(aim);
    weapon->TriggerPress();
    weapon->TriggerRelease();
    Qorv::CallTrace::Record("CGameOidAICarArmed::_fireWeapon");
    Qorv::Log::Debug("AI", "%s fires", GetName());
    _reportShot(true);
}

// Works only on what it is given, so a tank can pace its second gun with separate timers.
bool CGameOidAICarArmed::_readyToFire(CWeapon* weapon, CGameClockTimer& reload, CGameClockTimer& aimDelay,
                                      float minDelay, float maxDelay)
{
    if (!weapon || reload.IsRunning())
        return false;
    if (weapon->NeedsToReload())
    {
        reload.Start();
        weapon->Reload();
        return false;
    }
    if (aimDelay.IsRunning())
        return false;
    // The delay drawn here holds back the next shot, not this one. With delays of 0.5 and 1.5 it
    // is 0.5 plus a random part of 1.0.
    aimDelay.SetDurationSeconds(minDelay + Qorv::frand(maxDelay - minDelay));
    aimDelay.Start();
    return true;
}

void CGameOidAICarArmed::_reportShot(bool blip)
{
    if (blip)
        if (CQEXHud* hud = CQEXHud::Instance())
            hud->FlashShooter(this);
    CZethProximityLeash::OnEnemyFired();
}

void CGameOidAICarArmed::_handleDyingLogic()
{
    CGameOidAICar::_handleDyingLogic();
    if (CWeapon* weapon = GetWeapon())
        weapon->SwitchFrom(true);
}

// With the flag down, AIDesireRangeAttack turns requests away.
void CGameOidAICarArmed::_deleteWeapons()
{
    CGameOidAICar::_deleteWeapons();
    mbWeaponEnabled = false;
}
