/*
 * Registers the exploding chicken's tuning block as a kind of car block, with two times and a
 * sound reference as its rows. The sound is held as an untyped pointer, limited to sound
 * archetypes by InitPropertyList and given its type by GetBeepSound.
 */
#include "game/bosses/CParamBlockExplodingChicken.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockExplodingChicken, CParamBlockAICar)
QORV_REGISTER_PROPERTY_LIST(CParamBlockExplodingChicken)

CParamBlockExplodingChicken::~CParamBlockExplodingChicken() = default;

// Resolved on each call, so callers must be ready for null each time.
CSoundArchetype* CParamBlockExplodingChicken::GetBeepSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpBeepSound);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockExplodingChicken::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using B = CParamBlockExplodingChicken;
    // Both floats are seconds and are not converted after loading: a "Beep Frequency" of 0.5 means
    // two beeps a second, not one every two seconds.
    const Field fields[] = {
        {Qorv::kPropertyTypeFloat, "Wick Duration", offsetof(B, mfWickDuration)},
        {Qorv::kPropertyTypeFloat, "Beep Frequency", offsetof(B, mfBeepFrequency)},
        {Qorv::kPropertyTypeInstance, "Sound Arch- Beeping", offsetof(B, mpBeepSound)},
    };
    sPropertyList.AddNewProperties(fields);
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Sound Arch- Beeping", "CSoundArchetype"},
    };
    // Needs the row to be in the list already, and its label to be spelled as above.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockExplodingChicken", takes);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockExplodingChicken", "a property type is not registered or a name repeats; "
                                                          "not all properties are read");
}
#pragma GCC diagnostic pop
