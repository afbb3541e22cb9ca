/*
 * Registers the two parent classes of the behaviour blocks and gives them a MakeBehavior that
 * returns null. A subclass that doesn't override it makes nothing, so callers must allow for null.
 */
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockBehavior)
QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Base, CParamBlockBehavior)

CParamBlockBehavior::~CParamBlockBehavior() = default;

B_Base* CParamBlockBehavior::MakeBehavior() const
{
    return nullptr;
}

CParamBlockBehavior_Base::~CParamBlockBehavior_Base() = default;
