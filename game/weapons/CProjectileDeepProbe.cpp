/*
 * Defines the probe's type data, GetAs and destructor over CProjectile.
 */
#include "game/weapons/CProjectileDeepProbe.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CProjectileDeepProbe)
QORV_DEFINE_GETAS(CProjectileDeepProbe, CProjectile)

CProjectileDeepProbe::~CProjectileDeepProbe() = default;
