/*
 * Ties CMissile to its runtime class; its flight is CProjectile's.
 */
#include "game/weapons/CMissile.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CMissile)
QORV_DEFINE_GETAS(CMissile, CProjectile)

CMissile::~CMissile() = default;
