/*
 * Registers the tank's tuning block on top of the armed car's and publishes the one property it
 * adds, so that a stream can set the turret flag by its label.
 */
#include "game/vehicles/CParamBlockAITank.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockAITank, CParamBlockAICarArmed)
QORV_REGISTER_PROPERTY_LIST(CParamBlockAITank)

CParamBlockAITank::~CParamBlockAITank() = default;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockAITank::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::kPropertyTypeBool, "Turret",
                                 static_cast<unsigned int>(offsetof(CParamBlockAITank, mbTurret)));
    // A failed registration only logs a warning; mbTurret then keeps its default of false.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockAITank", "a property type is not registered or a name repeats; not all "
                                                "properties are read");
}
#pragma GCC diagnostic pop
