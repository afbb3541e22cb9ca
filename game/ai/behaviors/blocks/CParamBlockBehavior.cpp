#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockBehavior)
QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Base, CParamBlockBehavior)

CParamBlockBehavior::~CParamBlockBehavior() = default;

B_Base* CParamBlockBehavior::MakeBehavior() const
{
    return nullptr;
}

void CParamBlockBehavior::_reportWrongClass(const char* label) const
{
    Qorv::Log::Warning("AI", "\"%s\": \"%s\" names an object of the wrong class; it counts as unset", GetName(), label);
}

CParamBlockBehavior_Base::~CParamBlockBehavior_Base() = default;
