#include "game/props/CParamBlockStunAndDamage.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CParamBlockStunAndDamage)
QORV_DEFINE_GETAS(CParamBlockStunAndDamage, CNamedObject)
