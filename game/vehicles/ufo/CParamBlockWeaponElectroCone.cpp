/*
 * Describes the cone's tuning to the property system, repairs the zap records after reading, and
 * checks at link time the sizes that the radius calculation rests on. InitPropertyList registers
 * the labels in three batches, the middle one built from a label table and a field template that
 * are matched by index. _onPostStuff uses the same label table when it fixes up each record, and
 * _onLink then rejects unusable radii and altitudes. The accessors pick a value by upgrade level
 * through _level, which keeps the index inside the arrays, and give untyped references their
 * class.
 */
#include "game/vehicles/ufo/CParamBlockWeaponElectroCone.h"

#include <cmath>
#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockWeaponElectroCone, CParamBlockWeapon)
QORV_REGISTER_PROPERTY_LIST(CParamBlockWeaponElectroCone)

namespace {
// Declared ahead of its definition because _onPostStuff needs the table before the point where it
// is filled in. The extern is required: a const array without it would be a definition and would
// need its values here.
extern const char* const kConeZapLabels[CParamBlockWeaponElectroCone::kLevels][12];
} // namespace

CParamBlockWeaponElectroCone::CParamBlockWeaponElectroCone() = default;

CParamBlockWeaponElectroCone::~CParamBlockWeaponElectroCone() = default;

// With the default radii 7 and 12 and caps 10 and 30, altitude 20 is halfway and gives 9.5,
// altitude 14 gives 8, and altitudes of 30 or more give 12.
float CParamBlockWeaponElectroCone::GetConeRadius(float altitude) const
{
    // Tested first, so when both caps are equal an altitude exactly on them gets the maximum
    // radius.
    if (altitude >= mfHighAltitudeCap)
        return mfMaxSearchRadius;
    if (altitude <= mfLowAltitudeCap)
        return mfMinSearchRadius;
    // Reached only for an altitude strictly between the caps, so the divisor is above 0. With
    // equal or reversed caps one of the two tests above has already returned for any ordinary
    // number.
    return mfMinSearchRadius + (altitude - mfLowAltitudeCap) / (mfHighAltitudeCap - mfLowAltitudeCap) *
                                   (mfMaxSearchRadius - mfMinSearchRadius);
}

// An index of 5 reads entry 2, and so does -1 passed as unsigned, since it becomes a very large
// number. The level wanted here is that of set 2, while the stun block below goes by set 0; both
// arrive as plain numbers, so the caller must pass the right one.
CSoundArchetype* CParamBlockWeaponElectroCone::GetRechargeSound(unsigned int level) const
{
    return ObjectReferenceAs<CSoundArchetype>(mapRechargeSound[_level(level)]);
}

const CParamBlockStunAndDamage* CParamBlockWeaponElectroCone::GetStunAndDamage(unsigned int level) const
{
    return ObjectReferenceAs<CParamBlockStunAndDamage>(mapStunAndDamage[_level(level)]);
}

// The firing, active, out-of-range and zap sounds, like the effects below, are single references
// shared by all upgrade levels, so these accessors take no level.
CSoundArchetype* CParamBlockWeaponElectroCone::GetFiringLoopSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpFiringLoopSound);
}

CSoundArchetype* CParamBlockWeaponElectroCone::GetActiveLoopSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpActiveLoopSound);
}

CSoundArchetype* CParamBlockWeaponElectroCone::GetOutOfRangeLoopSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpOutOfRangeLoopSound);
}

CSoundArchetype* CParamBlockWeaponElectroCone::GetZapSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpZapSound);
}

CEffectArchetype* CParamBlockWeaponElectroCone::GetActiveEffect() const
{
    return ObjectReferenceAs<CEffectArchetype>(mpActiveEffect);
}

CEffectArchetype* CParamBlockWeaponElectroCone::GetInRangeEffect() const
{
    return ObjectReferenceAs<CEffectArchetype>(mpInRangeEffect);
}

CEffectArchetype* CParamBlockWeaponElectroCone::GetOutOfRangeEffect() const
{
    return ObjectReferenceAs<CEffectArchetype>(mpOutOfRangeEffect);
}

CEffectArchetype* CParamBlockWeaponElectroCone::GetZapBeginEffect() const
{
    return ObjectReferenceAs<CEffectArchetype>(mpZapBeginEffect);
}

CEffectArchetype* CParamBlockWeaponElectroCone::GetZapEndEffect() const
{
    return ObjectReferenceAs<CEffectArchetype>(mpZapEndEffect);
}

// Prepares the three zap records in place after the base step has succeeded. If the base step
// fails, the records stay exactly as they were read.
uint32_t CParamBlockWeaponElectroCone::_onPostStuff()
{
    const uint32_t result = CParamBlockWeapon::_onPostStuff();
    if (result != 0)
        return result;
    for (unsigned int level = 0; level < kLevels; ++level)
    {
        // A reference, not a copy: the corrections below must reach the stored record that
        // GetZapParams hands out.
        SEffectZapParams& record = maZapParams[level];
        // A count read as a negative INT would pass the limit as a huge unsigned one.
        if (static_cast<int32_t>(record.muSegments) < 0)
            record.muSegments = 0;
        // A strand count read as -1 is held as 4294967295; the cast shows the sign again and the
        // count becomes 0. This has to come before FixupParams, which works on the unsigned
        // values.
        if (static_cast<int32_t>(record.muStrands) < 0)
            record.muStrands = 0;
        // Columns 2 and 3 of the label table are the strand and segment counts, so level 1 passes
        // "Zap Num Strands 1" and "Zap Num Segments 1". Reordering the columns would pair the
        // wrong labels with these counts.
        record.FixupParams(this, kConeZapLabels[level][2], kConeZapLabels[level][3]);
    }
    return 0;
}

// Fails the link on the first bad value, after the base class has accepted the block. Nothing is
// changed here; a non-zero result is the only sign to the caller besides the log line.
uint32_t CParamBlockWeaponElectroCone::_onLink()
{
    const uint32_t result = CParamBlockWeapon::_onLink();
    if (result != 0)
        return result;
    // Holds the four inputs of GetConeRadius and the firing ceiling. The block's other numbers,
    // such as damage, energy and timing, are not tested.
    const struct
    {
        float mfValue;
        const char* mpLabel;
    } sizes[] = {{mfMinSearchRadius, "Min Search Radius"},
                 {mfMaxSearchRadius, "Max Search Radius"},
                 {mfLowAltitudeCap, "Low Altitude Cap for Radius"},
                 {mfHighAltitudeCap, "High Altitude Cap for Radius"},
                 {mfMaxFiringAltitude, "Max Firing Altitude"}};
    // isfinite turns away infinities as well as NaN. A low cap of minus infinity, for instance,
    // would make GetConeRadius divide infinity by infinity, and a NaN would spread through its
    // result.
    for (const auto& size : sizes)
        if (!std::isfinite(size.mfValue))
        {
            Qorv::Log::Error("Weapons", "an electro cone block's \"%s\" is not a number", size.mpLabel);
            return static_cast<uint32_t>(-1);
        }
    // Only the maximum must be above 0. The minimum is not compared with it, so a cone that
    // narrows with height, such as 12 down to 7, is accepted.
    if (!(mfMaxSearchRadius > 0.0f))
    {
        Qorv::Log::Error("Weapons", "an electro cone block's \"Max Search Radius\" (%g) gives its zone no size",
                         static_cast<double>(mfMaxSearchRadius));
        return static_cast<uint32_t>(-1);
    }
    return 0;
}

namespace {

constexpr uint32_t kConeFloat = Qorv::kPropertyTypeFloat;
constexpr uint32_t kConeInt = Qorv::kPropertyTypeInt;
constexpr uint32_t kConeInstance = Qorv::kPropertyTypeInstance;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define CONE_AT(field) offsetof(CParamBlockWeaponElectroCone, field)
// Steps by the size of a float, so level 2 lies 8 bytes past the array's start with 4-byte floats.
// It fits the float arrays only; arrays of references need CONE_REF_AT.
#define CONE_LEVEL_AT(array, level) (offsetof(CParamBlockWeaponElectroCone, array) + (level) * sizeof(float))
// Steps by the size of a pointer. Using the float step on a reference array would land inside an
// earlier slot where pointers are 8 bytes wide.
#define CONE_REF_AT(array, level) (offsetof(CParamBlockWeaponElectroCone, array) + (level) * sizeof(void*))
// In list order, after the weapon block's own.
const Qorv::PropertyList::SField kConeLabels[] = {
    {kConeFloat, "Min Search Radius", CONE_AT(mfMinSearchRadius)},
    {kConeFloat, "Max Search Radius", CONE_AT(mfMaxSearchRadius)},
    {kConeFloat, "Low Altitude Cap for Radius", CONE_AT(mfLowAltitudeCap)},
    {kConeFloat, "High Altitude Cap for Radius", CONE_AT(mfHighAltitudeCap)},
    {kConeFloat, "Max Firing Altitude", CONE_AT(mfMaxFiringAltitude)},
    {kConeFloat, "Amount of Time Zap Lasts", CONE_AT(mfZapTime)},
    {kConeFloat, "Unit Per Second Discharge", CONE_AT(mfDischargePerSecond)},
};

// The zap record of each set-0 level, in the record's field order, after the first seven.
const char* const kConeZapLabels[CParamBlockWeaponElectroCone::kLevels][12] = {
    {"Zap Effect Texture Base", "Zap Color Base", "Zap Num Strands", "Zap Num Segments", "Zap Motion Spread Base",
     "Zap Motion Speed", "Zap Initial Segment Scale Base", "Zap 2nd Segment Scale Base",
     "Zap 2nd-To-Last Segment Scale Base", "Zap Last Segment Scale Base", "Zap Texture Velocity Base",
     "Zap TextureV per UnitDist Base"},
    {"Zap Effect Texture 1", "Zap Color 1", "Zap Num Strands 1", "Zap Num Segments 1", "Zap Motion Spread 1",
     "Zap Motion Speed 1", "Zap Initial Segment Scale 1", "Zap 2nd Segment Scale 1", "Zap 2nd-To-Last Segment Scale 1",
     "Zap Last Segment Scale 1", "Zap Texture Velocity 1", "Zap TextureV per UnitDist 1"},
    {"Zap Effect Texture 2", "Zap Color 2", "Zap Num Strands 2", "Zap Num Segments 2", "Zap Motion Spread 2",
     "Zap Motion Speed 2", "Zap Initial Segment Scale 2", "Zap 2nd Segment Scale 2", "Zap 2nd-To-Last Segment Scale 2",
     "Zap Last Segment Scale 2", "Zap Texture Velocity 2", "Zap TextureV per UnitDist 2"},
};
// A template for one zap record: the names are null and the offsets count from the start of
// SEffectZapParams, both completed in InitPropertyList. Row i belongs to column i of
// kConeZapLabels, so the two must be changed together. The counts are read as signed integers into
// unsigned members, which is why _onPostStuff looks for negative ones.
const Qorv::PropertyList::SField kConeZapFields[12] = {
    {Qorv::kPropertyTypeAsset, nullptr, offsetof(SEffectZapParams, mpTexture), "TEXTUREREF"},
    {Qorv::kPropertyTypeColor, nullptr, offsetof(SEffectZapParams, mColor)},
    {kConeInt, nullptr, offsetof(SEffectZapParams, muStrands)},
    {kConeInt, nullptr, offsetof(SEffectZapParams, muSegments)},
    {kConeFloat, nullptr, offsetof(SEffectZapParams, mfMotionSpread)},
    {kConeFloat, nullptr, offsetof(SEffectZapParams, mfMotionSpeed)},
    {kConeFloat, nullptr, offsetof(SEffectZapParams, mfInitialSegmentScale)},
    {kConeFloat, nullptr, offsetof(SEffectZapParams, mfSecondSegmentScale)},
    {kConeFloat, nullptr, offsetof(SEffectZapParams, mfSecondToLastSegmentScale)},
    {kConeFloat, nullptr, offsetof(SEffectZapParams, mfLastSegmentScale)},
    {kConeFloat, nullptr, offsetof(SEffectZapParams, mfTextureVelocity)},
    {kConeFloat, nullptr, offsetof(SEffectZapParams, mfTextureVPerUnitDistance)},
};

// The rest of the list.
const Qorv::PropertyList::SField kConeLaterLabels[] = {
    {kConeFloat, "Effect Y Offset", CONE_AT(mfActiveEffectYOffset)},
    {kConeInstance, "Active Effect", CONE_AT(mpActiveEffect)},
    {kConeFloat, "In Range Effect Y Offset", CONE_AT(mfInRangeEffectYOffset)},
    {kConeInstance, "In Range Effect", CONE_AT(mpInRangeEffect)},
    {kConeFloat, "In Range Effect Fade Time", CONE_AT(mfInRangeFadeTime)},
    {kConeFloat, "OOR Effect Y Offset", CONE_AT(mfOutOfRangeEffectYOffset)},
    {kConeInstance, "OOR Effect", CONE_AT(mpOutOfRangeEffect)},
    {kConeInstance, "Zap Begin Effect", CONE_AT(mpZapBeginEffect)},
    {kConeInstance, "Zap End Effect", CONE_AT(mpZapEndEffect)},
    {kConeInstance, "Firing Looping Sound", CONE_AT(mpFiringLoopSound)},
    {kConeFloat, "Firing Ramp up/down Time", CONE_AT(mfFiringRampTime)},
    {kConeFloat, "Firing Min Volume Scale", CONE_AT(mfFiringMinVolume)},
    {kConeFloat, "Firing Max Volume Scale", CONE_AT(mfFiringMaxVolume)},
    {kConeFloat, "Firing Min Pitch", CONE_AT(mfFiringMinPitch)},
    {kConeFloat, "Firing Max Pitch", CONE_AT(mfFiringMaxPitch)},
    {kConeInstance, "Active Looping Sound", CONE_AT(mpActiveLoopSound)},
    {kConeFloat, "Active Ramp up/down Time", CONE_AT(mfActiveRampTime)},
    {kConeFloat, "Active Min Volume Scale", CONE_AT(mfActiveMinVolume)},
    {kConeFloat, "Active Max Volume Scale", CONE_AT(mfActiveMaxVolume)},
    {kConeFloat, "Active Min Pitch", CONE_AT(mfActiveMinPitch)},
    {kConeFloat, "Active Max Pitch", CONE_AT(mfActiveMaxPitch)},
    {kConeInstance, "Out of range Looping sound", CONE_AT(mpOutOfRangeLoopSound)},
    {kConeInstance, "Fire & Forget Zap Sound", CONE_AT(mpZapSound)},
    {kConeInstance, "Zap Vibration", CONE_AT(mpZapVibration)},
    {kConeFloat, "Base Energy", CONE_LEVEL_AT(mafEnergy, 0)},
    {kConeFloat, "Level 1 Energy", CONE_LEVEL_AT(mafEnergy, 1)},
    {kConeFloat, "Level 2 Energy", CONE_LEVEL_AT(mafEnergy, 2)},
    {kConeInstance, "Base Recharge Sound", CONE_REF_AT(mapRechargeSound, 0)},
    {kConeFloat, "Base Recharge Max Pitch Bend", CONE_LEVEL_AT(mafRechargePitchBend, 0)},
    {kConeInstance, "Level 1 Recharge Sound", CONE_REF_AT(mapRechargeSound, 1)},
    {kConeFloat, "Level 1 Recharge Max Pitch Bend", CONE_LEVEL_AT(mafRechargePitchBend, 1)},
    {kConeInstance, "Level 2 Recharge Sound", CONE_REF_AT(mapRechargeSound, 2)},
    {kConeFloat, "Level 2 Recharge Max Pitch Bend", CONE_LEVEL_AT(mafRechargePitchBend, 2)},
    {kConeFloat, "Base Recharge Rate", CONE_LEVEL_AT(mafRechargeRate, 0)},
    {kConeFloat, "Level 1 Recharge Rate", CONE_LEVEL_AT(mafRechargeRate, 1)},
    {kConeFloat, "Level 2 Recharge Rate", CONE_LEVEL_AT(mafRechargeRate, 2)},
    {kConeFloat, "Base Zap Interval", CONE_LEVEL_AT(mafZapInterval, 0)},
    {kConeFloat, "Base Max Interval Offset", CONE_LEVEL_AT(mafMaxIntervalOffset, 0)},
    {kConeFloat, "Level 1 Zap Interval", CONE_LEVEL_AT(mafZapInterval, 1)},
    {kConeFloat, "Level 1 Max Interval Offset", CONE_LEVEL_AT(mafMaxIntervalOffset, 1)},
    {kConeFloat, "Level 2 Zap Interval", CONE_LEVEL_AT(mafZapInterval, 2)},
    {kConeFloat, "Level 2 Max Interval Offset", CONE_LEVEL_AT(mafMaxIntervalOffset, 2)},
    {kConeFloat, "Car Damage Base", CONE_LEVEL_AT(mafCarDamage, 0)},
    {kConeFloat, "Car Damage Level 1", CONE_LEVEL_AT(mafCarDamage, 1)},
    {kConeFloat, "Car Damage Level 2", CONE_LEVEL_AT(mafCarDamage, 2)},
    {kConeFloat, "Human Damage Base", CONE_LEVEL_AT(mafHumanDamage, 0)},
    {kConeFloat, "Human Damage Level 1", CONE_LEVEL_AT(mafHumanDamage, 1)},
    {kConeFloat, "Human Damage Level 2", CONE_LEVEL_AT(mafHumanDamage, 2)},
    {kConeFloat, "Prop Damage Base", CONE_LEVEL_AT(mafPropDamage, 0)},
    {kConeFloat, "Prop Damage Level 1", CONE_LEVEL_AT(mafPropDamage, 1)},
    {kConeFloat, "Prop Damage Level 2", CONE_LEVEL_AT(mafPropDamage, 2)},
    Qorv::PropertyList::SField::Enum("Damage Action", CONE_AT(meDamageAction),
                                     Qorv::PropertyValues::Range(kDamageActionPlain, kDamageActionZombieMelee)),
    {kConeInstance, "Stun & Damage Base", CONE_REF_AT(mapStunAndDamage, 0)},
    {kConeInstance, "Stun & Damage Level 1", CONE_REF_AT(mapStunAndDamage, 1)},
    {kConeInstance, "Stun & Damage Level 2", CONE_REF_AT(mapStunAndDamage, 2)},
};
// Taken here because the offset macro is removed just below, while InitPropertyList still needs
// the start of the record array.
constexpr size_t kConeZapRecords = CONE_AT(maZapParams);
#undef CONE_REF_AT
#undef CONE_LEVEL_AT
#undef CONE_AT
#pragma GCC diagnostic pop

} // namespace

// Registers the general values, then 36 zap properties, twelve for each of three levels, then the
// rest. The calls follow list order, so the batches should not be swapped.
void CParamBlockWeaponElectroCone::InitPropertyList()
{
    sPropertyList.AddNewProperties(kConeLabels);
    for (unsigned int level = 0; level < kLevels; ++level)
        for (unsigned int i = 0; i < 12; ++i)
        {
            // Works on a copy, so the template keeps its null name and record-relative offset for
            // the next level.
            Qorv::PropertyList::SField field = kConeZapFields[i];
            field.mpName = kConeZapLabels[level][i];
            // Turns the offset within a record into one within the block. For the strands of level
            // 2 that is the start of the array, plus two whole records, plus the offset of
            // muStrands.
            field.muOffset += kConeZapRecords + level * sizeof(SEffectZapParams);
            sPropertyList.AddNewProperties(&field, 1);
        }
    sPropertyList.AddNewProperties(kConeLaterLabels);
    // A failed registration is only logged; the reference classes below are still set.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockWeaponElectroCone", "a property type is not registered or a name repeats; "
                                                           "not all properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Active Effect", "CEffectArchetype"},
        {"In Range Effect", "CEffectArchetype"},
        {"OOR Effect", "CEffectArchetype"},
        {"Zap Begin Effect", "CEffectArchetype"},
        {"Zap End Effect", "CEffectArchetype"},
        {"Firing Looping Sound", "CSoundArchetype"},
        {"Active Looping Sound", "CSoundArchetype"},
        {"Out of range Looping sound", "CSoundArchetype"},
        {"Fire & Forget Zap Sound", "CSoundArchetype"},
        {"Base Recharge Sound", "CSoundArchetype"},
        {"Level 1 Recharge Sound", "CSoundArchetype"},
        {"Level 2 Recharge Sound", "CSoundArchetype"},
        {"Stun & Damage Base", "CParamBlockStunAndDamage"},
        {"Stun & Damage Level 1", "CParamBlockStunAndDamage"},
        {"Stun & Damage Level 2", "CParamBlockStunAndDamage"},
        {"Zap Vibration", "CVibration"},
    };
    // The names must equal the labels in kConeLaterLabels, letter for letter, including "Out of
    // range Looping sound" with its small s. All sixteen instance properties are covered; "Zap
    // Vibration" is the one with no typed accessor in this class, so its entry here is where its
    // class is stated.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockWeaponElectroCone", takes);
}
