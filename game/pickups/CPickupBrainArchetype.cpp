/*
 * Registers the brain archetype as a placeable class and overrides object creation so that it
 * yields a new CPickupBrain.
 */
#include "game/pickups/CPickupBrainArchetype.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/pickups/CPickupBrain.h"

QORV_REGISTER_PLACEABLE(CPickupBrainArchetype, CPickupObjectArchetype)

CPickupBrainArchetype::~CPickupBrainArchetype() = default;

CGameObject* CPickupBrainArchetype::_makeObject()
{
    return new CPickupBrain();
}
