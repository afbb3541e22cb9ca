#include "game/weapons/CWeaponShrinkRay.h"

CWeaponShrinkRay* CWeaponShrinkRay::spFirstLocal = nullptr;
