/*
 * Describes a battle area as references to other placed objects, filled in from properties and
 * checked when the area is linked. InitPropertyList gives the property system the label, place and
 * expected class of each reference. Later _onLink drops those that point to an object of another
 * class and then fails if a required one is unset. The members are therefore to be relied on only
 * after _onLink has returned 0, and the inner leash zone may be null even then.
 */
#include "game/bosses/CMechBattleArea.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CLocator.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CTriggerZone.h"
#include "game/ai/navigation/CWaypoint.h"
#include "game/world/CLandingPad.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CMechBattleArea, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CMechBattleArea)

namespace CMechBattleAreaDetail {

// The linked reference as a T; one of another class is dropped and logged.
template <class T>
void resolve(const CMechBattleArea& area, T*& field, const char* label)
{
    // Kept because the field is overwritten next: comparing the two tells a reference that was
    // never set, which passes quietly, from one of the wrong class, which is logged.
    T* named = field;
    // The property system reaches the field by offset, so its declared type proves nothing about
    // the object until this check has run.
    field = ObjectReferenceAs<T>(named);
    if (named && !field)
        Qorv::Log::Warning("AI", "\"%s\": \"%s\" names an object of the wrong class; it counts as unset",
                           area.GetName(), label);
}

} // namespace CMechBattleAreaDetail

CMechBattleArea::~CMechBattleArea() = default;

uint32_t CMechBattleArea::_onLink()
{
    using CMechBattleAreaDetail::resolve;
    // All eight are resolved before any is tested, so each wrong class gets its own warning even
    // though the test below names a single label.
    resolve(*this, mpLandingPad, "Associated Landing Pad");
    resolve(*this, mpZethDeathTeleport, "Zeth Death Teleport Loc");
    resolve(*this, mpOuterLeashZone, "Outer Leash Zone");
    // The one reference that is optional: it is missing from the test below.
    resolve(*this, mpInnerLeashZone, "Inner Leash Zone");
    resolve(*this, mpEnteringWaypoint, "Waypoint- Entering Zone");
    resolve(*this, mpPostLandingZoneKillWaypoint, "Waypoint- Post Landing Zone Kill");
    resolve(*this, mapConnections[0], "Battle Area Connection 1");
    resolve(*this, mapConnections[1], "Battle Area Connection 2");
    // Picks the first gap in this order. With the landing pad and the second connection both
    // unset, just the pad is named, and the connection shows up once the pad is mended. A
    // reference dropped above for its class counts as unset here, so it can be logged twice.
    const char* missing = !mpOuterLeashZone                ? "Outer Leash Zone"
                          : !mpLandingPad                  ? "Associated Landing Pad"
                          : !mpZethDeathTeleport           ? "Zeth Death Teleport Loc"
                          : !mpEnteringWaypoint            ? "Waypoint- Entering Zone"
                          : !mpPostLandingZoneKillWaypoint ? "Waypoint- Post Landing Zone Kill"
                          : !mapConnections[0]             ? "Battle Area Connection 1"
                          : !mapConnections[1]             ? "Battle Area Connection 2"
                                                           : nullptr;
    if (!missing)
        return 0;
    Qorv::Log::Warning("AI", "battle area \"%s\" has no \"%s\"", GetName(), missing);
    // All bits set marks the failure, against 0 for success. The references that did resolve stay
    // in place.
    return 0xFFFFFFFFu;
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CMechBattleArea::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CMechBattleArea;
    // Each offset must lead to a plain object pointer, so changing a member to another kind of
    // holder breaks its entry. The second connection is reached by adding one pointer's size to
    // the start of mapConnections, 8 bytes on a 64-bit build. The labels are repeated by hand in
    // _onLink, and a change to one must be made in both for the warnings to name the right
    // property.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Associated Landing Pad", offsetof(P, mpLandingPad),
         CLandingPad::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Zeth Death Teleport Loc", offsetof(P, mpZethDeathTeleport),
         CLocator::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Outer Leash Zone", offsetof(P, mpOuterLeashZone),
         CTriggerZone::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Inner Leash Zone", offsetof(P, mpInnerLeashZone),
         CTriggerZone::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Waypoint- Entering Zone", offsetof(P, mpEnteringWaypoint),
         CWaypoint::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Waypoint- Post Landing Zone Kill", offsetof(P, mpPostLandingZoneKillWaypoint),
         CWaypoint::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Battle Area Connection 1", offsetof(P, mapConnections),
         CMechBattleArea::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Battle Area Connection 2", offsetof(P, mapConnections) + sizeof(void*),
         CMechBattleArea::s_ClassInfo.GetName()},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
