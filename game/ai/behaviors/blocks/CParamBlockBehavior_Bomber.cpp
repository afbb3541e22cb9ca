/*
 * Makes a B_Bomber from a block with two references, a navigation mesh and a target waypoint. The
 * property list names the class expected of each, and _onLink clears a reference whose object
 * turns out to be of another class.
 */
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Bomber.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/ai/behaviors/B_Bomber.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CWaypoint.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Bomber, CParamBlockBehavior)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_Bomber)

CParamBlockBehavior_Bomber::~CParamBlockBehavior_Bomber() = default;

B_Base* CParamBlockBehavior_Bomber::MakeBehavior() const
{
    return new B_Bomber(this);
}

// A non-zero result from the parent is passed up at once and leaves both references unchecked.
uint32_t CParamBlockBehavior_Bomber::_onLink()
{
    const uint32_t result = CParamBlockBehavior::_onLink();
    if (result != 0)
        return result;
    // A wrong class doesn't fail the link: the field becomes null and the result is still 0, so
    // users of the block must allow for null.
    _resolveReference(mpNavigationMesh, "Navigation Mesh");
    _resolveReference(mpBombTarget, "Bomb Target");
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockBehavior_Bomber::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockBehavior_Bomber;
    // The fourth value is the expected class name, read from the class info itself so that the two
    // can't drift apart.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Navigation Mesh", offsetof(P, mpNavigationMesh),
         CNavigationMesh::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Bomb Target", offsetof(P, mpBombTarget), CWaypoint::s_ClassInfo.GetName()},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
