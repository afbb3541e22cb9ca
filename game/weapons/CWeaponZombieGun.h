#pragma once
// The alien's on-foot weapon kind; a least body until its firing comes: the
// base weapon's trigger, ammunition and mesh with a plain weapon tuning block.
#include "framework/object/PlaceableClass.h"
#include "game/weapons/CWeapon.h"

class CWeaponZombieGun : public CWeapon
{
public:
    CWeaponZombieGun() = default;
    QORV_RUNTIME_CLASS(CWeaponZombieGun)
};
