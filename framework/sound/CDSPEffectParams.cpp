/*
 * Publishes the fields of the embedded mSettings as editable properties and ties the object's
 * enabled state to the sound manager's global effect. Enabling asks the manager to turn the effect
 * on and disabling asks it to turn the same effect off, each time with this object as both effect
 * and owner. The auto-enable flag is cleared after loading, and the destructor makes the manager
 * forget the object.
 */
#include "framework/sound/CDSPEffectParams.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "framework/sound/SoundManager.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CDSPEffectParams, CNamedObject)
QORV_SHARED_DEFINITION(CDSPEffectParams)
QORV_REGISTER_PROPERTY_LIST(CDSPEffectParams)

CDSPEffectParams::~CDSPEffectParams()
{
    // The manager is given this pointer when the effect is turned on, so it has to drop it before
    // the memory goes.
    SoundManager::ForgetDSPEffect(this);
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CDSPEffectParams::InitPropertyList()
{
    using Qorv::FloatProperty;
    // Each property offset is counted from the start of the object: the place of mSettings plus
    // the field's place inside SDSPEffectSettings.
    const std::size_t base = offsetof(CDSPEffectParams, mSettings);
    // 0 none, 1 to 5 reverbs, 6 to 9 delays.
    sPropertyList.AddNewEnumProperty("Effect Type", base + offsetof(SDSPEffectSettings, muType),
                                     Qorv::PropertyValues::Range(0, 9));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Wet volume", base + offsetof(SDSPEffectSettings, mfWet));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Delay for echo/delay effect",
                                 base + offsetof(SDSPEffectSettings, mfDelay));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Feedback for echo/delay effect",
                                 base + offsetof(SDSPEffectSettings, mfFeedback));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Fade in time", base + offsetof(SDSPEffectSettings, mfFadeIn));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Fade out time",
                                 base + offsetof(SDSPEffectSettings, mfFadeOut));
}
#pragma GCC diagnostic pop

// Only an explicit enable, a zone or a script switches the effect on.
uint32_t CDSPEffectParams::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    // A base failure is passed on unchanged, with the auto-enable flag left as it was.
    if (result != 0)
        return result;
    _clearFlags(kFlagAutoEnable);
    return 0;
}

void CDSPEffectParams::_onEnable()
{
    CNamedObject::_onEnable();
    // The second argument is the owner. A trigger zone passes itself there instead, which keeps
    // its request for the same effect apart from this one.
    SoundManager::TurnOnDSPEffect(this, this);
}

void CDSPEffectParams::_onDisable()
{
    CNamedObject::_onDisable();
    SoundManager::TurnOffDSPEffect(this, this);
}
