/*
 * Gives the grenade its type data, GetAs and destructor.
 */
#include "game/weapons/CProjectileGrenade.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CProjectileGrenade)
QORV_DEFINE_GETAS(CProjectileGrenade, CProjectile)

CProjectileGrenade::~CProjectileGrenade() = default;
