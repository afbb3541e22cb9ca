/*
 * Makes a pickup archetype placeable and describes its settings to the property system. Each entry
 * in the list pairs a setting's name with a value type and the offset of a field, so the names
 * here and the field types in the class must stay in step.
 */
#include "game/pickups/CPickupObjectArchetype.h"

#include <cstddef>

#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CPickupObjectArchetype, CBasePickupArchetype)
QORV_REGISTER_PROPERTY_LIST(CPickupObjectArchetype)

CPickupObjectArchetype::~CPickupObjectArchetype() = default;

CGameObject* CPickupObjectArchetype::_makeObject()
{
    // The new object is returned bare: none of this archetype's settings are copied into it here.
    return new CPickupObject();
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CPickupObjectArchetype::InitPropertyList()
{
    using A = CPickupObjectArchetype;
    Qorv::PropertyList& l = sPropertyList;
    // The count enumerator lies one past the last type, hence the minus one.
    l.AddNewEnumProperty("Pickup Type", offsetof(A, meType),
                         Qorv::PropertyValues::Range(CPickupObject::kPickupNone, CPickupObject::kNumPickupTypes - 1));
    l.AddNewProperty(Qorv::IntProperty::kTypeId, "Pickup Value (ammo/dna amount, etc)", offsetof(A, miValue));
    // The cast is valid because the string type was asked for. The capacity must match the size of
    // macCustomTag, 32 characters.
    if (Qorv::Property* p =
            l.AddNewProperty(Qorv::StringProperty::kTypeId, "Custom Pickup Tag", offsetof(A, macCustomTag)))
        static_cast<Qorv::StringProperty*>(p)->SetCapacity(kTagSize);
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Respawn Time", offsetof(A, mfRespawnTime));
    if (!l.AllAdded())
        Qorv::Log::Warning("CPickupObjectArchetype", "a property type is not registered or a name repeats; not all "
                                                     "properties are read");
}
#pragma GCC diagnostic pop
