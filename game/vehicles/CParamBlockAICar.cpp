#include "game/vehicles/CParamBlockAICar.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"

QORV_REGISTER_PLACEABLE(CParamBlockAICar, CNamedObject)

CParamBlockAICar::~CParamBlockAICar() = default;
