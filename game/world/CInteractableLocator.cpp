/*
 * Turns a placed locator into a live CInteractable for as long as it is enabled. _onEnable builds
 * the object from the locator's transform and its four properties, and _onDisable destroys it, so
 * GetInteractable returns null outside that span.
 */
#include "game/world/CInteractableLocator.h"

#include <cstddef>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CInteractableLocator, CLocator)
QORV_REGISTER_PROPERTY_LIST(CInteractableLocator)

CInteractableLocator::~CInteractableLocator() = default;

void CInteractableLocator::_onEnable()
{
    CLocator::_onEnable();
    // Enabling twice without a disable between keeps the present spot, and with it whoever is
    // using it.
    if (mpInteractable)
        return;
    Qorv::Vector3 position;
    Qorv::Quat rotation;
    GetProvidedPos(position);
    GetProvidedRot(rotation);
    // Of the rotation just the yaw is passed on, so a tilted locator makes the same spot as an
    // upright one.
    mpInteractable.reset(new CInteractable(position, Qorv::muGetYawFromQuat(rotation), miInteractableType,
                                           mfInteractableTime, mbStartingOnly, mbDisableISectSphere));
    mpInteractable->SetOwnerName(GetName());
    // A spot without a grid record is kept and merely logged, so GetInteractable still returns it.
    if (mpInteractable->IsInGrid())
        Qorv::Log::Debug("Interactables", "%s in grid", GetName());
    else
        Qorv::Log::Warning("Interactables", "%s has no grid record; no search finds it", GetName());
}

// Pointers got from GetInteractable dangle after this, so callers must fetch them anew once the
// locator is enabled again.
void CInteractableLocator::_onDisable()
{
    CLocator::_onDisable();
    mpInteractable.reset();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// These fields are read when _onEnable builds the spot, so they must be filled in before that.
void CInteractableLocator::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(Qorv::IntProperty::kTypeId, "Interactable Type",
                     offsetof(CInteractableLocator, miInteractableType));
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Interactable Time",
                     offsetof(CInteractableLocator, mfInteractableTime));
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "Starting Only", offsetof(CInteractableLocator, mbStartingOnly));
    l.AddNewProperty(Qorv::BoolProperty::kTypeId, "Disable ISect Sphere",
                     offsetof(CInteractableLocator, mbDisableISectSphere));
    if (!l.AllAdded())
        Qorv::Log::Warning("CInteractableLocator", "a property type is not registered or a name repeats; not all "
                                                   "properties are read");
}
#pragma GCC diagnostic pop
