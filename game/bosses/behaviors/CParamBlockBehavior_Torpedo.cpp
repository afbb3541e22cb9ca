/*
 * Registers the torpedo's block and makes a B_Torpedo from it; with no properties to read, it has
 * no post or link step of its own.
 */
#include "game/bosses/behaviors/CParamBlockBehavior_Torpedo.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/bosses/behaviors/B_Torpedo.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Torpedo, CParamBlockBehavior)

CParamBlockBehavior_Torpedo::~CParamBlockBehavior_Torpedo() = default;

B_Base* CParamBlockBehavior_Torpedo::MakeBehavior() const
{
    return new B_Torpedo(this);
}
