#include "game/weapons/CWeaponShrinkRay.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CWeaponShrinkRay)
QORV_DEFINE_GETAS(CWeaponShrinkRay, CWeapon)

CWeaponShrinkRay* CWeaponShrinkRay::spFirstLocal = nullptr;
