#include "game/missions/CMissionTrigger.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"

QORV_REGISTER_PLACEABLE(CMissionTrigger, CNamedObject)
