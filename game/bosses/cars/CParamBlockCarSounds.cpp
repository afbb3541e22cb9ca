/*
 * Binds a car's sound references, honk timing and two speed-to-volume curves to named properties.
 * Braking and skidding share one struct type, so InitPropertyList reaches into each copy by adding
 * offsets. After loading, _onPostStuff squares the two required speeds and sets how each sound
 * plays, so readers of those fields depend on that step having run.
 */
#include "game/bosses/cars/CParamBlockCarSounds.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"

QORV_REGISTER_PLACEABLE(CParamBlockCarSounds, CParamBlockAISounds)
QORV_REGISTER_PROPERTY_LIST(CParamBlockCarSounds)

CParamBlockCarSounds::~CParamBlockCarSounds() = default;

CSoundArchetype* CParamBlockCarSounds::GetHonkSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpHonkSound);
}

// The squaring is done in place and must happen once for each load: an entered 5 becomes 25, and a
// second pass would make it 625. The base class result is kept and returned at the end, so these
// steps run whatever it is.
uint32_t CParamBlockCarSounds::_onPostStuff()
{
    const uint32_t result = CParamBlockAISounds::_onPostStuff();
    // Speeds are compared with squared velocities.
    mBraking.mfRequiredSpeed *= mBraking.mfRequiredSpeed;
    // Just the required speed is squared; the low and high thresholds stay as entered, so the two
    // must not be compared with each other directly.
    mSkidding.mfRequiredSpeed *= mSkidding.mfRequiredSpeed;
    // No property sets the one-shot flags, so they are fixed here: braking plays once, skidding
    // does not.
    mBraking.mbOneShot = true;
    mSkidding.mbOneShot = false;
    return result;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockCarSounds::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockCarSounds;
    // The start of each curve inside the block, to which a member's offset inside CCarSoundParams
    // is added. The same member offset thus reaches braking or skidding depending on the base.
    constexpr size_t kBraking = offsetof(P, mBraking);
    constexpr size_t kSkidding = offsetof(P, mSkidding);
    using S = CCarSoundParams;
    // The "Breaking-" names fill mBraking. Volume damping is offered for skidding alone, so the
    // braking curve keeps its default of 0.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "EngineSound Archetype", offsetof(P, mpEngineSound)},
        {Qorv::kPropertyTypeInstance, "Honk Sound Arch", offsetof(P, mpHonkSound)},
        {Qorv::kPropertyTypeInstance, "Rev Sound Arch", offsetof(P, mpRevSound)},
        {Qorv::kPropertyTypeInstance, "Siren Sound Arch", offsetof(P, mpSirenSound)},
        {Qorv::kPropertyTypeFloat, "Honk Chance", offsetof(P, mfHonkChance)},
        {Qorv::kPropertyTypeFloat, "Honk Min Pause", offsetof(P, mfHonkMinPause)},
        {Qorv::kPropertyTypeFloat, "Honk Max Pause", offsetof(P, mfHonkMaxPause)},
        {Qorv::kPropertyTypeFloat, "Breaking- Required Velocity", kBraking + offsetof(S, mfRequiredSpeed)},
        {Qorv::kPropertyTypeFloat, "Breaking- Low Threshold", kBraking + offsetof(S, mfLowThreshold)},
        {Qorv::kPropertyTypeFloat, "Breaking- High Threshold", kBraking + offsetof(S, mfHighThreshold)},
        {Qorv::kPropertyTypeFloat, "Breaking- Low Volume Scale", kBraking + offsetof(S, mfLowVolumeScale)},
        {Qorv::kPropertyTypeFloat, "Breaking- High Volume Scale", kBraking + offsetof(S, mfHighVolumeScale)},
        {Qorv::kPropertyTypeFloat, "Skidding- Required Velocity", kSkidding + offsetof(S, mfRequiredSpeed)},
        {Qorv::kPropertyTypeFloat, "Skidding- Low Threshold", kSkidding + offsetof(S, mfLowThreshold)},
        {Qorv::kPropertyTypeFloat, "Skidding- High Threshold", kSkidding + offsetof(S, mfHighThreshold)},
        {Qorv::kPropertyTypeFloat, "Skidding- Low Volume Scale", kSkidding + offsetof(S, mfLowVolumeScale)},
        {Qorv::kPropertyTypeFloat, "Skidding- High Volume Scale", kSkidding + offsetof(S, mfHighVolumeScale)},
        {Qorv::kPropertyTypeFloat, "Skidding- Volume Damping", kSkidding + offsetof(S, mfVolumeDamping)},
    };
    sPropertyList.AddNewProperties(fields);
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"EngineSound Archetype", "CEngineSoundArchetype"},
        {"Honk Sound Arch", "CSoundArchetype"},
        {"Rev Sound Arch", "CSoundArchetype"},
        {"Siren Sound Arch", "CSoundArchetype"},
    };
    // The engine sound takes its own class, CEngineSoundArchetype, unlike the other three
    // references. Names here must match the property names above.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockCarSounds", takes);
}
#pragma GCC diagnostic pop
