/*
 * Fills in the points the armed car leaves to its kind: which weapon to install, where a shot is
 * aimed and whether the update runs at all. Requests to move a turret just store world angles and
 * a time; _aimRequestedShot reads the main pair later, so an attack has to set its angles before
 * its shot is aimed. The main weapon's switch also gates the update, while the secondary one's
 * gates a counter.
 */
#include "game/bosses/CGameOidAITank.h"

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/system/CallTrace.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/bosses/CParamBlockAITank.h"
#include "game/weapons/CParamBlockWeaponGenericGun.h"
#include "game/weapons/CWeapon.h"
#include "game/weapons/CWeaponGenericGun.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAITank)
QORV_DEFINE_GETAS(CGameOidAITank, CGameOidAICarArmed)

CGameOidAITank::~CGameOidAITank() = default;

const CParamBlockAITank* CGameOidAITank::GetTankParams() const
{
    // Looked up afresh from the armed car's block on each call, so it follows that block; one of
    // another class gives null.
    auto* block = const_cast<CParamBlockAICarArmed*>(mpCarParams);
    return block ? static_cast<const CParamBlockAITank*>(block->GetAs(&CParamBlockAITank::s_ClassInfo)) : nullptr;
}

void CGameOidAITank::_arm()
{
    Qorv::CallTrace::Record("CGameOidAITank::_onInit");
    CParamBlockWeapon* params = mpCarParams ? mpCarParams->GetWeaponParams() : nullptr;
    // The gun made below is handed these parameters, so another weapon's block must not reach it.
    // On this path nothing is installed, which is one reason the position getters allow for a null
    // weapon.
    if (!params || !params->GetAs(&CParamBlockWeaponGenericGun::s_ClassInfo))
    {
        Qorv::Log::Error("AI", "%s: a tank's \"Weapon Params\" must be a generic gun block", GetName());
        return;
    }
    _installWeapon(new CWeaponGenericGun(), params);
}

void CGameOidAITank::AIDesireMoveTurret(float yaw, float pitch)
{
    mfTurretTargetYaw = yaw;
    mfTurretTargetPitch = pitch;
    // Stamped even when the angles are unchanged, so the time tells how recent the request is.
    muTurretRequestTime = CGameTimer::GetMilliseconds();
}

void CGameOidAITank::AIDesireMoveSecondaryWeapon(float yaw, float pitch)
{
    mfSecondaryTargetYaw = yaw;
    mfSecondaryTargetPitch = pitch;
    muSecondaryRequestTime = CGameTimer::GetMilliseconds();
}

Qorv::Vector3 CGameOidAITank::GetMainWeaponPosition() const
{
    const CWeapon* weapon = GetWeapon();
    return weapon ? weapon->GetPos() : GetPosition();
}

void CGameOidAITank::GetMainWeaponProjectileStartPosition(Qorv::Vector3& out) const
{
    CWeapon* weapon = GetWeapon();
    if (weapon)
        weapon->GetProjectileStartPos(out);
    else
        out = GetPosition();
}

void CGameOidAITank::AIDesireSecondaryRangeAttack(float)
{
    // A request made while the weapon is off is dropped, not kept for later.
    if (mbSecondaryWeaponEnabled)
        ++muSecondaryShotRequests;
}

void CGameOidAITank::EnableWeapon(bool on)
{
    Qorv::Log::Debug("AI", "%s: main weapon %s", GetName(), on ? "enabled" : "disabled");
    mbWeaponEnabled = on;
    // With the gun off PreCollideUpdate may skip the car's update, so the trigger is let go here
    // and not left to a later tick.
    if (!on)
        if (CWeapon* weapon = GetWeapon())
            weapon->TriggerRelease();
}

// When neither condition holds, the whole of the armed car's update is skipped for that tick, not
// just its firing.
void CGameOidAITank::PreCollideUpdate(float dt)
{
    // A tank driven by a block of its own drives with its gun switched off;
    // one on the shared default fires only with its gun switched on.
    if (mbWeaponEnabled || (DrivesItself() && !_drivesTheSharedDefault()))
        CGameOidAICarArmed::PreCollideUpdate(dt);
}

void CGameOidAITank::_aimRequestedShot()
{
    Qorv::Vector3 aim;
    // A radius of 1 makes the result a unit direction. The angles are world ones, so the
    // hull-relative mfTurretYaw plays no part.
    Qorv::muFromSphericalToVec(aim, mfTurretTargetYaw, mfTurretTargetPitch, 1.0f);
    // The weapon is used without a test, so this must run only on a tank that has one.
    GetWeapon()->SetAimDirection(aim);
}
