/*
 * Loads the zapper's tuning and turns it into the form the weapon uses while firing.
 * InitPropertyList binds a static table of names to byte offsets in the block, so values land
 * straight in the members. _onPostStuff then squares the radii and converts the cone angle, and
 * _onLink completes the two zap records and fixes up their counts. Both steps run the base class
 * first and stop at its error, which leaves the zapper's own values as they were read. The sound
 * getters pick a slot by upgrade level and type the reference on each call.
 */
#include "game/weapons/CParamBlockWeaponZapper.h"

#include <cmath>
#include <cstddef>

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockWeaponZapper, CParamBlockWeapon)
QORV_REGISTER_PROPERTY_LIST(CParamBlockWeaponZapper)

CParamBlockWeaponZapper::~CParamBlockWeaponZapper() = default;

// All four sound getters work alike: _level holds the index inside the table, so with three levels
// an argument of 1 reads slot 1 while 3 or 50 reads slot 2. The argument is unsigned, so a
// negative int passed in becomes a huge number and also reads slot 2.
CSoundArchetype* CParamBlockWeaponZapper::GetStartSound(unsigned int level) const
{
    return ObjectReferenceAs<CSoundArchetype>(mapStartSound[_level(level)]);
}

CSoundArchetype* CParamBlockWeaponZapper::GetLoopSound(unsigned int level) const
{
    return ObjectReferenceAs<CSoundArchetype>(mapLoopSound[_level(level)]);
}

CSoundArchetype* CParamBlockWeaponZapper::GetEndSound(unsigned int level) const
{
    return ObjectReferenceAs<CSoundArchetype>(mapEndSound[_level(level)]);
}

// GetRechargePitchBend clamps its level the same way, so passing one level to both keeps the sound
// and its bend from the same upgrade.
CSoundArchetype* CParamBlockWeaponZapper::GetRechargeSound(unsigned int level) const
{
    return ObjectReferenceAs<CSoundArchetype>(mapRechargeSound[_level(level)]);
}

uint32_t CParamBlockWeaponZapper::_onPostStuff()
{
    // A base failure returns before any conversion, so a block that failed here still holds plain
    // radii and degrees.
    const uint32_t result = CParamBlockWeapon::_onPostStuff();
    if (result != 0)
        return result;
    // Chaining compares squared distances.
    for (float& radius : mafZapRadius)
        radius *= radius;
    // These conversions work in place and are not repeatable. A radius read as 30 becomes 900, and
    // a second pass would make it 810000; the angle would likewise be scaled twice. They must run
    // once for each load, after the properties are read.
    mfSegmentHalfConeAngle *= Qorv::kRadiansPerDegreeShort;
    // The cosine takes radians, so it has to follow the conversion above. An angle of 45 degrees
    // becomes about 0.785 and its cosine about 0.7071, the value the header gives as default.
    mfSegmentHalfConeCosine = std::cos(mfSegmentHalfConeAngle);
    return 0;
}

namespace {

// A count read as a negative INT would pass the clamp as a huge unsigned one.
void zapperFixupZapRecord(CGameObject* owner, SEffectZapParams& record, const char* strands, const char* segments)
{
    // The property table writes these unsigned counts as signed INTs. A value of -1 is held as
    // 4294967295; the cast brings back -1 and the count becomes 0. This must come before
    // FixupParams, which would otherwise see the huge number.
    if (static_cast<int32_t>(record.muSegments) < 0)
        record.muSegments = 0;
    if (static_cast<int32_t>(record.muStrands) < 0)
        record.muStrands = 0;
    // The two strings are the property names of the counts, spelled as in kZapperLabels, so they
    // should change together with the table.
    record.FixupParams(owner, strands, segments);
}

} // namespace

uint32_t CParamBlockWeaponZapper::_onLink()
{
    // The base result is tested before either record is touched: on failure the branch record
    // keeps its own texture and colour, and no count is fixed up.
    const uint32_t result = CParamBlockWeapon::_onLink();
    if (result != 0)
        return result;
    // The property table has no branch texture or colour, so this copy is where the branches get
    // theirs. It comes ahead of the fixups so that the branch record is complete when FixupParams
    // receives it.
    mBranchParams.mpTexture = mZapParams.mpTexture;
    mBranchParams.mColor = mZapParams.mColor;
    zapperFixupZapRecord(this, mZapParams, "Zap Num Strands", "Zap Num Segments");
    // Strands and segments are fixed for each record separately, so branches may have fewer
    // strands or segments than the main zap; only the texture and colour are shared.
    zapperFixupZapRecord(this, mBranchParams, "Branch Num Strands", "Branch Num Segments");
    return 0;
}

namespace {

// Short aliases that keep the rows of the table below on one line each.
constexpr uint32_t kZapperFloat = Qorv::kPropertyTypeFloat;
constexpr uint32_t kZapperInt = Qorv::kPropertyTypeInt;
constexpr uint32_t kZapperInstance = Qorv::kPropertyTypeInstance;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Offset of a member that lies directly in the block.
#define ZAPPER_AT(field) offsetof(CParamBlockWeaponZapper, field)
// Offset of a field inside one of the two zap records: the record's place in the block plus the
// field's place in the record. One field name therefore serves both mZapParams and mBranchParams.
#define ZAPPER_ZAP_AT(record, field) (offsetof(CParamBlockWeaponZapper, record) + offsetof(SEffectZapParams, field))
// For float arrays only, since the stride is sizeof(float): level 2 lies 8 bytes past the array's
// start. The level is not checked, so it must stay below kLevels.
#define ZAPPER_LEVEL_AT(array, level) (offsetof(CParamBlockWeaponZapper, array) + (level) * sizeof(float))
// The same for arrays of references, with a pointer's stride: where pointers take 8 bytes, level 2
// lies 16 bytes in. Using the float macro here would bind levels 1 and 2 to the wrong bytes.
#define ZAPPER_REF_AT(array, level) (offsetof(CParamBlockWeaponZapper, array) + (level) * sizeof(void*))
// In list order, after the weapon block's own.
const Qorv::PropertyList::SField kZapperLabels[] = {
    {kZapperFloat, "Max Energy", ZAPPER_AT(mfMaxEnergy)},
    {kZapperFloat, "Units Per Second Discharge", ZAPPER_AT(mfDischargePerSecond)},
    {kZapperFloat, "Units Per Second Recharge", ZAPPER_AT(mfRechargePerSecond)},
    {kZapperFloat, "Energy Recharge Delay", ZAPPER_AT(mfRechargeDelay)},
    {kZapperFloat, "Segment Half Cone Angle (Deg)", ZAPPER_AT(mfSegmentHalfConeAngle)},
    {kZapperFloat, "No Target Zap Length", ZAPPER_AT(mfNoTargetZapLength)},
    {kZapperFloat, "Max Segment Lenth", ZAPPER_AT(mfMaxSegmentLength)},
    {Qorv::kPropertyTypeAsset, "Zap Effect Texture", ZAPPER_ZAP_AT(mZapParams, mpTexture), "TEXTUREREF"},
    {Qorv::kPropertyTypeColor, "Zap Color", ZAPPER_ZAP_AT(mZapParams, mColor)},
    {kZapperInt, "Zap Num Strands", ZAPPER_ZAP_AT(mZapParams, muStrands)},
    {kZapperInt, "Zap Num Segments", ZAPPER_ZAP_AT(mZapParams, muSegments)},
    {kZapperFloat, "Zap Motion Spread", ZAPPER_ZAP_AT(mZapParams, mfMotionSpread)},
    {kZapperFloat, "Zap Motion Speed", ZAPPER_ZAP_AT(mZapParams, mfMotionSpeed)},
    {kZapperFloat, "Zap Initial Segment Scale", ZAPPER_ZAP_AT(mZapParams, mfInitialSegmentScale)},
    {kZapperFloat, "Zap 2nd Segment Scale", ZAPPER_ZAP_AT(mZapParams, mfSecondSegmentScale)},
    {kZapperFloat, "Zap 2nd-To-Last Segment Scale", ZAPPER_ZAP_AT(mZapParams, mfSecondToLastSegmentScale)},
    {kZapperFloat, "Zap Last Segment Scale", ZAPPER_ZAP_AT(mZapParams, mfLastSegmentScale)},
    {kZapperFloat, "Zap Texture Velocity", ZAPPER_ZAP_AT(mZapParams, mfTextureVelocity)},
    {kZapperFloat, "Zap TextureV per UnitDist", ZAPPER_ZAP_AT(mZapParams, mfTextureVPerUnitDistance)},
    {kZapperInt, "Branch Num Strands", ZAPPER_ZAP_AT(mBranchParams, muStrands)},
    {kZapperInt, "Branch Num Segments", ZAPPER_ZAP_AT(mBranchParams, muSegments)},
    {kZapperFloat, "Branch Motion Spread", ZAPPER_ZAP_AT(mBranchParams, mfMotionSpread)},
    {kZapperFloat, "Branch Motion Speed", ZAPPER_ZAP_AT(mBranchParams, mfMotionSpeed)},
    {kZapperFloat, "Branch Initial Segment Scale", ZAPPER_ZAP_AT(mBranchParams, mfInitialSegmentScale)},
    {kZapperFloat, "Branch 2nd Segment Scale", ZAPPER_ZAP_AT(mBranchParams, mfSecondSegmentScale)},
    {kZapperFloat, "Branch 2nd-To-Last Segment Scale", ZAPPER_ZAP_AT(mBranchParams, mfSecondToLastSegmentScale)},
    {kZapperFloat, "Branch Last Segment Scale", ZAPPER_ZAP_AT(mBranchParams, mfLastSegmentScale)},
    {kZapperFloat, "Branch Texture Velocity", ZAPPER_ZAP_AT(mBranchParams, mfTextureVelocity)},
    {kZapperFloat, "Branch TextureV per UnitDist", ZAPPER_ZAP_AT(mBranchParams, mfTextureVPerUnitDistance)},
    {kZapperInstance, "Enter Object Effect", ZAPPER_AT(mpEnterObjectEffect)},
    {kZapperInstance, "No Target Effect", ZAPPER_AT(mpNoTargetEffect)},
    {kZapperInstance, "Firing Vib. Seq.", ZAPPER_AT(mpFiringVibSeq)},
    {kZapperInstance, "Connect With Target Vib", ZAPPER_AT(mpConnectVib)},
    {kZapperInt, "Base # of Targets", ZAPPER_AT(maiTargets) + 0 * sizeof(int32_t)},
    {kZapperInt, "Level 1 of Targets", ZAPPER_AT(maiTargets) + 1 * sizeof(int32_t)},
    {kZapperInt, "Level 2 of Targets", ZAPPER_AT(maiTargets) + 2 * sizeof(int32_t)},
    {kZapperFloat, "Base Max Zap Radius", ZAPPER_LEVEL_AT(mafZapRadius, 0)},
    {kZapperFloat, "Level 1 Max Zap Radius", ZAPPER_LEVEL_AT(mafZapRadius, 1)},
    {kZapperFloat, "Level 2 Max Zap Radius", ZAPPER_LEVEL_AT(mafZapRadius, 2)},
    {kZapperFloat, "Base Damage Per Unit Energy", ZAPPER_LEVEL_AT(mafDamagePerUnitEnergy, 0)},
    {kZapperFloat, "Level 1 Damage Per Unit Energy", ZAPPER_LEVEL_AT(mafDamagePerUnitEnergy, 1)},
    {kZapperFloat, "Level 2 Damage Per Unit Energy", ZAPPER_LEVEL_AT(mafDamagePerUnitEnergy, 2)},
    {kZapperInstance, "Start Sound Ref Base", ZAPPER_REF_AT(mapStartSound, 0)},
    {kZapperInstance, "Loop Sound Ref Base", ZAPPER_REF_AT(mapLoopSound, 0)},
    {kZapperInstance, "End Sound Ref Base", ZAPPER_REF_AT(mapEndSound, 0)},
    {kZapperInstance, "Start Sound Ref Lv.1", ZAPPER_REF_AT(mapStartSound, 1)},
    {kZapperInstance, "Loop Sound Ref Lv.1", ZAPPER_REF_AT(mapLoopSound, 1)},
    {kZapperInstance, "End Sound Ref Lv.1", ZAPPER_REF_AT(mapEndSound, 1)},
    {kZapperInstance, "Start Sound Ref Lv.2", ZAPPER_REF_AT(mapStartSound, 2)},
    {kZapperInstance, "Loop Sound Ref Lv.2", ZAPPER_REF_AT(mapLoopSound, 2)},
    {kZapperInstance, "End Sound Ref Lv.2", ZAPPER_REF_AT(mapEndSound, 2)},
    {kZapperInstance, "Base Recharge Sound", ZAPPER_REF_AT(mapRechargeSound, 0)},
    {kZapperFloat, "Base Recharge Max Pitch Bend", ZAPPER_LEVEL_AT(mafRechargePitchBend, 0)},
    {kZapperInstance, "Level 1 Recharge Sound", ZAPPER_REF_AT(mapRechargeSound, 1)},
    {kZapperFloat, "Level 1 Recharge Max Pitch Bend", ZAPPER_LEVEL_AT(mafRechargePitchBend, 1)},
    {kZapperInstance, "Level 2 Recharge Sound", ZAPPER_REF_AT(mapRechargeSound, 2)},
    {kZapperFloat, "Level 2 Recharge Max Pitch Bend", ZAPPER_LEVEL_AT(mafRechargePitchBend, 2)},
};
#undef ZAPPER_REF_AT
#undef ZAPPER_LEVEL_AT
#undef ZAPPER_ZAP_AT
#undef ZAPPER_AT
#pragma GCC diagnostic pop

} // namespace

void CParamBlockWeaponZapper::InitPropertyList()
{
    // Labels must be unique in the list, the weapon block's own included; a repeated name makes
    // AllAdded false and brings the warning below.
    sPropertyList.AddNewProperties(kZapperLabels);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockWeaponZapper", "a property type is not registered or a name repeats; not all "
                                                      "properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Firing Vib. Seq.", "CVibrationSequence"},
        {"Start Sound Ref Base", "CSoundArchetype"},
        {"Loop Sound Ref Base", "CSoundArchetype"},
        {"End Sound Ref Base", "CSoundArchetype"},
        {"Start Sound Ref Lv.1", "CSoundArchetype"},
        {"Loop Sound Ref Lv.1", "CSoundArchetype"},
        {"End Sound Ref Lv.1", "CSoundArchetype"},
        {"Start Sound Ref Lv.2", "CSoundArchetype"},
        {"Loop Sound Ref Lv.2", "CSoundArchetype"},
        {"End Sound Ref Lv.2", "CSoundArchetype"},
        {"Base Recharge Sound", "CSoundArchetype"},
        {"Level 1 Recharge Sound", "CSoundArchetype"},
        {"Level 2 Recharge Sound", "CSoundArchetype"},
        {"Connect With Target Vib", "CVibration"},
        {"Enter Object Effect", "CVisualArchetype"},
        {"No Target Effect", "CVisualArchetype"},
    };
    // Each Instance row of kZapperLabels has an entry here, so a new reference property needs a
    // line in both tables. The zap texture is absent because it is an Asset row and names its
    // kind, TEXTUREREF, in the table itself.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockWeaponZapper", takes);
}
