#include "game/weapons/CWeaponDisintegrator.h"

#include "framework/object/CRuntimeTypeInfo.h"
#include "game/weapons/CParamBlockWeaponDisintegrator.h"

QORV_DEFINE_RUNTIME_CLASS(CWeaponDisintegrator)
QORV_DEFINE_GETAS(CWeaponDisintegrator, CWeapon)

void CWeaponDisintegrator::_update(float)
{
    if (muFlags & kFlagTriggerHeld)
        _fireProjectile();
}

void CWeaponDisintegrator::_triggerRelease()
{
    CWeapon::_triggerRelease();
    muFlags &= ~(kFlagTriggerHeld | kFlagFiring);
}

bool CWeaponDisintegrator::_setWeaponParams(const CParamBlockWeapon* params)
{
    mpTuning = nullptr;
    if (!CWeapon::_setWeaponParams(params) || !params)
        return false;
    // GetAs is not const; the block is only read.
    auto* block = const_cast<CParamBlockWeapon*>(params);
    mpTuning =
        static_cast<const CParamBlockWeaponDisintegrator*>(block->GetAs(&CParamBlockWeaponDisintegrator::s_ClassInfo));
    return mpTuning != nullptr;
}
