#include "game/weapons/CWeaponShrinkRay.h"

#include "framework/object/CRuntimeTypeInfo.h"
#include "game/weapons/projectiles/CProjectileShrinkRay.h"

QORV_DEFINE_RUNTIME_CLASS(CWeaponShrinkRay)
QORV_DEFINE_GETAS(CWeaponShrinkRay, CWeapon)

CWeaponShrinkRay* CWeaponShrinkRay::spFirstLocal = nullptr;

void CWeaponShrinkRay::_update(float)
{
    if (muFlags & kFlagTriggerHeld)
        _fireProjectile();
}

void CWeaponShrinkRay::_triggerRelease()
{
    CWeapon::_triggerRelease();
    muFlags &= ~(kFlagTriggerHeld | kFlagFiring);
}

bool CWeaponShrinkRay::_setWeaponParams(const CParamBlockWeapon* params)
{
    mpParamBlock = nullptr;
    if (!CWeapon::_setWeaponParams(params) || !params)
        return false;
    // GetAs is not const; the block is only read.
    mpParamBlock = _tuningAs<CParamBlockWeaponShrinkRay>(params);
    return mpParamBlock != nullptr;
}

void CWeaponShrinkRay::_initProjectile(CSimpleProjectile* projectile)
{
    auto* shot = projectile ? static_cast<CProjectileShrinkRay*>(projectile->GetAs(&CProjectileShrinkRay::s_ClassInfo))
                            : nullptr;
    if (shot && mpParamBlock)
        shot->SetParams(mpParamBlock->mfMaxTargetMass, mpParamBlock->mbCanShrinkEnemies, mpParamBlock->GetMaxTargets());
}
