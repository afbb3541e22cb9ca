#include "game/bosses/CParamBlockAIRockstar.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CParamBlockAIRockstar)
QORV_DEFINE_GETAS(CParamBlockAIRockstar, CParamBlockAIHuman)
