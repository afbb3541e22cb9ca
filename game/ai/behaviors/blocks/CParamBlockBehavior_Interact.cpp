/*
 * Registers the interact block and its one property, the name of the target prop, and makes
 * B_Interact behaviours from it.
 */
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Interact.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/behaviors/B_Interact.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Interact, CParamBlockBehavior)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_Interact)

CParamBlockBehavior_Interact::~CParamBlockBehavior_Interact() = default;

B_Base* CParamBlockBehavior_Interact::MakeBehavior() const
{
    // The behaviour is given the block itself, since the target name is held here.
    return new B_Interact(this);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockBehavior_Interact::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockBehavior_Interact;
    // The offset leads to the char array inside the object, so a name has room for 31 characters
    // and the terminator.
    const Field fields[] = {
        {Qorv::kPropertyTypeString, "Interact Target's Name", offsetof(P, macInteractTargetName)},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
