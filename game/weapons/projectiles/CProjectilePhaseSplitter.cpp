#include "game/weapons/projectiles/CProjectilePhaseSplitter.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CProjectilePhaseSplitter)
QORV_DEFINE_GETAS(CProjectilePhaseSplitter, CProjectile)

CProjectilePhaseSplitter::~CProjectilePhaseSplitter() = default;
