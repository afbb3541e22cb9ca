/*
 * Gives the mech block its own class identity, derived from CParamBlockAIHuman.
 */
#include "game/ai/CParamBlockAIMech.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CParamBlockAIMech)
QORV_DEFINE_GETAS(CParamBlockAIMech, CParamBlockAIHuman)
