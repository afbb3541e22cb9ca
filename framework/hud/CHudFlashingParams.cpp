/*
 * Binds the four authored values of a flashing recipe, two times in seconds and two colours, to
 * the fields of the object; it holds no flashing logic of its own.
 */
#include "framework/hud/CHudFlashingParams.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/gfx/device/ColorProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CHudFlashingParams, CNamedObject)
QORV_SHARED_DEFINITION(CHudFlashingParams)
QORV_REGISTER_PROPERTY_LIST(CHudFlashingParams)

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CHudFlashingParams::InitPropertyList()
{
    using Qorv::ColorProperty;
    using Qorv::FloatProperty;
    // All four are bound by offset, so each recipe has its own values. The member initialisers
    // give 0 seconds for both times and the same colour, 255 in all four components, for both
    // colours, so a visible flash needs at least one colour authored.
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Flashing Duration", offsetof(CHudFlashingParams, mfDuration));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Period", offsetof(CHudFlashingParams, mfPeriod));
    sPropertyList.AddNewProperty(ColorProperty::kTypeId, "Flash Color 0", offsetof(CHudFlashingParams, mColor0));
    sPropertyList.AddNewProperty(ColorProperty::kTypeId, "Flash Color 1", offsetof(CHudFlashingParams, mColor1));
}
#pragma GCC diagnostic pop
