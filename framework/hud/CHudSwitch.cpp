/*
 * Shows one of two sprite definitions of a HUD image, chosen by index. Enabling the object picks
 * the starting index, and TurnOn moves to the on index and sets mbOn.
 */
#include "framework/hud/CHudSwitch.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CHudSwitch, CHudSprite)
QORV_REGISTER_PROPERTY_LIST(CHudSwitch)

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CHudSwitch::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::IntProperty::kTypeId, "Off Sprite Index", offsetof(CHudSwitch, miOffIndex));
    sPropertyList.AddNewProperty(Qorv::IntProperty::kTypeId, "On Sprite Index", offsetof(CHudSwitch, miOnIndex));
    sPropertyList.AddNewProperty(Qorv::BoolProperty::kTypeId, "Start On", offsetof(CHudSwitch, mbStartOn));
}
#pragma GCC diagnostic pop

void CHudSwitch::_onEnable()
{
    // The base class enables first, so the index chosen below is the last one set.
    CHudSprite::_onEnable();
    if (mbStartOn)
        TurnOn();
    else
        SetIndex(static_cast<unsigned>(miOffIndex));
}

void CHudSwitch::TurnOn()
{
    // The flag makes repeated calls harmless: a second TurnOn returns before SetIndex and leaves
    // the image as it is.
    if (mbOn)
        return;
    mbOn = true;
    SetIndex(static_cast<unsigned>(miOnIndex));
}
