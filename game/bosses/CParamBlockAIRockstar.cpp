#include "game/bosses/CParamBlockAIRockstar.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"

QORV_REGISTER_PLACEABLE(CParamBlockAIRockstar, CParamBlockHumanoidBoss)

CParamBlockAIRockstar::~CParamBlockAIRockstar() = default;
