/*
 * Describes a decoration template to the property system, checks what was read and creates the
 * CDecoration objects made from it. InitPropertyList ties each property name to a field by its
 * offset, so renaming a property changes which data is found. _onPostStuff tests the collision
 * mesh and _onLink resolves the visual archetype. Both let the base class go first and report
 * failure as a non-zero result.
 */
#include "framework/prop/CDecorationArchetype.h"

#include <cstddef>
#include <cstdint>

#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/prop/CDecoration.h"
#include "framework/visual/CVisualArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CDecorationArchetype, CObjectArchetype)
QORV_REGISTER_PROPERTY_LIST(CDecorationArchetype)

CDecorationArchetype::~CDecorationArchetype() = default;

uint32_t CDecorationArchetype::_onPostStuff()
{
    // A base failure is passed on with its own code, and the mesh check is then skipped.
    const uint32_t result = CObjectArchetype::_onPostStuff();
    if (result != 0)
        return result;
    if (mpCollisionMesh)
        return 0;
    Qorv::Log::Warning("CDecorationArchetype", "\"%s\": no \"Collision Mesh\"", GetName());
    // The cast gives 0xFFFFFFFF, which a derived class testing for a non-zero result, as done
    // above, takes as a failure.
    return static_cast<uint32_t>(-1);
}

uint32_t CDecorationArchetype::_onLink()
{
    const uint32_t result = CObjectArchetype::_onLink();
    if (result != 0)
        return result;
    // The result replaces the reference it came from, so a lookup that yields null leaves the
    // field null and fails the link.
    mpVisualArchetype = ObjectReferenceAs<CVisualArchetype>(mpVisualArchetype);
    if (mpVisualArchetype)
        return 0;
    Qorv::Log::Warning("CDecorationArchetype", "\"%s\": no \"Visual Archetype\"", GetName());
    return static_cast<uint32_t>(-1);
}

CGameObject* CDecorationArchetype::_makeObject()
{
    return new CDecoration();
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CDecorationArchetype::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Visual Archetype",
                                 offsetof(CDecorationArchetype, mpVisualArchetype));
    // Names the property added just before, so it must follow that call and spell the name
    // identically.
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Visual Archetype",
                                                 CVisualArchetype::s_ClassInfo.GetName());
    sPropertyList.AddNewAssetProperty("Collision Mesh", offsetof(CDecorationArchetype, mpCollisionMesh),
                                      "COLLISIONMESH");
    sPropertyList.AddNewAssetProperty("Animation", offsetof(CDecorationArchetype, mpAnimation), "ANIM");
    sPropertyList.AddNewProperty(Qorv::BoolProperty::kTypeId, "Always Fixed",
                                 offsetof(CDecorationArchetype, mbAlwaysFixed));
    // Tested once after all the additions, so one failure is logged without stopping the others.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CDecorationArchetype", "a property type is not registered or a name repeats; not all "
                                                   "properties are read");
}
#pragma GCC diagnostic pop
