/*
 * Makes a B_Distraction from a block whose radius must come from the data. The constructor marks
 * the radius with NaN, loading may overwrite it, and _onPostStuff turns a mark that is still there
 * into 0, so code that runs after it doesn't meet the NaN.
 */
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Distraction.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/behaviors/B_Distraction.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Distraction, CParamBlockBehavior)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_Distraction)

// The radius has no default: NaN marks it unread until the stream gives it.
CParamBlockBehavior_Distraction::CParamBlockBehavior_Distraction()
    : mfRadiusOfEffect(std::numeric_limits<float>::quiet_NaN())
{}

CParamBlockBehavior_Distraction::~CParamBlockBehavior_Distraction() = default;

B_Base* CParamBlockBehavior_Distraction::MakeBehavior() const
{
    return new B_Distraction(this);
}

uint32_t CParamBlockBehavior_Distraction::_onPostStuff()
{
    const uint32_t result = CParamBlockBehavior::_onPostStuff();
    if (result != 0)
        return result;
    // NaN differs from every value, itself included, so isnan is needed and == would not find it.
    // A radius of 0 given in the data passes without the warning, which an ordinary default of 0
    // could not tell from a missing one.
    if (std::isnan(mfRadiusOfEffect))
    {
        Qorv::Log::Warning("AI", "\"%s\": no \"Radius of Effect\"; the distraction spreads to nobody", GetName());
        // An ordered comparison with NaN is false whichever way round it is written; 0 gives later
        // distance tests a definite answer.
        mfRadiusOfEffect = 0.0f;
    }
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockBehavior_Distraction::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockBehavior_Distraction;
    const Field fields[] = {
        {Qorv::kPropertyTypeFloat, "Duration", offsetof(P, mfDuration)},
        {Qorv::kPropertyTypeFloat, "Radius of Effect", offsetof(P, mfRadiusOfEffect)},
        {Qorv::kPropertyTypeInt, "Contagious Depth", offsetof(P, muContagiousDepth)},
        {Qorv::kPropertyTypeBool, "Last Forever", offsetof(P, mbLastForever)},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
