/*
 * Launches missiles that carry the weapon's current target. The owner supplies the start point
 * beforehand through SetLaunchPosition, and GetProjectileStartPos reads it back for the shot.
 */
#include "game/weapons/CWeaponTurretLauncher.h"

#include "framework/object/CRuntimeTypeInfo.h"
#include "game/weapons/projectiles/CMissile.h"

QORV_DEFINE_RUNTIME_CLASS(CWeaponTurretLauncher)
QORV_DEFINE_GETAS(CWeaponTurretLauncher, CWeapon)

CWeaponTurretLauncher::~CWeaponTurretLauncher() = default;

bool CWeaponTurretLauncher::_setWeaponParams(const CParamBlockWeapon* params)
{
    mpParamBlock = nullptr;
    if (!CWeapon::_setWeaponParams(params) || !params)
        return false;
    mpParamBlock = _tuningAs<CParamBlockTurretLauncher>(params);
    return mpParamBlock != nullptr;
}

void CWeaponTurretLauncher::SetLaunchPosition(const Qorv::Vector3& pos)
{
    mLaunchPosition = pos;
    // A separate flag marks the position as given, so the world origin remains a usable launch
    // point. Nothing here clears it again.
    mbLaunchPositionSet = true;
}

void CWeaponTurretLauncher::GetProjectileStartPos(Qorv::Vector3& out)
{
    out = mbLaunchPositionSet ? mLaunchPosition : mPosition;
}

void CWeaponTurretLauncher::_initProjectile(CSimpleProjectile* projectile)
{
    // A projectile that is not a CMissile is left without a target.
    if (auto* missile = projectile ? static_cast<CMissile*>(projectile->GetAs(&CMissile::s_ClassInfo)) : nullptr)
        missile->SetTarget(_getTarget());
}
