#pragma once
// Template of trigger zones: shape, dimensions and motion type.
#include "engine/core/math/Vector3.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/physics/CTriggerZone.h"

namespace Qorv {
class PropertyList;
}

class CTriggerZoneArchetype : public CObjectArchetype
{
public:
    ~CTriggerZoneArchetype() override;

    static void* CreateOb();
    static bool StaticPostStuff(void* object);

    // Fills the class's property list (the registrar calls it once per run).
    static void InitPropertyList();
    static Qorv::PropertyList sPropertyList;

    // Editor properties "Shape", "Dimensions", "Motion Type".
    ETriggerZoneType meShape = kTriggerZoneBox;
    Qorv::Vector3 mDimensions;
    ETriggerZoneMotionType meMotionType = kTriggerZoneFixed;

protected:
    CGameObject* _makeObject() override;
};
