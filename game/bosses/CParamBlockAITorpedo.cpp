#include "game/bosses/CParamBlockAITorpedo.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"

QORV_REGISTER_PLACEABLE(CParamBlockAITorpedo, CParamBlockAICar)

CParamBlockAITorpedo::~CParamBlockAITorpedo() = default;
