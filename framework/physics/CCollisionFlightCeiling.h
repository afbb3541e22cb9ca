#pragma once
// The level's flight ceiling: a collision mesh of one object, checked when the
// level links; nothing else reads it.
#include <cstdint>

#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class CollisionObjectList;
class PropertyList;
} // namespace Qorv

class CCollisionFlightCeiling : public CNamedObject
{
public:
    CCollisionFlightCeiling() = default;
    QORV_PLACEABLE_CLASS(CCollisionFlightCeiling)
    ~CCollisionFlightCeiling() override;

    // Fills the class's property list (the registrar calls it once per run).
    QORV_CLASS_PROPERTY_LIST(CCollisionFlightCeiling)

    Qorv::CollisionObjectList* mpMesh = nullptr; // "World Ceiling Mop"

protected:
    uint32_t _onLink() override; // fails without a mesh or with more than one object in it
};
