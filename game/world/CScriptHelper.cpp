/*
 * Supplies the runtime class and its cast lookup, chained to CNamedObject.
 */
#include "game/world/CScriptHelper.h"

#include "framework/object/CRuntimeTypeInfo.h"

QORV_DEFINE_RUNTIME_CLASS(CScriptHelper)
QORV_DEFINE_GETAS(CScriptHelper, CNamedObject)
