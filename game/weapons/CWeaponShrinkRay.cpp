/*
 * Fires shrink projectiles while the trigger is held and supplies the timing with which props
 * shrink. The parameter block serves both ends: _initProjectile passes its target limits to each
 * shot, and CGameOidProp::Shrink later reads its stage times, lifespan and effect through the
 * registered ray.
 */
#include "game/weapons/CWeaponShrinkRay.h"

#include "framework/object/CRuntimeTypeInfo.h"
#include "game/props/CGameOidProp.h"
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
    // With the held flag down, _update asks for no further shots.
    muFlags &= ~(kFlagTriggerHeld | kFlagFiring);
}

bool CWeaponShrinkRay::_setWeaponParams(const CParamBlockWeapon* params)
{
    // Cleared first, so a refused block cannot leave the previous tuning in use.
    mpParamBlock = nullptr;
    if (!CWeapon::_setWeaponParams(params) || !params)
        return false;
    // GetAs is not const; the block is only read.
    mpParamBlock = _tuningAs<CParamBlockWeaponShrinkRay>(params);
    return mpParamBlock != nullptr;
}

void CWeaponShrinkRay::_initProjectile(CSimpleProjectile* projectile)
{
    // GetAs gives null for a projectile of another class, which then goes out without the block's
    // limits.
    auto* shot = projectile ? static_cast<CProjectileShrinkRay*>(projectile->GetAs(&CProjectileShrinkRay::s_ClassInfo))
                            : nullptr;
    if (shot && mpParamBlock)
        shot->SetParams(mpParamBlock->mfMaxTargetMass, mpParamBlock->mbCanShrinkEnemies, mpParamBlock->GetMaxTargets());
}

// ---- the prop's side ----

// Only the ray shrinks a prop, and it brings the tuning: nothing without a
// local player's ray.
void CGameOidProp::Shrink(int shrinker)
{
    // The timing comes from the registered ray whoever fired; shrinker is only passed on to
    // _startShrinking.
    const CWeaponShrinkRay* ray = CWeaponShrinkRay::GetFirstLocalPlayerRay();
    const CParamBlockWeaponShrinkRay* tuning = ray ? ray->GetParamBlock() : nullptr;
    if (!tuning)
        return;
    SShrinkTuning shrink;
    shrink.mfAccelTime = tuning->mfAccelTimePerShrinkStage;
    shrink.mfDecelTime = tuning->mfDecelTimePerShrinkStage;
    shrink.mfPauseTime = tuning->mfPauseTimePerShrinkStage;
    shrink.mfLifespan = tuning->mfShrunkenLifespan;
    shrink.mpEffect = tuning->GetShrinkEffect();
    _startShrinking(shrinker, shrink);
}
