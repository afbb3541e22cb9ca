/*
 * Registers the trigger zone archetype with the property system and makes trigger zones from it.
 * The class information supplies the creation and post-stuff functions, and the registrant pairs
 * InitPropertyList with the list it fills. The properties are bound by offset, so values go
 * straight into the object being loaded.
 */
#include "framework/CTriggerZoneArchetype.h"

#include <cstddef>
#include <cstdint>

#include "engine/core/EnumProperty.h"
#include "engine/core/Property.h"
#include "engine/core/PropertyFactory.h"
#include "engine/core/PropertyList.h"
#include "engine/core/PropertyListRegistrant.h"
#include "engine/core/PropertyObjectFactory.h"
#include "engine/core/VectorProperty.h"

// The list is defined ahead of the registrant that takes its address, since construction follows
// the order of definition within a source file.
Qorv::PropertyList CTriggerZoneArchetype::sPropertyList;

namespace {

Qorv::PropertyObjectFactory::ClassInfo sTriggerZoneArchetypeClass("CTriggerZoneArchetype",
                                                                  CTriggerZoneArchetype::CreateOb,
                                                                  CTriggerZoneArchetype::StaticPostStuff);
Qorv::PropertyListRegistrant sTriggerZoneArchetypeList("CTriggerZoneArchetype", CTriggerZoneArchetype::InitPropertyList,
                                                       &CTriggerZoneArchetype::sPropertyList);

// A field of the object (offset) or of a class-wide record (address).
// False when the property type is not registered (yet).
bool addProperty(uint32_t type, const char* name, std::size_t offset, void* address = nullptr)
{
    Qorv::Property* property = Qorv::PropertyFactory::CreateProperty(type, false);
    if (!property)
        return false;
    property->SetName(name);
    // The address decides the binding, because an offset of 0 cannot be told from one left out.
    if (address)
        property->SetAddress(address);
    else
        property->SetOffset(static_cast<unsigned int>(offset));
    // The list does not take over a property it refuses, so it is destroyed. The result is still
    // true, as it only tells whether the type is registered.
    if (!CTriggerZoneArchetype::sPropertyList.AddProperty(property))
        Qorv::PropertyFactory::DestroyProperty(property);
    return true;
}

} // namespace

CTriggerZoneArchetype::~CTriggerZoneArchetype() = default;

void* CTriggerZoneArchetype::CreateOb()
{
    return CreateObOf<CTriggerZoneArchetype>();
}

bool CTriggerZoneArchetype::StaticPostStuff(void* object)
{
    return StaticPostStuffOf<CTriggerZoneArchetype>(object);
}

CGameObject* CTriggerZoneArchetype::_makeObject()
{
    return new CTriggerZone();
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CTriggerZoneArchetype::InitPropertyList()
{
    // The results are not used: a property whose type is missing is left out and the others are
    // still added.
    addProperty(Qorv::EnumProperty::kTypeId, "Shape", offsetof(CTriggerZoneArchetype, meShape));
    addProperty(Qorv::VectorProperty::kTypeId, "Dimensions", offsetof(CTriggerZoneArchetype, mDimensions));
    addProperty(Qorv::EnumProperty::kTypeId, "Motion Type", offsetof(CTriggerZoneArchetype, meMotionType));
}
#pragma GCC diagnostic pop
