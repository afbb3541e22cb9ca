/*
 * Sets the starting values of a transmogrification stage and describes its fields to the property
 * system. The constructor fills in a complete, neutral stage first, so a property that the level
 * data leaves out keeps a usable value. InitPropertyList then ties a property name and type to a
 * byte offset inside the object, and names the class that each reference may point to. The
 * references are untyped pointers here, so that class table is what ties them to a kind of object.
 */
#include "game/props/CParamBlockTransmog.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockTransmog, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockTransmog)
QORV_REGISTER_PROPERTY_LIST(CParamBlockTransmog)

CParamBlockTransmog::CParamBlockTransmog()
{
    SetDefaults();
}

CParamBlockTransmog::~CParamBlockTransmog() = default;

// Puts the block back to a stage that changes neither size nor position: scale 1 on each axis and
// offset 0. The references are only forgotten, not released, because the block does not own what
// they point to.
void CParamBlockTransmog::SetDefaults()
{
    mpAnimObject = nullptr;
    mModelScale = Qorv::Vector3(1.0f, 1.0f, 1.0f);
    mModelOffset = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mfCrushRatio = 0.5f;
    mpPhysicsParams = nullptr;
    mpEnterExplosionEffect = nullptr;
    mpExplosionSound = nullptr;
    mpSurroundingEffect = nullptr;
    mbSetPropInoperable = false;
    mpDeathInterruptDamageZone = nullptr;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// A property finds its field by offset alone, so the type id on each line has to match the field's
// C++ type. Changing a field's type in the header means changing its line here too.
void CParamBlockTransmog::InitPropertyList()
{
    using Qorv::BoolProperty;
    using Qorv::FloatProperty;
    using Qorv::VectorProperty;
    using Qorv::Game::InstanceProperty;
    using P = CParamBlockTransmog;
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(InstanceProperty::kTypeId, "Transmogrify Anim Object", offsetof(P, mpAnimObject));
    l.AddNewProperty(VectorProperty::kTypeId, "Transmogrify Model Scale", offsetof(P, mModelScale));
    l.AddNewProperty(VectorProperty::kTypeId, "Transmogrify Model Offset", offsetof(P, mModelOffset));
    l.AddNewProperty(FloatProperty::kTypeId, "Transmogrify Crush Ratio", offsetof(P, mfCrushRatio));
    l.AddNewProperty(InstanceProperty::kTypeId, "Physics Params", offsetof(P, mpPhysicsParams));
    l.AddNewProperty(InstanceProperty::kTypeId, "Enter Explosion Effect", offsetof(P, mpEnterExplosionEffect));
    l.AddNewProperty(InstanceProperty::kTypeId, "Explosion Sound", offsetof(P, mpExplosionSound));
    l.AddNewProperty(InstanceProperty::kTypeId, "Transmogrify Surrounding Effect", offsetof(P, mpSurroundingEffect));
    l.AddNewProperty(BoolProperty::kTypeId, "Set Prop Inoperable", offsetof(P, mbSetPropInoperable));
    l.AddNewProperty(InstanceProperty::kTypeId, "Death Interrupt Damage Zone", offsetof(P, mpDeathInterruptDamageZone));
    if (!l.AllAdded())
        Qorv::Log::Warning("CParamBlockTransmog", "a property type is not registered or a name repeats; not all "
                                                  "properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Transmogrify Anim Object", "CVisualArchetype"},
        {"Physics Params", "CPhysicsParams"},
        {"Enter Explosion Effect", "CVisualArchetype"},
        {"Explosion Sound", "CSoundArchetype"},
        {"Transmogrify Surrounding Effect", "CVisualArchetype"},
        {"Death Interrupt Damage Zone", "CParamBlockStunAndDamage"},
    };
    // Runs after the properties are added, since the table refers to them by name. The strings
    // must match the ones above exactly.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockTransmog", takes);
}
#pragma GCC diagnostic pop
