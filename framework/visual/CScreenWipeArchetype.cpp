/*
 * Describes the wipe settings to the property system, checks them at link time and creates the
 * wipes. InitPropertyList ties each label to a byte offset in the object, through which loaded
 * values reach the fields. _onLink then resolves the element reference and refuses an archetype
 * that lacks a picture or an element, so a wipe made from a linked one has had both.
 */
#include "framework/visual/CScreenWipeArchetype.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "framework/hud/CHudElement.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/visual/CScreenWipe.h"
#include "platform/Log.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CScreenWipeArchetype, CObjectArchetype)
QORV_REGISTER_PROPERTY_LIST(CScreenWipeArchetype)

CScreenWipeArchetype::~CScreenWipeArchetype() = default;

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CScreenWipeArchetype::InitPropertyList()
{
    using namespace Qorv;
    using Game::AssetProperty;
    using Game::InstanceProperty;
    using T = CScreenWipeArchetype;
    PropertyList& l = sPropertyList;
    // 0 linear zoom, 1 eased in, 2 eased out, 3 pan.
    // Another wipe type leaves the sprite's coordinates as they are.
    l.AddNewEnumProperty("Wipe Type", offsetof(T, meWipeType), Qorv::PropertyValues::Range(0, 3),
                         Qorv::Property::kTakeOthers);
    // Left at 0, the wipe ends on its first tick.
    l.AddNewProperty(FloatProperty::kTypeId, "Wipe Time", offsetof(T, mfWipeTime));
    // The scales multiply the distance from the picture's centre, 1 being the whole picture. With
    // both left at 0 a zoom draws the single centre point over the full sprite.
    l.AddNewProperty(FloatProperty::kTypeId, "UV Scalar Begin", offsetof(T, mfScaleBegin));
    l.AddNewProperty(FloatProperty::kTypeId, "UV Scalar End", offsetof(T, mfScaleEnd));
    // At the default of 0 the power is 1 for the whole wipe, so nothing moves: an eased-in zoom
    // stays at its end scale and an eased-out one at its begin scale.
    l.AddNewProperty(FloatProperty::kTypeId, "Exponential Factor", offsetof(T, mfExponent));
    // Offsets are in texture coordinates, so 1 shifts by a whole picture width or height. Only the
    // pan reads them.
    l.AddNewProperty(FloatProperty::kTypeId, "UV Offset Start X", offsetof(T, mfOffsetStartX));
    l.AddNewProperty(FloatProperty::kTypeId, "UV Offset Start Y", offsetof(T, mfOffsetStartY));
    l.AddNewProperty(FloatProperty::kTypeId, "UV Offset End X", offsetof(T, mfOffsetEndX));
    l.AddNewProperty(FloatProperty::kTypeId, "UV Offset End Y", offsetof(T, mfOffsetEndY));
    l.AddNewAssetProperty("Texture", offsetof(T, mpRaster), "TEXTUREREF");
    // Fills the untyped reference; GetElement does not see it until _onLink has passed it on to
    // mElement.
    l.AddNewProperty(InstanceProperty::kTypeId, "Attach To Element", offsetof(T, mpElementRef));
    l.AddNewProperty(IntProperty::kTypeId, "Layer", offsetof(T, muLayer));
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Attach To Element", "CHudElement"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CScreenWipeArchetype", takes);
}
#pragma GCC diagnostic pop

uint32_t CScreenWipeArchetype::_onLink()
{
    const uint32_t result = CObjectArchetype::_onLink();
    if (result != 0)
        return result;
    if (mpElementRef)
        mElement.SetFromLoaded(mpElementRef);
    // Tests the resolved element, not the loaded reference, so one given earlier through
    // SetElement counts as well.
    if (mpRaster && mElement.Get())
        return 0;
    Qorv::Log::Warning("CScreenWipe", "\"%s\": needs a texture and an element", GetName());
    return static_cast<uint32_t>(-1);
}

// Returns a bare wipe: it still needs SetArchetype before it is initialised, or its _onInit fails.
CGameObject* CScreenWipeArchetype::_makeObject()
{
    return new CScreenWipe();
}
