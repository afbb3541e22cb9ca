/*
 * Registers the AI car's tuning block as a placeable class and shared definition, and defines its
 * destructor.
 */
#include "game/vehicles/CParamBlockAICar.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"

QORV_REGISTER_PLACEABLE(CParamBlockAICar, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockAICar)

CParamBlockAICar::~CParamBlockAICar() = default;
