#include "game/bosses/CParamBlockExplodingChicken.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"

QORV_REGISTER_PLACEABLE(CParamBlockExplodingChicken, CParamBlockAICar)

CParamBlockExplodingChicken::~CParamBlockExplodingChicken() = default;
