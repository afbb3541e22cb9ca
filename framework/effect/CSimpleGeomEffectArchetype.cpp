/*
 * Builds a one-component definition that shows a graphics object. InitPropertyList sends the
 * properties to a static staging record, apart from the object itself, which each archetype keeps.
 * _onPostStuff then makes the component, lets the base fill the common parameters, and copies the
 * staged values into the geometry parameters. It has to do so before the next geometry archetype
 * is read, because that one writes to the same record.
 */
#include "framework/effect/CSimpleGeomEffectArchetype.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "engine/effects/EffectComponent.h"
#include "engine/effects/EffectDefinition.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CSimpleGeomEffectArchetype, CSimpleEffectArchetype)
QORV_REGISTER_PROPERTY_LIST(CSimpleGeomEffectArchetype)
CSimpleGeomEffectArchetype::SStaging CSimpleGeomEffectArchetype::sStaging;

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CSimpleGeomEffectArchetype::InitPropertyList()
{
    using Qorv::BoolProperty;
    using Qorv::FloatProperty;
    using Qorv::VectorProperty;
    SStaging& s = sStaging;
    sPropertyList.AddNewPropertyAt(VectorProperty::kTypeId, "Local Origin", &s.mLocalOrigin);
    sPropertyList.AddNewPropertyAt(FloatProperty::kTypeId, "Start Time", &s.mfStartTime);
    // Stored by offset in the archetype, so an omitted object stays null and is reported by
    // _onPostStuff instead of being taken from the archetype before.
    sPropertyList.AddNewAssetProperty("Geometry Object", offsetof(CSimpleGeomEffectArchetype, mpGeometryObject),
                                      "RENDEROB");
    sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, "Camera Facing", &s.mbCameraFacing);
    sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, "Direction Is World Relative", &s.mbDirectionWorldRelative);
    sPropertyList.AddNewPropertyAt(VectorProperty::kTypeId, "Emitter Direction", &s.mEmitterDirection);
    sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, "Rotation Axis Is World Relative",
                                   &s.mbRotationAxisWorldRelative);
    sPropertyList.AddNewPropertyAt(VectorProperty::kTypeId, "Emitter Rotation Axis", &s.mEmitterRotationAxis);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CSimpleGeomEffectArchetype", "a property type is not registered or a name repeats; not "
                                                         "all properties are read");
}
#pragma GCC diagnostic pop

CSimpleGeomEffectArchetype::~CSimpleGeomEffectArchetype() = default;

// The order is fixed: the base step needs the component made first, and the naming step writes an
// id into that component. Any failure returns nonzero before the geometry parameters are filled.
uint32_t CSimpleGeomEffectArchetype::_onPostStuff()
{
    if (!_makeSingleComponent(Qorv::kEffectGeometry))
        return static_cast<uint32_t>(-1);
    Qorv::EffectComponent* component = mpEffectDefinition->GetComponent(0);
    // The base step clears only the common parameters, so the geometry ones are cleared here. The
    // flags below are only ever added, never removed, and rely on starting out empty.
    component->mGeometry.Clear();
    const uint32_t result = CSimpleEffectArchetype::_onPostStuff();
    if (result != 0)
        return result;
    // The name is registered before the object is checked, so an archetype refused below has
    // already registered its definition.
    _nameDefinition();
    // Every instance clones the object: without one there is nothing to show.
    if (!mpGeometryObject)
    {
        Qorv::Log::Warning("CSimpleGeomEffectArchetype", "\"%s\": no \"Geometry Object\"", GetName());
        return static_cast<uint32_t>(-1);
    }
    // This is the geometry class's own record, which hides the base's record of the same name;
    // speed, lifetime and curves are not in it.
    const SStaging& s = sStaging;
    Qorv::GeomEffectParams& g = component->mGeometry;
    g.mPosition = s.mLocalOrigin;
    g.mfStartTime = s.mfStartTime;
    g.mMovementDirection = s.mEmitterDirection;
    g.mRotationAxis = s.mEmitterRotationAxis;
    // The pointer is passed on without taking ownership, so the graphics object has to outlive its
    // use by the component.
    g.mpGeometry = mpGeometryObject;
    // Each switch adds its own bit. With camera facing and a world-relative rotation axis on but a
    // world-relative direction off, exactly those two bits are added.
    if (s.mbCameraFacing)
        g.muFlags |= Qorv::GeomEffectParams::kFlagCameraFacing;
    if (s.mbDirectionWorldRelative)
        g.muFlags |= Qorv::GeomEffectParams::kFlagMovementWorldRelative;
    if (s.mbRotationAxisWorldRelative)
        g.muFlags |= Qorv::GeomEffectParams::kFlagRotationAxisWorldRelative;
    return 0;
}
