/*
 * Gives the bolt its type data, GetAs and destructor.
 */
#include "game/weapons/CProjectileIonBolt.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CProjectileIonBolt)
QORV_DEFINE_GETAS(CProjectileIonBolt, CProjectile)

CProjectileIonBolt::~CProjectileIonBolt() = default;
