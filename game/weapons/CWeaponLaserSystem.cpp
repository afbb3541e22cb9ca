/*
 * Shoots at the player's saucer whenever the targeter or the owner pulls the trigger. Accepting a
 * parameter block sets up the targeter with it and enables it; after that, selecting and
 * deselecting the weapon turn it on and off. A shot is allowed only while the saucer is in the
 * world, and its direction runs from the weapon to the saucer.
 */
#include "game/weapons/CWeaponLaserSystem.h"

#include "engine/core/math/VectorMath.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CSharedAvatarManager.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CWeaponLaserSystem)
QORV_DEFINE_GETAS(CWeaponLaserSystem, CWeapon)

namespace {

CGameOidLocalAvatar* laserSaucerInWorld()
{
    CGameOidLocalAvatar* ufo = CSharedAvatarManager::Instance()->GetUfoAvatar();
    return ufo && ufo->IsEnabled() ? ufo : nullptr;
}

} // namespace

CWeaponLaserSystem::~CWeaponLaserSystem() = default;

bool CWeaponLaserSystem::_setWeaponParams(const CParamBlockWeapon* params)
{
    // Cleared first, so a block refused for its class or its missing archetype leaves no older
    // tuning behind.
    mpParamBlock = nullptr;
    if (!CWeapon::_setWeaponParams(params) || !params)
        return false;
    auto* laser = _tuningAs<CParamBlockLaserSystem>(params);
    if (!laser)
        return false;
    if (!laser->GetProjectileArchetype())
    {
        Qorv::Log::Error("Weapons", "a laser system block without \"Projectile Archetype\" cannot fire");
        return false;
    }
    mpParamBlock = laser;
    if (!mTargeter.Initialize(laser, this))
        return false;
    mTargeter.Enable();
    return true;
}

void CWeaponLaserSystem::_switchFrom()
{
    CWeapon::_switchFrom();
    if (mTargeter.IsEnabled())
        mTargeter.Disable();
}

void CWeaponLaserSystem::_switchTo()
{
    CWeapon::_switchTo();
    // Tested because _setWeaponParams may already have enabled the targeter before the weapon is
    // selected.
    if (!mTargeter.IsEnabled())
        mTargeter.Enable();
}

bool CWeaponLaserSystem::_canFireProjectile()
{
    return laserSaucerInWorld() != nullptr;
}

void CWeaponLaserSystem::_calcProjectileAimVector(Qorv::Vector3& out)
{
    CGameOidLocalAvatar* ufo = CSharedAvatarManager::Instance()->GetUfoAvatar();
    if (!ufo)
    {
        // Without a saucer the weapon's own aim is used, so out is written on both paths.
        out = mAimDirection;
        return;
    }
    Qorv::Vector3 at;
    ufo->GetProvidedPos(at);
    // A weapon at (4, 0, 0) and a saucer at (10, 0, 0) differ by (6, 0, 0), which gives the
    // direction (1, 0, 0).
    out = Qorv::VectorNormalisedOrZ(at - mPosition);
}
