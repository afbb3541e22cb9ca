/*
 * Registers the settings of a civilian's stroll and hands the block to each B_Wander it makes.
 * There is no post or link step here, so distances and times stay in the units of the data, unlike
 * the travel block's squared threshold.
 */
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Wander.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/behaviors/B_Wander.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Wander, CParamBlockBehavior_Base)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_Wander)

CParamBlockBehavior_Wander::~CParamBlockBehavior_Wander() = default;

B_Base* CParamBlockBehavior_Wander::MakeBehavior() const
{
    return new B_Wander(this);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockBehavior_Wander::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockBehavior_Wander;
    // The labels are the keys that data uses, so renaming one cuts it off from existing data. A
    // value that the data leaves out keeps the default set in the class.
    const Field fields[] = {
        {Qorv::kPropertyTypeFloat, "Wander Chance", offsetof(P, mfWanderChance)},
        {Qorv::kPropertyTypeFloat, "Wander Radius", offsetof(P, mfWanderRadius)},
        {Qorv::kPropertyTypeFloat, "Human Interact Chance", offsetof(P, mfHumanInteractChance)},
        {Qorv::kPropertyTypeFloat, "Human Interact Min Time", offsetof(P, mfHumanInteractMinTime)},
        {Qorv::kPropertyTypeFloat, "Human Interact Max Time", offsetof(P, mfHumanInteractMaxTime)},
        {Qorv::kPropertyTypeBool, "Run", offsetof(P, mbRun)},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
