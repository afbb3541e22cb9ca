/*
 * Holds the settings that pickups share and makes the CBasePickup objects that use them.
 * InitPropertyList ties each property name to a field through its byte offset and, for references,
 * to the class they may point at. _onLink then checks the six references again and refuses to link
 * when no player-detect body description is left. The decay and shadow settings are plain values,
 * so linking leaves them alone.
 */
#include "framework/prop/CBasePickupArchetype.h"

#include <cstddef>
#include <cstdint>

#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/prop/CBasePickup.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/visual/CVisualArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CBasePickupArchetype, CObjectArchetype)
QORV_REGISTER_PROPERTY_LIST(CBasePickupArchetype)

CBasePickupArchetype::~CBasePickupArchetype() = default;

// The base class step runs first and its failure code is passed on unchanged, so the references
// are converted only once that step has returned 0, which means success.
uint32_t CBasePickupArchetype::_onLink()
{
    const uint32_t result = CObjectArchetype::_onLink();
    if (result != 0)
        return result;
    // Level data may name objects of any class: references of the wrong kind are dropped.
    mpVisualArchetype = ObjectReferenceAs<CVisualArchetype>(mpVisualArchetype);
    mpDetectParams = ObjectReferenceAs<CPhysicsParams>(mpDetectParams);
    // From here down to the pickup effect a reference may end up null without failing the link or
    // logging anything; only the detect description is required.
    mpDynamicParams = ObjectReferenceAs<CPhysicsParams>(mpDynamicParams);
    mpPickupSound = ObjectReferenceAs<CSoundArchetype>(mpPickupSound);
    mpIdleEffect = ObjectReferenceAs<CEffectArchetype>(mpIdleEffect);
    mpPickupEffect = ObjectReferenceAs<CEffectArchetype>(mpPickupEffect);
    // Tested after the conversion, so a detect reference to an object of another class fails in
    // the same way as one that was never set.
    if (mpDetectParams)
        return 0;
    Qorv::Log::Warning("CBasePickupArchetype", "\"%s\": no \"Physics Body Params - Player Detect\"", GetName());
    // The cast turns -1 into 0xFFFFFFFF, which is nonzero and so counts as failure for a caller
    // that tests the result against 0.
    return static_cast<uint32_t>(-1);
}

// The new pickup does not know this archetype yet: its mpArchetype starts as null and is filled
// separately, by SetArchetype or by its own property.
CGameObject* CBasePickupArchetype::_makeObject()
{
    return new CBasePickup();
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CBasePickupArchetype::InitPropertyList()
{
    // An offset carries no type, so the type id has to agree with the field by hand: an instance
    // property for a pointer, a float property for a float. The compiler does not notice a
    // mismatch.
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Visual Archetype",
                                 offsetof(CBasePickupArchetype, mpVisualArchetype));
    // The property is picked out by its name, so this string must be the same as the one just
    // added.
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Visual Archetype",
                                                 CVisualArchetype::s_ClassInfo.GetName());
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Physics Body Params - Player Detect",
                                 offsetof(CBasePickupArchetype, mpDetectParams));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Physics Body Params - Player Detect",
                                                 CPhysicsParams::s_ClassInfo.GetName());
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Physics Body Params - Dynamic",
                                 offsetof(CBasePickupArchetype, mpDynamicParams));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Physics Body Params - Dynamic",
                                                 CPhysicsParams::s_ClassInfo.GetName());
    sPropertyList.AddNewProperty(Qorv::BoolProperty::kTypeId, "Decay Enabled",
                                 offsetof(CBasePickupArchetype, mbDecayEnabled));
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Decay Time",
                                 offsetof(CBasePickupArchetype, mfDecayTime));
    // The class for this reference is set by the table at the end of the function.
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Idle Effect",
                                 offsetof(CBasePickupArchetype, mpIdleEffect));
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Pickup Sound",
                                 offsetof(CBasePickupArchetype, mpPickupSound));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Pickup Sound", CSoundArchetype::s_ClassInfo.GetName());
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Pickup Effect",
                                 offsetof(CBasePickupArchetype, mpPickupEffect));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Pickup Effect",
                                                 CEffectArchetype::s_ClassInfo.GetName());
    // The five shadow settings are floats, so no object class goes with them.
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Shadow- Width (X)",
                                 offsetof(CBasePickupArchetype, mfShadowWidth));
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Shadow- Length (Y)",
                                 offsetof(CBasePickupArchetype, mfShadowLength));
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Shadow- Altitude Visible Limit",
                                 offsetof(CBasePickupArchetype, mfShadowAltitudeLimit));
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Shadow- Alpha Limit Max",
                                 offsetof(CBasePickupArchetype, mfShadowAlphaMax));
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Shadow- Alpha Limit Min",
                                 offsetof(CBasePickupArchetype, mfShadowAlphaMin));
    // Checked after the last addition so that it covers the whole list. A failure is only logged,
    // and the function still goes on to the table below.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CBasePickupArchetype", "a property type is not registered or a name repeats; not all "
                                                   "properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Idle Effect", "CEffectArchetype"},
    };
    // The table spells the class name out instead of taking it from s_ClassInfo, so renaming
    // CEffectArchetype means changing that string too.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CBasePickupArchetype", takes);
}
#pragma GCC diagnostic pop
