#include "game/bosses/CParamBlockAIScooter.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"

QORV_REGISTER_PLACEABLE(CParamBlockAIScooter, CParamBlockAICar)

CParamBlockAIScooter::~CParamBlockAIScooter() = default;
