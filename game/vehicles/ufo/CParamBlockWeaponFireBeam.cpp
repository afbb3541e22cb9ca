/*
 * Exposes the beam weapon's tuning to the property system and prepares the loaded values for use.
 * InitPropertyList ties property names to byte offsets inside the object, so single fields,
 * per-level tables and the nested look structs are filled by name. After loading, _onPostStuff
 * rescales some fields in place and _onLink has the look textures checked; both run the base
 * class's step first and pass its failure on. The getters turn untyped references into typed
 * objects, with a level past the tables clamped to the last entry.
 */
#include "game/vehicles/ufo/CParamBlockWeaponFireBeam.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "game/state/CVibration.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockWeaponFireBeam, CParamBlockWeapon)
QORV_REGISTER_PROPERTY_LIST(CParamBlockWeaponFireBeam)

namespace {

// Pi divided by 180, so 180 degrees comes out as about 3.14159.
constexpr float kFireBeamDegreesToRadians = 0.01745329f;
// InitPropertyList indexes these by level, and its class table spells the same strings again, so a
// changed label has to be changed in both places.
const char* const kFireBeamVibLabels[CParamBlockWeaponFireBeam::kLevels] = {
    "Base Fire Vib. Seq.", "Level 1 Fire Vib. Seq.", "Level 2 Fire Vib. Seq."};

} // namespace

CParamBlockWeaponFireBeam::CParamBlockWeaponFireBeam() = default;

CParamBlockWeaponFireBeam::~CParamBlockWeaponFireBeam() = default;

// The level is clamped inside GetLook, so level 5 reads look 2.
const CVibrationSequence* CParamBlockWeaponFireBeam::GetFireVibSequence(unsigned int level) const
{
    return ObjectReferenceAs<CVibrationSequence>(GetLook(level).mpFireVibSeq);
}

CSoundArchetype* CParamBlockWeaponFireBeam::GetRechargeSound(unsigned int level) const
{
    // This table is indexed directly, so the clamp has to happen here; an index of 3 would read
    // past its end.
    return ObjectReferenceAs<CSoundArchetype>(mapRechargeSound[ClampLevel(level)]);
}

// Overwrites the fields with their converted values, so it must run once per load; a second run
// would scale them again. A spin of 90 becomes about 1.571, and a scaling factor of 5 becomes
// 0.005.
uint32_t CParamBlockWeaponFireBeam::_onPostStuff()
{
    const uint32_t result = CParamBlockWeapon::_onPostStuff();
    // Leaves before any field is touched, so a failed block still holds its values in the units of
    // the data.
    if (result != 0)
        return result;
    // Defaults are converted like loaded values: an unset minimum of 2 degrees ends as about
    // 0.035, an unset maximum of 15 as about 0.262.
    mfMinDegAboveCam *= kFireBeamDegreesToRadians;
    mfMaxDegAboveCam *= kFireBeamDegreesToRadians;
    mfReticuleSpinVelocity *= kFireBeamDegreesToRadians;
    mfReticuleScalingFactor /= 1000.0f;
    return 0;
}

uint32_t CParamBlockWeaponFireBeam::_onLink()
{
    const uint32_t result = CParamBlockWeapon::_onLink();
    if (result != 0)
        return result;
    // Turns the check's bool into the link's code: true gives 0, false gives 0xFFFFFFFF, which is
    // nonzero and so counts as failure.
    return CBeamVisuals::CheckLookTextures(maLooks, "death ray") ? 0 : static_cast<uint32_t>(-1);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockWeaponFireBeam::InitPropertyList()
{
    using B = CParamBlockWeaponFireBeam;
    using namespace Qorv;
    // Distances between neighbouring table entries, f for float tables and p for reference tables.
    // With 4-byte floats, "Level 2 Max Energy" lies 8 bytes past the base entry.
    constexpr size_t f = sizeof(float);
    constexpr size_t p = sizeof(void*);
    // The shared look rows are placed from the start of each level's look.
    static_assert(offsetof(SLook, mpLaserTexture) == offsetof(CBeamVisuals::SLook, mpLaserTexture));
    // The offset decides where a value lands, not the order of the rows: recharge sounds and pitch
    // bends alternate here although they live in two separate arrays.
    const Qorv::PropertyList::SField fields[] = {
        {kPropertyTypeFloat, "Units Per Second Discharge", offsetof(B, mfUnitsPerSecondDischarge)},
        {kPropertyTypeFloat, "Min Deg Above Cam", offsetof(B, mfMinDegAboveCam)},
        {kPropertyTypeFloat, "Max Deg Above Cam", offsetof(B, mfMaxDegAboveCam)},
        {kPropertyTypeAsset, "Targeting Reticule", offsetof(B, mpTargetingReticule), "RENDEROB"},
        {kPropertyTypeFloat, "Reticule Spin Velocity (Deg/sec)", offsetof(B, mfReticuleSpinVelocity)},
        {kPropertyTypeFloat, "Reticule Scaling Factor", offsetof(B, mfReticuleScalingFactor)},
        {kPropertyTypeFloat, "Base Max Energy", offsetof(B, mafMaxEnergy)},
        {kPropertyTypeFloat, "Level 1 Max Energy", offsetof(B, mafMaxEnergy) + f},
        {kPropertyTypeFloat, "Level 2 Max Energy", offsetof(B, mafMaxEnergy) + 2 * f},
        {kPropertyTypeFloat, "Base Recharge Per Sec", offsetof(B, mafRechargePerSec)},
        {kPropertyTypeFloat, "Level 1 Recharge Per Sec", offsetof(B, mafRechargePerSec) + f},
        {kPropertyTypeFloat, "Level 2 Recharge Per Sec", offsetof(B, mafRechargePerSec) + 2 * f},
        {kPropertyTypeFloat, "Base Recharge Delay", offsetof(B, mafRechargeDelay)},
        {kPropertyTypeFloat, "Level 1 Recharge Delay", offsetof(B, mafRechargeDelay) + f},
        {kPropertyTypeFloat, "Level 2 Recharge Delay", offsetof(B, mafRechargeDelay) + 2 * f},
        {kPropertyTypeInstance, "Base Recharge Sound", offsetof(B, mapRechargeSound)},
        {kPropertyTypeFloat, "Base Recharge Max Pitch Bend", offsetof(B, mafRechargeMaxPitchBend)},
        {kPropertyTypeInstance, "Level 1 Recharge Sound", offsetof(B, mapRechargeSound) + p},
        {kPropertyTypeFloat, "Level 1 Recharge Max Pitch Bend", offsetof(B, mafRechargeMaxPitchBend) + f},
        {kPropertyTypeInstance, "Level 2 Recharge Sound", offsetof(B, mapRechargeSound) + 2 * p},
        {kPropertyTypeFloat, "Level 2 Recharge Max Pitch Bend", offsetof(B, mafRechargeMaxPitchBend) + 2 * f},
        {kPropertyTypeFloat, "Base Building DPS", offsetof(B, mafBuildingDPS)},
        {kPropertyTypeFloat, "Level 1 Building DPS", offsetof(B, mafBuildingDPS) + f},
        {kPropertyTypeFloat, "Level 2 Building DPS", offsetof(B, mafBuildingDPS) + 2 * f},
        {kPropertyTypeFloat, "Base Prop DPS", offsetof(B, mafPropDPS)},
        {kPropertyTypeFloat, "Level 1 Prop DPS", offsetof(B, mafPropDPS) + f},
        {kPropertyTypeFloat, "Level 2 Prop DPS", offsetof(B, mafPropDPS) + 2 * f},
        {kPropertyTypeFloat, "Base Building AE DPS", offsetof(B, mafBuildingAEDPS)},
        {kPropertyTypeFloat, "Level 1 Building AE DPS", offsetof(B, mafBuildingAEDPS) + f},
        {kPropertyTypeFloat, "Level 2 Building AE DPS", offsetof(B, mafBuildingAEDPS) + 2 * f},
        {kPropertyTypeFloat, "Base Prop AE DPS", offsetof(B, mafPropAEDPS)},
        {kPropertyTypeFloat, "Level 1 Prop AE DPS", offsetof(B, mafPropAEDPS) + f},
        {kPropertyTypeFloat, "Level 2 Prop AE DPS", offsetof(B, mafPropAEDPS) + 2 * f},
        {kPropertyTypeFloat, "Base AE Radius", offsetof(B, mafAERadius)},
        {kPropertyTypeFloat, "Level 1 AE Radius", offsetof(B, mafAERadius) + f},
        {kPropertyTypeFloat, "Level 2 AE Radius", offsetof(B, mafAERadius) + 2 * f},
    };
    sPropertyList.AddNewProperties(fields);
    for (unsigned int level = 0; level < kLevels; ++level)
    {
        // The step is the size of this class's own SLook, which adds mpFireVibSeq to the shared
        // look. Stepping by the smaller base struct would place levels 1 and 2 inside the look
        // before them.
        const size_t look = offsetof(B, maLooks) + level * sizeof(SLook);
        CBeamVisuals::AddLookProperties(sPropertyList, level, look);
        // The shared helper works on the base look and cannot know this member, so its row is
        // added separately for each level.
        sPropertyList.AddNewProperty(kPropertyTypeInstance, kFireBeamVibLabels[level],
                                     static_cast<unsigned int>(look + offsetof(SLook, mpFireVibSeq)));
    }
    // Asked after the loop so that it covers the look rows as well as the table. A failure is
    // logged and set-up carries on.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockWeaponFireBeam", "a property type is not registered or a name repeats; "
                                                        "not all properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Base Recharge Sound", "CSoundArchetype"},
        {"Level 1 Recharge Sound", "CSoundArchetype"},
        {"Level 2 Recharge Sound", "CSoundArchetype"},
        {"Base Fire Vib. Seq.", "CVibrationSequence"},
        {"Level 1 Fire Vib. Seq.", "CVibrationSequence"},
        {"Level 2 Fire Vib. Seq.", "CVibrationSequence"},
    };
    // Comes after the rows have been added, and the names must match their labels letter for
    // letter.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockWeaponFireBeam", takes);
}
#pragma GCC diagnostic pop
