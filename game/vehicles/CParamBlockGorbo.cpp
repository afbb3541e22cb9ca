#include "game/vehicles/CParamBlockGorbo.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/object/SharedDefinition.h"
#include "game/vehicles/mech/CParamBlockWeaponHeatBeamEyes.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockGorbo, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockGorbo)
QORV_REGISTER_PROPERTY_LIST(CParamBlockGorbo)

CParamBlockWeaponHeatBeamEyes* CParamBlockGorbo::GetHeatBeamParams() const
{
    return ObjectReferenceAs<CParamBlockWeaponHeatBeamEyes>(mpHeatBeamParams);
}

uint32_t CParamBlockGorbo::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // Only the player's mech follows heat-beam upgrades; the boss's block stays unmarked.
    if (CParamBlockWeaponHeatBeamEyes* heatBeam = GetHeatBeamParams())
        heatBeam->SetPlayerMech(true);
    else if (mpHeatBeamParams)
        Qorv::Log::Warning("Gorbo", "%s: \"Heat Beam Params\" names no heat beam block", GetName());
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockGorbo::InitPropertyList()
{
    using B = CParamBlockGorbo;
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Entry Zone Radius", offsetof(B, mfEntryZoneRadius));
    l.AddNewProperty(Qorv::VectorProperty::kTypeId, "Entry Zone Offset", offsetof(B, mEntryZoneOffset));
    l.AddNewProperty(Qorv::VectorProperty::kTypeId, "Exit Point Offset from Hatch",
                     offsetof(B, mExitPointOffsetFromHatch));
    l.AddNewProperty(Qorv::VectorProperty::kTypeId, "Entry Fly-To Point Offset from Hatch",
                     offsetof(B, mEntryFlyToOffsetFromHatch));
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "Heat Beam Params", offsetof(B, mpHeatBeamParams));
    if (!l.AllAdded())
        Qorv::Log::Warning("CParamBlockGorbo", "a property type is not registered or a name repeats; "
                                               "not all properties are read");
}
#pragma GCC diagnostic pop
