#include "game/weapons/CWeaponGenericGun.h"

#include <cmath>

#include "engine/core/math/Random.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CWeaponGenericGun)
QORV_DEFINE_GETAS(CWeaponGenericGun, CWeapon)

CWeaponGenericGun::~CWeaponGenericGun() = default;

bool CWeaponGenericGun::_setWeaponParams(const CParamBlockWeapon* params)
{
    mpParamBlock = nullptr;
    if (!CWeapon::_setWeaponParams(params) || !params)
        return false;
    // GetAs is not const; the block is only read.
    mpParamBlock = _tuningAs<CParamBlockWeaponGenericGun>(params);
    if (!mpParamBlock)
        return false;
    mfLobbedSpeed = GetProjectileSpeed();
    muShotsLoaded = mpParamBlock->GetMagazineSize();
    return true;
}

void CWeaponGenericGun::_update(float)
{
    // A shot shows as firing for the tick it was fired in only.
    muFlags &= ~kFlagFiring;
}

void CWeaponGenericGun::_triggerRelease()
{
    CWeapon::_triggerRelease();
    _fireProjectile();
}

bool CWeaponGenericGun::_canFireProjectile()
{
    if (CGameTimer::GetMilliseconds() - muLastFireTime < muFireDelay)
        return false;
    if (muAmmoCount == 0 && !(mpParams && mpParams->mbInfiniteAmmo))
        return false;
    return muShotsLoaded > 0 || !mpParamBlock || mpParamBlock->GetMagazineSize() == 0;
}

void CWeaponGenericGun::_useAmmo()
{
    CWeapon::_useAmmo();
    if (mpParamBlock && mpParamBlock->GetMagazineSize() != 0 && muShotsLoaded > 0)
        --muShotsLoaded;
}

bool CWeaponGenericGun::NeedsToReload()
{
    return muShotsLoaded == 0 && mpParamBlock && mpParamBlock->GetMagazineSize() != 0;
}

void CWeaponGenericGun::Reload()
{
    if (mpParamBlock)
        muShotsLoaded = mpParamBlock->GetMagazineSize();
}

float CWeaponGenericGun::GetProjectileSpeed()
{
    return mbLobbedSpeedInForce ? mfLobbedSpeed : GetBaseProjectileSpeed();
}

float CWeaponGenericGun::CalculateAimPitch(float distance)
{
    if (!mpParamBlock)
        return 0.0f;
    const float low = mpParamBlock->mfLaunchAngleMin;
    const float high = mpParamBlock->mfLaunchAngleMax;
    if (low == 0.0f && high == 0.0f)
        return 0.0f;
    const float angle = low + Qorv::frand(high - low);
    // A flat or vertical angle has no arc to the distance: the fallback speed
    // stands in for an infinite or undefined one.
    float speedSquared = kLobFallbackSpeedSquared;
    const float sine = std::sin(2.0f * angle);
    if (sine != 0.0f)
    {
        const float x = kLobGravity * distance / sine;
        if (x >= 0.0f && std::isfinite(x))
            speedSquared = x;
    }
    mfLobbedSpeed = kLobSpeedFactor * std::sqrt(speedSquared);
    mbLobbedSpeedInForce = true;
    return angle;
}
