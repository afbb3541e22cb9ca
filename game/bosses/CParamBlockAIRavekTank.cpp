#include "game/bosses/CParamBlockAIRavekTank.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"

QORV_REGISTER_PLACEABLE(CParamBlockAIRavekTank, CParamBlockAITank)

CParamBlockAIRavekTank::~CParamBlockAIRavekTank() = default;
