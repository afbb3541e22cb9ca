/*
 * Defines type data, GetAs and destructor; CProjectile does the rest.
 */
#include "game/weapons/CProjectileShrinkRay.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CProjectileShrinkRay)
QORV_DEFINE_GETAS(CProjectileShrinkRay, CProjectile)

CProjectileShrinkRay::~CProjectileShrinkRay() = default;
