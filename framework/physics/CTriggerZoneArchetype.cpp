/*
 * Builds trigger zones for the object system and lists the archetype's three fields as editor
 * properties, read and written by their byte offset in the object.
 */
#include "framework/physics/CTriggerZoneArchetype.h"

#include <cstddef>
#include <cstdint>

#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/VectorProperty.h"

QORV_REGISTER_PLACEABLE_FACTORY(CTriggerZoneArchetype)
QORV_REGISTER_PROPERTY_LIST(CTriggerZoneArchetype)

CTriggerZoneArchetype::~CTriggerZoneArchetype() = default;

CGameObject* CTriggerZoneArchetype::_makeObject()
{
    // Nothing of this archetype is copied into the zone here; CTriggerZone takes its template
    // through SetArchetype.
    return new CTriggerZone();
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CTriggerZoneArchetype::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::EnumProperty::kTypeId, "Shape", offsetof(CTriggerZoneArchetype, meShape));
    // Shape is held to box (0) or sphere (1). Motion Type below passes kTakeOthers instead, which
    // fits the zone's rule that a value other than 0 means keyframed.
    sPropertyList.SetRange("Shape", kTriggerZoneBox, kTriggerZoneSphere);
    sPropertyList.AddNewProperty(Qorv::VectorProperty::kTypeId, "Dimensions",
                                 offsetof(CTriggerZoneArchetype, mDimensions));
    // 0 fixed, 1 keyframed.
    sPropertyList.AddNewEnumProperty("Motion Type", offsetof(CTriggerZoneArchetype, meMotionType),
                                     Qorv::PropertyValues::Range(0, 1), Qorv::Property::kTakeOthers);
}
#pragma GCC diagnostic pop
