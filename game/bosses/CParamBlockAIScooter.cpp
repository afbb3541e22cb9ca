/*
 * Registers the scooter's tuning block as a kind of car block and adds its single float row, the
 * wheel animation speed, to the property list.
 */
#include "game/bosses/CParamBlockAIScooter.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockAIScooter, CParamBlockAICar)
QORV_REGISTER_PROPERTY_LIST(CParamBlockAIScooter)

CParamBlockAIScooter::~CParamBlockAIScooter() = default;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockAIScooter::InitPropertyList()
{
    // The value is used as entered, with no conversion after loading; the offset is narrowed to
    // the unsigned int passed here.
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeFloat, "Wheel Anim MetersPerSecond",
                                 static_cast<unsigned int>(offsetof(CParamBlockAIScooter, mfWheelAnimMetersPerSecond)));
    // Must follow the add above, whose outcome it reports; a failure is only logged.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockAIScooter", "a property type is not registered or a name repeats; not all "
                                                   "properties are read");
}
#pragma GCC diagnostic pop
