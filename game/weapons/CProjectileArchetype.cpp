#include "game/weapons/CProjectileArchetype.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"

QORV_REGISTER_PLACEABLE(CMindBulletArchetype, CObjectArchetype)

CMindBulletArchetype::~CMindBulletArchetype() = default;
