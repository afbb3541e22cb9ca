/*
 * Binds the heat beam's property labels to the fields of its block and checks the looks when the
 * block links. Single floats are bound through one table, and the looks are added level by level
 * through CBeamVisuals. The \"Level 2\" labels go to a spare array, so they are accepted without
 * touching the two-level tables.
 */
#include "game/vehicles/mech/CParamBlockWeaponHeatBeamEyes.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockWeaponHeatBeamEyes, CParamBlockWeapon)
QORV_REGISTER_PROPERTY_LIST(CParamBlockWeaponHeatBeamEyes)

CParamBlockWeaponHeatBeamEyes::CParamBlockWeaponHeatBeamEyes() = default;

CParamBlockWeaponHeatBeamEyes::~CParamBlockWeaponHeatBeamEyes() = default;

uint32_t CParamBlockWeaponHeatBeamEyes::_onLink()
{
    // The base block links first, and its failure code is passed on before the looks are checked.
    const uint32_t result = CParamBlockWeapon::_onLink();
    if (result != 0)
        return result;
    // As an unsigned value -1 is 0xFFFFFFFF; what counts for the caller is that it is not 0, the
    // code for success.
    return CBeamVisuals::CheckLookTextures(maLooks, "heat beam") ? 0 : static_cast<uint32_t>(-1);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockWeaponHeatBeamEyes::InitPropertyList()
{
    using B = CParamBlockWeaponHeatBeamEyes;
    using namespace Qorv;
    // Steps from one array element to the next: \"Level 1 DPS\" lies one float after the start of
    // mafDPS, at mafDPS[1]. The \"Level 2\" rows use steps 0 to 3 into mafLevel2Ignored, so that
    // array needs one element for each of them.
    constexpr size_t f = sizeof(float);
    const Qorv::PropertyList::SField fields[] = {
        {kPropertyTypeFloat, "Eye Separation", offsetof(B, mfEyeSeparation)},
        {kPropertyTypeFloat, "Base DPS", offsetof(B, mafDPS)},
        {kPropertyTypeFloat, "Level 1 DPS", offsetof(B, mafDPS) + f},
        {kPropertyTypeFloat, "Level 2 DPS", offsetof(B, mafLevel2Ignored)},
        {kPropertyTypeFloat, "Base DPS to buildings", offsetof(B, mafBuildingDPS)},
        {kPropertyTypeFloat, "Level 1 DPS to buildings", offsetof(B, mafBuildingDPS) + f},
        {kPropertyTypeFloat, "Level 2 DPS to buildings", offsetof(B, mafLevel2Ignored) + f},
        {kPropertyTypeFloat, "Base AE DPS", offsetof(B, mafAEDPS)},
        {kPropertyTypeFloat, "Level 1 AE DPS", offsetof(B, mafAEDPS) + f},
        {kPropertyTypeFloat, "Level 2 AE DPS", offsetof(B, mafLevel2Ignored) + 2 * f},
        {kPropertyTypeFloat, "Base AE Radius", offsetof(B, mafAERadius)},
        {kPropertyTypeFloat, "Level 1 AE Radius", offsetof(B, mafAERadius) + f},
        {kPropertyTypeFloat, "Level 2 AE Radius", offsetof(B, mafLevel2Ignored) + 3 * f},
    };
    sPropertyList.AddNewProperties(fields);
    // Each level's look is bound at its own offset, level times the size of SLook into maLooks. A
    // new level needs kLevels raised and float rows added above.
    for (unsigned int level = 0; level < kLevels; ++level)
        CBeamVisuals::AddLookProperties(sPropertyList, level, offsetof(B, maLooks) + level * sizeof(SLook));
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockWeaponHeatBeamEyes", "a property type is not registered or a name repeats; "
                                                            "not all properties are read");
}
#pragma GCC diagnostic pop
