/*
 * Registers a placeable block that carries no settings, so MakeBehavior only has to allocate a new
 * B_Null for each call.
 */
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Null.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/behaviors/B_Null.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Null, CParamBlockBehavior)

CParamBlockBehavior_Null::~CParamBlockBehavior_Null() = default;

B_Base* CParamBlockBehavior_Null::MakeBehavior() const
{
    return new B_Null();
}
