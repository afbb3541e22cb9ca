/*
 * Loads the two references of the mech's walk and makes the behaviour from them. InitPropertyList
 * says where a record's values land in the block, _onLink then resolves them to a mesh and a
 * waypoint, and MakeBehavior passes the finished block to a new B_MechTravel.
 */
#include "game/bosses/behaviors/CParamBlockBehavior_MechTravel.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CWaypoint.h"
#include "game/bosses/behaviors/B_MechTravel.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_MechTravel, CParamBlockBehavior)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_MechTravel)

CParamBlockBehavior_MechTravel::~CParamBlockBehavior_MechTravel() = default;

B_Base* CParamBlockBehavior_MechTravel::MakeBehavior() const
{
    return new B_MechTravel(this);
}

// Always returns 0: neither reference is required, so a block can finish linking with a null mesh
// or waypoint.
uint32_t CParamBlockBehavior_MechTravel::_onLink()
{
    _resolveReference(mpNavigationMesh, "Navigation Mesh");
    _resolveReference(mpNavigationTarget, "Navigation Target");
    return 0;
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockBehavior_MechTravel::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockBehavior_MechTravel;
    // The labels are the same strings that _onLink resolves by, so a property must be renamed in
    // both places.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Navigation Mesh", offsetof(P, mpNavigationMesh),
         CNavigationMesh::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Navigation Target", offsetof(P, mpNavigationTarget),
         CWaypoint::s_ClassInfo.GetName()},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
