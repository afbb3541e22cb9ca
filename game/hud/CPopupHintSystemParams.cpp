/*
 * Hands a level's hint settings to PopupHintSystem and describes their fields to the property
 * system. The hint system keeps a plain pointer to the linked object, so the destructor withdraws
 * it, but just when this object is the one in use. Of several params objects the last one linked
 * is in force.
 */
#include "game/hud/CPopupHintSystemParams.h"

#include <cstddef>

#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/hud/PopupHintSystem.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CPopupHintSystemParams, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CPopupHintSystemParams)

CPopupHintSystemParams::~CPopupHintSystemParams()
{
    // A second params object of a level going away leaves the one in use alone.
    if (PopupHintSystem::GetParams() == this)
        PopupHintSystem::_setHintSystemParams(nullptr);
}

// Linking replaces whatever params object was set before, without a test; the earlier one then
// finds in its destructor that it is no longer current and changes nothing.
uint32_t CPopupHintSystemParams::_onLink()
{
    PopupHintSystem::_setHintSystemParams(this);
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Each offset is paired with a property type that must match the field: two floats, one integer
// and one character array.
void CPopupHintSystemParams::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    // The string property must know the array's size, 33 with the terminator, and can be told it
    // just when the property was really added, hence the null test.
    if (Qorv::Property* p = l.AddNewProperty(Qorv::StringProperty::kTypeId, "Hint TextWindow Name",
                                             offsetof(CPopupHintSystemParams, macTextWindowName)))
        static_cast<Qorv::StringProperty*>(p)->SetCapacity(kNameSize);
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Hint TimeOut", offsetof(CPopupHintSystemParams, mfTimeOut));
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Hint Min Display Time",
                     offsetof(CPopupHintSystemParams, mfMinDisplayTime));
    l.AddNewProperty(Qorv::IntProperty::kTypeId, "Hint Max Display Times",
                     offsetof(CPopupHintSystemParams, miMaxDisplayTimes));
    if (!l.AllAdded())
        Qorv::Log::Warning("CPopupHintSystemParams", "a property type is not registered or a name repeats; not all "
                                                     "properties are read");
}
#pragma GCC diagnostic pop
