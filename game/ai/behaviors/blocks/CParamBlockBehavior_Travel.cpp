/*
 * Describes a travel over a navigation mesh and hands itself to each B_Travel it makes. The
 * properties are filled from data first; the post step then squares the arrival threshold and the
 * link step turns the three references into typed pointers or null. Both steps run the base class
 * first and stop at its first nonzero result.
 */
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Travel.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/ai/behaviors/B_Travel.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CWaypoint.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Travel, CParamBlockBehavior_Base)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_Travel)

CParamBlockBehavior_Travel::~CParamBlockBehavior_Travel() = default;

B_Base* CParamBlockBehavior_Travel::MakeBehavior() const
{
    return new B_Travel(this);
}

uint32_t CParamBlockBehavior_Travel::_onPostStuff()
{
    const uint32_t result = CParamBlockBehavior_Base::_onPostStuff();
    if (result != 0)
        return result;
    // Squared in place, so a threshold of 3 becomes 9 and can be compared with a squared distance
    // without a root. A second pass over the same object would make it 81.
    mfWaypointDistanceThreshold *= mfWaypointDistanceThreshold;
    return 0;
}

uint32_t CParamBlockBehavior_Travel::_onLink()
{
    const uint32_t result = CParamBlockBehavior_Base::_onLink();
    if (result != 0)
        return result;
    // The labels repeat those in InitPropertyList, so keep both in step when a property is
    // renamed. A reference that fails here does not fail the link.
    _resolveReference(mpNavigationMesh, "Navigation Mesh");
    _resolveReference(mpNavigationTarget, "Navigation Target");
    _resolveReference(mpNextBehavior, "Next Behavior");
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockBehavior_Travel::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockBehavior_Travel;
    // Instance entries also name the class they expect, while the plain values need just a type, a
    // label and an offset.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Navigation Mesh", offsetof(P, mpNavigationMesh),
         CNavigationMesh::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Navigation Target", offsetof(P, mpNavigationTarget),
         CWaypoint::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeBool, "Run", offsetof(P, mbRun)},
        {Qorv::kPropertyTypeBool, "Abort For Hostile", offsetof(P, mbAbortForHostile)},
        {Qorv::kPropertyTypeBool, "Play Special Anim At Destination", offsetof(P, mbPlaySpecialAnimAtDestination)},
        {Qorv::kPropertyTypeFloat, "Special Animation Duration", offsetof(P, mfSpecialAnimationDuration)},
        {Qorv::kPropertyTypeFloat, "Waypoint Distance Threshold", offsetof(P, mfWaypointDistanceThreshold)},
        {Qorv::kPropertyTypeInstance, "Next Behavior", offsetof(P, mpNextBehavior),
         CParamBlockBehavior::s_ClassInfo.GetName()},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
