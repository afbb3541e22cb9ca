/*
 * Holds the shot's type data, GetAs and destructor over CProjectile.
 */
#include "game/weapons/CProjectileZombieGun.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CProjectileZombieGun)
QORV_DEFINE_GETAS(CProjectileZombieGun, CProjectile)

CProjectileZombieGun::~CProjectileZombieGun() = default;
