#pragma once
// Template of trigger zones: shape, dimensions and motion type.
#include "engine/core/math/Vector3.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/PlaceableClass.h"
#include "framework/physics/CTriggerZone.h"

namespace Qorv {
class PropertyList;
}

class CTriggerZoneArchetype : public CObjectArchetype
{
public:
    ~CTriggerZoneArchetype() override;

    QORV_PLACEABLE_FACTORY(CTriggerZoneArchetype)

    // Fills the class's property list (the registrar calls it once per run).
    QORV_CLASS_PROPERTY_LIST(CTriggerZoneArchetype)

    // Editor properties "Shape", "Dimensions", "Motion Type".
    ETriggerZoneType meShape = kTriggerZoneBox;
    Qorv::Vector3 mDimensions;
    ETriggerZoneMotionType meMotionType = kTriggerZoneFixed;

protected:
    CGameObject* _makeObject() override;
};
