/*
 * Supplies the runtime class data, GetAs and destructor; flight stays CProjectile's.
 */
#include "game/weapons/CProjectileBallLightning.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CProjectileBallLightning)
QORV_DEFINE_GETAS(CProjectileBallLightning, CProjectile)

CProjectileBallLightning::~CProjectileBallLightning() = default;
