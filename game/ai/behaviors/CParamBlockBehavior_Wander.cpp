/*
 * Registers the wander block as placeable and makes a B_Wander from it. The behaviour keeps a
 * pointer to the block, which must stay alive while it runs.
 */
#include "game/ai/behaviors/CParamBlockBehavior_Wander.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/behaviors/B_Wander.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Wander, CParamBlockBehavior_Base)

CParamBlockBehavior_Wander::~CParamBlockBehavior_Wander() = default;

B_Base* CParamBlockBehavior_Wander::MakeBehavior() const
{
    return new B_Wander(this);
}
