/*
 * Overrides the video manager's skip button for the lifetime of a placed object. The property list
 * fills in the button from the level data, _onInit converts and installs it, and the destructor
 * restores the earlier one.
 */
#include "game/menus/CVideoManagerParams.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/input/Controller.h"
#include "framework/media/VideoManager.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CVideoManagerParams, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CVideoManagerParams)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CVideoManagerParams::InitPropertyList()
{
    // 0 no button, n button n - 1.
    sPropertyList.AddNewEnumProperty("Skip Button",
                                     static_cast<unsigned int>(offsetof(CVideoManagerParams, miSkipButton)),
                                     Qorv::PropertyValues::Range(0, Qorv::Controls::Controller::kButtonCount));
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CVideoManagerParams", "a property type is not registered; the skip button is not read");
}
#pragma GCC diagnostic pop

CVideoManagerParams::~CVideoManagerParams()
{
    // If the base initialisation failed, nothing was installed, and restoring would overwrite a
    // button this object had not set.
    if (mbTookOver)
        VideoManager::SetSkipButton(miPreviousSkipButton);
}

uint32_t CVideoManagerParams::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    // Shifts the stored number to the video manager's numbering: 0 becomes -1 and 1 becomes 0. It
    // must happen once only, as the field is changed in place.
    miSkipButton -= 1;
    // Must be read before the next call replaces it.
    miPreviousSkipButton = VideoManager::GetSkipButton();
    VideoManager::SetSkipButton(miSkipButton);
    mbTookOver = true;
    return 0;
}
