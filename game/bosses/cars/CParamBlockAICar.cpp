/*
 * Makes the car tuning block loadable by name and readies its values for the car. The property
 * table ties each name in the data to a field's offset, and the post-load step then turns the turn
 * rate into radians. References are kept as untyped pointers, and the getters check their class
 * each time they are asked.
 */
#include "game/bosses/cars/CParamBlockAICar.h"

#include <cstddef>

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/object/SharedDefinition.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockAICar, CParamBlockAI_Base)
QORV_SHARED_DEFINITION(CParamBlockAICar)
QORV_REGISTER_PROPERTY_LIST(CParamBlockAICar)

CParamBlockAICar::~CParamBlockAICar() = default;

// An index other than 0 or 1 gives null, the same answer as a reference of another class, so a
// caller has one null test to make for both.
const CAnimObjectArchetype* CParamBlockAICar::GetSirenArchetype(int index) const
{
    return index >= 0 && index < 2 ? ObjectReferenceAs<CAnimObjectArchetype>(mpSirenArchetype[index]) : nullptr;
}

const CEffectArchetype* CParamBlockAICar::GetTrailEffectArchetype() const
{
    return ObjectReferenceAs<CEffectArchetype>(mpTrailEffectArchetype);
}

uint32_t CParamBlockAICar::_onPostStuff()
{
    const uint32_t result = CParamBlockAI_Base::_onPostStuff();
    // A failed base step returns its own code and leaves the turn rate in degrees.
    if (result != 0)
        return result;
    // Converts in place, so it must run just once per load: 130 becomes about 2.27, and a second
    // pass would make that about 0.04.
    mfCarTurnRate *= Qorv::kRadiansPerDegree;
    return 0;
}

uint32_t CParamBlockAICar::_onLink()
{
    // Steps over CParamBlockAI_Base on purpose, so a check added to that class's link step will
    // not run for cars.
    return CNamedObject::_onLink();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockAICar::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using B = CParamBlockAICar;
    // The names are the keys the data is matched by, so a changed spelling loses that value. Each
    // type must agree with its member, because the offset alone says where the value goes.
    const Field fields[] = {
        {Qorv::kPropertyTypeFloat, "Heat Addition: Destroyed", offsetof(B, mfHeatDestroyed)},
        {Qorv::kPropertyTypeVector, "Detection Zone Size", offsetof(B, mDetectionZoneSize)},
        {Qorv::kPropertyTypeFloat, "Detection Zone Offset", offsetof(B, mfDetectionZoneOffset)},
        {Qorv::kPropertyTypeFloat, "Drive Slow Speed", offsetof(B, mfDriveSlowSpeed)},
        {Qorv::kPropertyTypeFloat, "Drive Fast Speed", offsetof(B, mfDriveFastSpeed)},
        {Qorv::kPropertyTypeFloat, "Tire Friction (meters/s^2)", offsetof(B, mfTireFriction)},
        {Qorv::kPropertyTypeFloat, "Car Turn Rate (deg/sec)", offsetof(B, mfCarTurnRate)},
        {Qorv::kPropertyTypeBool, "Super Sticky Tires", offsetof(B, mbSuperStickyTires)},
        {Qorv::kPropertyTypeInstance, "Siren Anim Object Arch 0", offsetof(B, mpSirenArchetype[0])},
        {Qorv::kPropertyTypeVector, "Siren local Offset 0", offsetof(B, mSirenOffset[0])},
        {Qorv::kPropertyTypeInstance, "Siren Anim Object Arch 1", offsetof(B, mpSirenArchetype[1])},
        {Qorv::kPropertyTypeVector, "Siren local Offset 1", offsetof(B, mSirenOffset[1])},
        {Qorv::kPropertyTypeInt, "Destroy Priority", offsetof(B, miDestroyPriority)},
        {Qorv::kPropertyTypeBool, "Is Ridable", offsetof(B, mbRidable)},
        {Qorv::kPropertyTypeBool, "Can Bump Zeth", offsetof(B, mbCanBumpZeth)},
        {Qorv::kPropertyTypeInstance, "Effect Trail Archetype", offsetof(B, mpTrailEffectArchetype)},
        {Qorv::kPropertyTypeVector, "Effect Trail Offset", offsetof(B, mTrailEffectOffset)},
    };
    sPropertyList.AddNewProperties(fields);
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Siren Anim Object Arch 0", "CAnimObjectArchetype"},
        {"Siren Anim Object Arch 1", "CAnimObjectArchetype"},
        {"Effect Trail Archetype", "CEffectArchetype"},
    };
    // These names must repeat the spelling used in the table above.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockAICar", takes);
    // A failed entry is only logged; nothing is returned to the caller.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockAICar", "a property type is not registered or a name repeats; "
                                               "not all properties are read");
}
#pragma GCC diagnostic pop
