/*
 * Defines the shell's type data and destructor; CProjectile supplies its behaviour.
 */
#include "game/weapons/CProjectileCannonAmmo.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CProjectileCannonAmmo)
QORV_DEFINE_GETAS(CProjectileCannonAmmo, CProjectile)

CProjectileCannonAmmo::~CProjectileCannonAmmo() = default;
