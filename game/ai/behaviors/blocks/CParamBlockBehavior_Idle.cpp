/*
 * Registers a placeable block that carries no settings, so MakeBehavior only has to allocate a new
 * B_Idle for each call.
 */
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Idle.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/behaviors/B_Idle.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Idle, CParamBlockBehavior)

CParamBlockBehavior_Idle::~CParamBlockBehavior_Idle() = default;

B_Base* CParamBlockBehavior_Idle::MakeBehavior() const
{
    return new B_Idle();
}
