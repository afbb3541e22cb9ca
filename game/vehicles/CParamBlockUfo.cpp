/*
 * Holds the saucer's tuning values and takes them from raw editor rows to the form the game uses.
 * The constructor fills in defaults, and InitPropertyList describes the rows, by label, type and
 * member offset, that can replace them. _onPostStuff then refuses values that cannot be divided by
 * and converts units in place, while _onLink refuses a block without its physics or one of its
 * five weapon blocks, marks the splitter blocks and squares the cloak ranges. Both steps overwrite
 * the fields they convert, so each must run once per load, and defaults have to be written in
 * editor units. The getters turn the untyped references into typed pointers or null, and _onLink
 * relies on that null to find what is missing.
 */
#include "game/vehicles/CParamBlockUfo.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/object/SharedDefinition.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/sound/CSoundArchetype.h"
#include "game/state/CVibration.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/vehicles/ufo/CParamBlockWeaponSplitter.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockUfo, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockUfo)
QORV_REGISTER_PROPERTY_LIST(CParamBlockUfo)

namespace {

// Pi / 180, applied once per angle in _onPostStuff: 30 degrees become about 0.5236 radians, 45
// about 0.7854.
constexpr float kUfoDegreesToRadians = 0.01745329f;
// Serves both as the starting value of the five weapon colours and as the answer of GetWeaponColor
// for a type outside 0..4.
const Qorv::Color kUfoWhite(255, 255, 255, 255);

} // namespace

// Everything is set before any row is read, so a row absent from the stream leaves its default
// standing.
CParamBlockUfo::CParamBlockUfo()
{
    mDeathRayColor = kUfoWhite;
    mSonicBoomColor = kUfoWhite;
    mElectroConeColor = kUfoWhite;
    mPhaseSplitterColor = kUfoWhite;
    mAbductionRayColor = kUfoWhite;
    SetDefaults();
}

// Writes defaults in the units of the editor rows: degrees, plain distances and an acceleration
// factor not yet inverted. It has to run before loading, because a call after _onPostStuff would
// put unconverted values back into converted fields. Fields it does not name are left as they are.
void CParamBlockUfo::SetDefaults()
{
    // Null does not survive linking: _onLink refuses a block whose physics reference stays unset.
    mpPhysicsParams = nullptr;
    mfCollideSphereRadius = 1.0f;
    // Has to stay above the collide sphere radius, here 10 against 1, or a block that sets neither
    // row is refused by _onPostStuff.
    mfOuterCollideRadius = 10.0f;
    // Index 0 is the base value and indices 1 and 2 are upgrade levels 1 and 2, as in the cloak
    // arrays below.
    mafMaxHealth[0] = mafMaxHealth[1] = mafMaxHealth[2] = 100.0f;
    mfNormalSpeed = 6.0f;
    // _onPostStuff does not convert this one, unlike the pitch and roll limits, so it leaves
    // loading exactly as written.
    mfTurnRate = 4.39823f;
    // Inverted after loading: 3.333333 becomes 0.3. A default of 0 would make a block without this
    // row fail to load.
    mfAccelTimeFactor = 3.333333f;
    mfVerticalSpeed = 10.0f;
    mfVerticalMaxAccel = 10.0f;
    // Degrees until _onPostStuff, as are the roll limit and the two limits on a hit further down.
    mfMaxPitch = 30.0f;
    mfMaxRoll = 30.0f;
    mfMinHeight = 12.0f;
    mfTurnControlDeadZone = 0.0f;
    mfTurnControlSensitivity = 1.5f;
    mafCloakDuration[0] = 30.0f;
    mafCloakDuration[1] = 45.0f;
    mafCloakDuration[2] = 60.0f;
    // Seconds of cloak regained per second. With the durations above, a full refill takes 6
    // seconds at each level: 30 / 5, 45 / 7.5 and 60 / 10. Changing one array without the other
    // breaks that balance.
    mafCloakRechargeRate[0] = 5.0f;
    mafCloakRechargeRate[1] = 7.5f;
    mafCloakRechargeRate[2] = 10.0f;
    mpCloakingEffect = nullptr;
    mCloakingEffectOffset = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    // A plain distance here; _onLink replaces it with its square, 400.
    mfInactiveCloakRange = 20.0f;
    // The three default phase durations add up to 1 second: 0.3 + 0.3 + 0.4.
    mfPhase1Duration = 0.3f;
    mfPhase2Duration = 0.3f;
    mfPhase3Duration = 0.4f;
    mfPhase1Amplitude = 0.2f;
    mfMinimumScale = 0.2f;
    mfPhase3Amplitude = 0.2f;
    // A whole number, read through an int row. Turning the member into a float means changing the
    // row's type in InitPropertyList as well.
    miPhase3Frequency = 6;
    mfEntryZoneRadius = 0.6f;
    mEntryZoneOffset = Qorv::Vector3(0.0f, -2.75f, 0.0f);
    mEntryHatchOffset = Qorv::Vector3(0.0f, -0.5f, 0.0f);
    mfLandingSpeed = 20.0f;
    mfLandingTurnSpeed = 12.0f;
    // A plain distance here; _onPostStuff stores its square, 20.25, in the same field.
    mfLandingZoneRadius = 4.5f;
    mfExitCamYOffset = 1.5f;
    mfExitCamXZOffset = 6.0f;
    mfLandedHeightAboveZone = 3.712f;
    // Also squared after loading, which makes a value below 1 smaller: 0.25 becomes 0.0625.
    mfLandedZoneForgiveness = 0.25f;
    // Unlike the flight physics block this may stay null, since _onLink does not ask for it.
    mpParkedCollisionParams = nullptr;
    mpHatchConeMesh = nullptr;
    mfCameraDescentRate = 8.0f;
    // No step after loading converts this rate, so it stays 45 and must not be taken for radians
    // alongside the converted angles.
    mfCameraTurnRate = 45.0f;
    mpUpgradeNotificationEffect = nullptr;
    mpUpgradeNotificationSound = nullptr;
    mfMinNotificationInterval = 1.0f;
    // All five weapon references start null, and _onLink refuses a block in which one of them is
    // still null. The stream therefore has to supply every one; there is no default weapon to fall
    // back on.
    mpDeathRayParams = nullptr;
    mpAbductionRayParams = nullptr;
    mpPhaseSplitterParams = nullptr;
    mpSonicBoomParams = nullptr;
    mpElectroConeParams = nullptr;
    // Degrees like a value read, so that the one conversion after loading
    // gives 26 degrees whether or not the stream holds the row.
    mfAimPitchDownAngle = 26.0f;
    mpHitCameraShake = nullptr;
    // Degrees, converted together with the flight limits: 45 becomes about 0.7854 radians.
    mfMaxPitchOnHit = 45.0f;
    mfMaxRollOnHit = 45.0f;
    mfPitchRollDamageScale = 1.0f;
    mpEngineSound = mpCloakedEngineSound = mpEntrySound = mpExitSound = nullptr;
    mpDamageLoopSound = nullptr;
    mfDamageLoopInitVolume = 0.0f;
    mpCritWarnDamageLoopSound = mpDamageAmbientSound = mpCloakSound = mpUncloakSound = nullptr;
    mpDamageEffectBundle = mpCloakedDamageEffectBundle = nullptr;
    mfVisibilityRangeMultiplier = 1.0f;
    mpZethAnimObject = nullptr;
    mZethOffset = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mpLegsAnimObject = nullptr;
    mLegsOffset = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mpTopLights = nullptr;
    mDeathRayColor = mSonicBoomColor = mElectroConeColor = mPhaseSplitterColor = mAbductionRayColor = kUfoWhite;
    mfNearFadeDistance = 4.5f;
    mfFarFadeDistance = 7.0f;
}

// Maps a weapon type number to its parameter block: 0 death ray, 1 sonic boom, 2 phase splitter, 3
// electro cone, 4 abduction ray. The result is null for a number outside that range and for a
// reference that does not resolve to a weapon block, so callers that pass an unchecked type must
// test it.
CParamBlockWeapon* CParamBlockUfo::GetWeaponParams(int type) const
{
    // The position in this array is the type number. It differs from the order of the property
    // rows, and it must match the array in GetWeaponColor and the literal numbers used in _onLink.
    void* const blocks[] = {mpDeathRayParams, mpSonicBoomParams, mpPhaseSplitterParams, mpElectroConeParams,
                            mpAbductionRayParams};
    // The range test comes first, so a type of -1 or 5 never indexes the array. The literal 5 has
    // to grow with the array when a weapon is added.
    return type >= 0 && type < 5 ? ObjectReferenceAs<CParamBlockWeapon>(blocks[type]) : nullptr;
}

// Uses the same type numbers as GetWeaponParams, but answers an unknown type with opaque white
// instead of null, so the caller gets a usable colour without testing.
Qorv::Color CParamBlockUfo::GetWeaponColor(int type) const
{
    // Same order as the block array above: a swap in one of them alone would pair a weapon with
    // another weapon's colour.
    const Qorv::Color colors[] = {mDeathRayColor, mSonicBoomColor, mPhaseSplitterColor, mElectroConeColor,
                                  mAbductionRayColor};
    return type >= 0 && type < 5 ? colors[type] : kUfoWhite;
}

// The member is an untyped pointer, so the class is checked here at each call. After a successful
// _onLink a block has been found in this slot.
CPhysicsParams* CParamBlockUfo::GetPhysicsParams() const
{
    return ObjectReferenceAs<CPhysicsParams>(mpPhysicsParams);
}

// May be null even in a block that linked, because _onLink does not require it; callers have to
// handle that.
CPhysicsParams* CParamBlockUfo::GetParkedCollisionParams() const
{
    return ObjectReferenceAs<CPhysicsParams>(mpParkedCollisionParams);
}

// Optional as far as linking goes: a missing sound neither fails the block nor logs an error
// there.
CSoundArchetype* CParamBlockUfo::GetChangeWeaponSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpChangeWeaponSound);
}

CSoundArchetype* CParamBlockUfo::GetEMPWeaponClick() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpEMPWeaponClick);
}

// Optional like the two sounds above. The result is const, so callers can read the sequence but
// not alter it through this pointer.
const CVibrationSequence* CParamBlockUfo::GetUnderEMPVibSeq() const
{
    return ObjectReferenceAs<CVibrationSequence>(mpUnderEMPVibSeq);
}

// Checks first and converts afterwards, so a refused block still holds its editor values. The base
// class runs before either step, and its failure code is passed on unchanged. Conversions work in
// place: a second run would turn 30 degrees, already 0.5236 radians, into about 0.0091, and would
// flip the acceleration factor back from 0.3 to 3.333.
uint32_t CParamBlockUfo::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // The flight model divides by these three.
    if (mfAccelTimeFactor == 0.0f)
    {
        Qorv::Log::Error("CParamBlockUfo", "%s: \"Acceleration Time Factor\" is 0", GetName());
        // -1 becomes the largest 32-bit value. What counts is that it is not 0, since 0 is the
        // success code tested above.
        return static_cast<uint32_t>(-1);
    }
    // Written as a negated comparison so that a NaN is refused as well: every comparison with NaN
    // is false, and a plain test for <= 0 would let it through.
    if (!(mfNormalSpeed > 0.0f))
    {
        Qorv::Log::Error("CParamBlockUfo", "%s: \"Normal Speed\" %g is not above 0", GetName(),
                         static_cast<double>(mfNormalSpeed));
        return static_cast<uint32_t>(-1);
    }
    // Equal radii are refused too, since 10 against 10 would leave a difference of 0. The negated
    // form again catches a NaN in either radius.
    if (!(mfOuterCollideRadius > mfCollideSphereRadius))
    {
        Qorv::Log::Error("CParamBlockUfo", "%s: \"Outer Collide Radius\" %g is not above \"Collide Sphere Radius\" %g",
                         GetName(), static_cast<double>(mfOuterCollideRadius),
                         static_cast<double>(mfCollideSphereRadius));
        return static_cast<uint32_t>(-1);
    }
    // From here on the field holds the reciprocal, 0.3 for the default 3.333333. The check for 0
    // above must stay ahead of this line, or the result would be infinite.
    mfAccelTimeFactor = 1.0f / mfAccelTimeFactor;
    mfMaxPitch *= kUfoDegreesToRadians;
    mfMaxRoll *= kUfoDegreesToRadians;
    mfMaxPitchOnHit *= kUfoDegreesToRadians;
    mfMaxRollOnHit *= kUfoDegreesToRadians;
    // The default of 26 degrees and a value from the stream both pass through here once, giving
    // about 0.4538 radians for the default.
    mfAimPitchDownAngle *= kUfoDegreesToRadians;
    // The field now holds a squared distance, 20.25 for a radius of 4.5, and belongs in
    // comparisons with squared distances. The name does not show the change.
    mfLandingZoneRadius *= mfLandingZoneRadius;
    // Squared by itself, not added to another distance first. Code that needs the plain tolerance
    // has to take the root: 0.0625 gives back 0.25.
    mfLandedZoneForgiveness *= mfLandedZoneForgiveness;
    return 0;
}

// Runs the base class first, then checks the references in a fixed order and returns an error at
// the first one missing. The cloak ranges are squared last, so a block that fails keeps them as
// plain distances. The splitter marks are written between the checks, so a failure over the sonic
// boom or the electro cone comes after the phase splitter's block has been marked.
uint32_t CParamBlockUfo::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // Pairs a resolved reference with its editor label, so that four checks can share one loop and
    // the log can name the row to fill in.
    struct SRequired
    {
        // Holds what the getter returned, not the raw member, so a reference of the wrong class
        // counts as missing. The untyped pointer lets physics and weapon blocks sit in one array.
        void* mpField;
        const char* mpLabel;
    };
    // The numbers are the types of GetWeaponParams: 0 death ray, 4 abduction ray, 2 phase
    // splitter. Types 1 and 3 are checked separately below, after the splitter's mark is written.
    const SRequired first[] = {{GetPhysicsParams(), "Physics Param Block"},
                               {GetWeaponParams(0), "Death Ray Params"},
                               {GetWeaponParams(4), "Abduction Ray Params"},
                               {GetWeaponParams(2), "Phase Splitter Params"}};
    // Stops at the first gap, in array order: a block lacking both its physics and its death ray
    // logs just the physics row, and the second shows up on the next load.
    for (const SRequired& required : first)
        if (!required.mpField)
        {
            Qorv::Log::Error("CParamBlockUfo", "%s has no \"%s\"", GetName(), required.mpLabel);
            return static_cast<uint32_t>(-1);
        }
    // The two splitter weapons are one class: the mark tells the sonic boom's block. Written in this
    // order, a block named in both slots ends as the sonic boom's.
    if (auto* splitter = ObjectReferenceAs<CParamBlockWeaponSplitter>(mpPhaseSplitterParams))
        splitter->SetSonicBoom(false);
    // Asks for a weapon block of whatever kind; whether it is a splitter is tested separately when
    // the mark is set.
    if (!GetWeaponParams(1))
    {
        Qorv::Log::Error("CParamBlockUfo", "%s has no \"Sonic Boom Params\"", GetName());
        return static_cast<uint32_t>(-1);
    }
    // The cast can give null even though the check above passed, when the slot holds another kind
    // of weapon block. Such a block is left unmarked and linking goes on.
    if (auto* sonicBoom = ObjectReferenceAs<CParamBlockWeaponSplitter>(mpSonicBoomParams))
        sonicBoom->SetSonicBoom(true);
    // The last reference that can refuse the block; past this point linking succeeds.
    if (!GetWeaponParams(3))
    {
        Qorv::Log::Error("CParamBlockUfo", "%s has no \"Electro Cone Params\"", GetName());
        return static_cast<uint32_t>(-1);
    }
    // Both ranges become squared distances, 400 for the default cloak range of 20. A second call
    // would square them again, to 160000. They stay plain until here, whereas the landing radii
    // are already squared in _onPostStuff.
    mfInactiveCloakRange *= mfInactiveCloakRange;
    mfInactiveUncloakRange *= mfInactiveUncloakRange;
    // Prints the converted values, so they will not match the editor: the defaults show an accel
    // factor of 0.3, a landing zone of 20.25 and cloak at 400.
    Qorv::Log::Debug("UFO", "%s linked, accel factor %g, landing zone %g, cloak at %g, uncloak at %g", GetName(),
                     static_cast<double>(mfAccelTimeFactor), static_cast<double>(mfLandingZoneRadius),
                     static_cast<double>(mfInactiveCloakRange), static_cast<double>(mfInactiveUncloakRange));
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Builds two tables joined by label: the first ties each row to a member, the second gives the
// class that each reference row accepts. A new reference needs an entry in both, spelled the same.
// The class has base classes and virtual methods, for which offsetof is only conditionally
// supported, hence the warning switched off around this method.
void CParamBlockUfo::InitPropertyList()
{
    using B = CParamBlockUfo;
    using namespace Qorv;
    // An offset carries no type, so the compiler cannot notice a row whose property type disagrees
    // with its member; the two have to be kept in step by hand. Array levels are reached by adding
    // whole floats to the start of the array: level 2 of the health lies 2 * sizeof(float), or 8
    // bytes, past the base value. Labels must be unique, and they are the text the class table
    // below refers to.
    const PropertyList::SField fields[] = {
        {kPropertyTypeInstance, "Physics Param Block", offsetof(B, mpPhysicsParams)},
        {kPropertyTypeInstance, "Out of Bound EffectArchetype", offsetof(B, mpOutOfBoundEffect)},
        {kPropertyTypeFloat, "Out of Bound Display Frequency", offsetof(B, mfOutOfBoundFrequency)},
        {kPropertyTypeFloat, "Collide Sphere Radius", offsetof(B, mfCollideSphereRadius)},
        {kPropertyTypeFloat, "Collide Sphere Y Offset", offsetof(B, mfCollideSphereYOffset)},
        {kPropertyTypeFloat, "Outer Collide Radius", offsetof(B, mfOuterCollideRadius)},
        {kPropertyTypeFloat, "Max Health Base", offsetof(B, mafMaxHealth)},
        {kPropertyTypeFloat, "Max Health Level 1", offsetof(B, mafMaxHealth) + 1 * sizeof(float)},
        {kPropertyTypeFloat, "Max Health Level 2", offsetof(B, mafMaxHealth) + 2 * sizeof(float)},
        {kPropertyTypeFloat, "Health Warning Threshold Ratio", offsetof(B, mfHealthWarningRatio)},
        {kPropertyTypeFloat, "Health Hidden Threshold Ratio", offsetof(B, mfHealthHiddenRatio)},
        {kPropertyTypeFloat, "Normal Speed", offsetof(B, mfNormalSpeed)},
        {kPropertyTypeFloat, "Turn Rate", offsetof(B, mfTurnRate)},
        {kPropertyTypeFloat, "Acceleration Time Factor", offsetof(B, mfAccelTimeFactor)},
        {kPropertyTypeFloat, "Vertical Speed", offsetof(B, mfVerticalSpeed)},
        {kPropertyTypeFloat, "Vertical Max Accel", offsetof(B, mfVerticalMaxAccel)},
        {kPropertyTypeFloat, "Max Pitch", offsetof(B, mfMaxPitch)},
        {kPropertyTypeFloat, "Max Roll", offsetof(B, mfMaxRoll)},
        {kPropertyTypeFloat, "Min Height", offsetof(B, mfMinHeight)},
        {kPropertyTypeFloat, "Turn Control Dead Zone", offsetof(B, mfTurnControlDeadZone)},
        {kPropertyTypeFloat, "Turn Control Sensitivity", offsetof(B, mfTurnControlSensitivity)},
        {kPropertyTypeFloat, "Upward Dead Zone Size", offsetof(B, mfUpwardDeadZone)},
        {kPropertyTypeFloat, "Downward Dead Zone Size", offsetof(B, mfDownwardDeadZone)},
        {kPropertyTypeFloat, "Upward Sensitivity", offsetof(B, mfUpwardSensitivity)},
        {kPropertyTypeFloat, "Downward Sensitivity", offsetof(B, mfDownwardSensitivity)},
        {kPropertyTypeFloat, "Cloak Duration Base (sec)", offsetof(B, mafCloakDuration)},
        {kPropertyTypeFloat, "Cloak Duration Level 1 (sec)", offsetof(B, mafCloakDuration) + 1 * sizeof(float)},
        {kPropertyTypeFloat, "Cloak Duration Level 2 (sec)", offsetof(B, mafCloakDuration) + 2 * sizeof(float)},
        {kPropertyTypeFloat, "Cloak Regen Delay Base", offsetof(B, mafCloakRegenDelay)},
        {kPropertyTypeFloat, "Cloak Regen Delay Lv. 1", offsetof(B, mafCloakRegenDelay) + 1 * sizeof(float)},
        {kPropertyTypeFloat, "Cloak Regen Delay Lv. 2", offsetof(B, mafCloakRegenDelay) + 2 * sizeof(float)},
        {kPropertyTypeFloat, "Cloak Recharge Rate Base (sec/sec)", offsetof(B, mafCloakRechargeRate)},
        {kPropertyTypeFloat, "Cloak Recharge Rate Level 1 (sec/sec)", offsetof(B, mafCloakRechargeRate) + 1 * sizeof(float)},
        {kPropertyTypeFloat, "Cloak Recharge Rate Level 2 (sec/sec)", offsetof(B, mafCloakRechargeRate) + 2 * sizeof(float)},
        {kPropertyTypeInstance, "Cloaking EffectArchetype", offsetof(B, mpCloakingEffect)},
        {kPropertyTypeVector, "Cloaking Effect Offset", offsetof(B, mCloakingEffectOffset)},
        {kPropertyTypeFloat, "Inactive Cloak Trigger Range", offsetof(B, mfInactiveCloakRange)},
        {kPropertyTypeFloat, "Inactive Uncloak Trigger Range", offsetof(B, mfInactiveUncloakRange)},
        {kPropertyTypeFloat, "Phase 1 Duration", offsetof(B, mfPhase1Duration)},
        {kPropertyTypeFloat, "Phase 2 Duration", offsetof(B, mfPhase2Duration)},
        {kPropertyTypeFloat, "Phase 3 Duration", offsetof(B, mfPhase3Duration)},
        {kPropertyTypeFloat, "Phase 1 Amplitude", offsetof(B, mfPhase1Amplitude)},
        {kPropertyTypeFloat, "Minimum Scale", offsetof(B, mfMinimumScale)},
        {kPropertyTypeFloat, "Phase 3 Amplitude", offsetof(B, mfPhase3Amplitude)},
        {kPropertyTypeInt, "Phase 3 Frequency", offsetof(B, miPhase3Frequency)},
        {kPropertyTypeFloat, "Entry Zone Radius", offsetof(B, mfEntryZoneRadius)},
        {kPropertyTypeVector, "Entry Zone Offset", offsetof(B, mEntryZoneOffset)},
        {kPropertyTypeVector, "Entry Hatch Offset", offsetof(B, mEntryHatchOffset)},
        {kPropertyTypeFloat, "Landing Speed", offsetof(B, mfLandingSpeed)},
        {kPropertyTypeFloat, "Landing Turn Speed", offsetof(B, mfLandingTurnSpeed)},
        {kPropertyTypeFloat, "Landing Zone Radius", offsetof(B, mfLandingZoneRadius)},
        {kPropertyTypeFloat, "UFO Exit Cam Y Offset", offsetof(B, mfExitCamYOffset)},
        {kPropertyTypeFloat, "UFO Exit Cam XZ Offset", offsetof(B, mfExitCamXZOffset)},
        {kPropertyTypeFloat, "Landed Height above Zone", offsetof(B, mfLandedHeightAboveZone)},
        {kPropertyTypeFloat, "Landed Zone Forgiveness (m)", offsetof(B, mfLandedZoneForgiveness)},
        {kPropertyTypeInstance, "Parked Collision Params", offsetof(B, mpParkedCollisionParams)},
        {kPropertyTypeInstance, "Entry/Exit Effect Arch", offsetof(B, mpEntryExitEffect)},
        {kPropertyTypeVector, "Entry/Exit Effect Offset", offsetof(B, mEntryExitEffectOffset)},
        {kPropertyTypeInstance, "Hatch Cone Mesh Arch", offsetof(B, mpHatchConeMesh)},
        {kPropertyTypeVector, "Hatch Cone Offset", offsetof(B, mHatchConeOffset)},
        {kPropertyTypeFloat, "Camera Descent Rate", offsetof(B, mfCameraDescentRate)},
        {kPropertyTypeFloat, "Camera Turn Rate", offsetof(B, mfCameraTurnRate)},
        {kPropertyTypeInstance, "Upgrade Notification EffectArchetype", offsetof(B, mpUpgradeNotificationEffect)},
        {kPropertyTypeInstance, "Upgrade Notification Sound Ref", offsetof(B, mpUpgradeNotificationSound)},
        {kPropertyTypeFloat, "Min Notification Interval (sec)", offsetof(B, mfMinNotificationInterval)},
        {kPropertyTypeInstance, "Death Ray Params", offsetof(B, mpDeathRayParams)},
        {kPropertyTypeInstance, "Abduction Ray Params", offsetof(B, mpAbductionRayParams)},
        {kPropertyTypeInstance, "Phase Splitter Params", offsetof(B, mpPhaseSplitterParams)},
        {kPropertyTypeInstance, "Sonic Boom Params", offsetof(B, mpSonicBoomParams)},
        {kPropertyTypeInstance, "Electro Cone Params", offsetof(B, mpElectroConeParams)},
        {kPropertyTypeFloat, "Aim Pitch Down Angle", offsetof(B, mfAimPitchDownAngle)},
        {kPropertyTypeInstance, "Hit Camera Shake", offsetof(B, mpHitCameraShake)},
        {kPropertyTypeFloat, "Max Pitch on Hit", offsetof(B, mfMaxPitchOnHit)},
        {kPropertyTypeFloat, "Max Roll on Hit", offsetof(B, mfMaxRollOnHit)},
        {kPropertyTypeFloat, "Pitch/Roll Damage Scale", offsetof(B, mfPitchRollDamageScale)},
        {kPropertyTypeInstance, "Engine Sound Archetype", offsetof(B, mpEngineSound)},
        {kPropertyTypeInstance, "Cloaked Engine Sound Archetype", offsetof(B, mpCloakedEngineSound)},
        {kPropertyTypeInstance, "Entry Sound Archetype", offsetof(B, mpEntrySound)},
        {kPropertyTypeInstance, "Exit Sound Archetype", offsetof(B, mpExitSound)},
        {kPropertyTypeInstance, "Damage Loop Sound Archetype", offsetof(B, mpDamageLoopSound)},
        {kPropertyTypeFloat, "Damage Loop Init Volume", offsetof(B, mfDamageLoopInitVolume)},
        {kPropertyTypeInstance, "Crit. Warn. Damage Loop Sound Archetype", offsetof(B, mpCritWarnDamageLoopSound)},
        {kPropertyTypeInstance, "Damage Ambient Sound", offsetof(B, mpDamageAmbientSound)},
        {kPropertyTypeInstance, "Cloak Sound Archetype", offsetof(B, mpCloakSound)},
        {kPropertyTypeInstance, "Uncloak Sound Archetype", offsetof(B, mpUncloakSound)},
        {kPropertyTypeInstance, "EMP- Weapon Click", offsetof(B, mpEMPWeaponClick)},
        {kPropertyTypeInstance, "Death- Sound Explosion Small", offsetof(B, mpDeathSoundExplosionSmall)},
        {kPropertyTypeInstance, "Change Weapon Sound Arch", offsetof(B, mpChangeWeaponSound)},
        {kPropertyTypeInstance, "Summon- Klaxon Sound", offsetof(B, mpSummonKlaxonSound)},
        {kPropertyTypeInstance, "Damage Effect Bundle Arch", offsetof(B, mpDamageEffectBundle)},
        {kPropertyTypeInstance, "Cloaked Damage Effect Bundle Arch", offsetof(B, mpCloakedDamageEffectBundle)},
        {kPropertyTypeFloat, "Effect Start Damage Ratio", offsetof(B, mfEffectStartDamageRatio)},
        {kPropertyTypeInstance, "Death- Explosion Small", offsetof(B, mpDeathExplosionSmall)},
        {kPropertyTypeInstance, "EMP Effect Archetype", offsetof(B, mpEMPEffect)},
        {kPropertyTypeInstance, "Downdraft Effect Arch", offsetof(B, mpDowndraftEffect)},
        {kPropertyTypeVector, "Downdraft Effect Local Offset", offsetof(B, mDowndraftEffectOffset)},
        {kPropertyTypeInstance, "Flying Effect Arch", offsetof(B, mpFlyingEffect)},
        {kPropertyTypeVector, "Flying Effect Local Offset", offsetof(B, mFlyingEffectOffset)},
        {kPropertyTypeInstance, "Heavy Weapons Damage Vib. Seq.", offsetof(B, mpHeavyWeaponsDamageVibSeq)},
        {kPropertyTypeInstance, "Small Arms Damage Vib.", offsetof(B, mpSmallArmsDamageVib)},
        {kPropertyTypeInstance, "Energy Weapons Damage Vib.", offsetof(B, mpEnergyWeaponsDamageVib)},
        {kPropertyTypeInstance, "Under EMP Vib. Seq.", offsetof(B, mpUnderEMPVibSeq)},
        {kPropertyTypeInstance, "Cloak/Uncloak Vib.", offsetof(B, mpCloakUncloakVib)},
        {kPropertyTypeInstance, "EMP Vib. Seq", offsetof(B, mpEMPVibSeq)},
        {kPropertyTypeFloat, "Visibility Range Multiplier", offsetof(B, mfVisibilityRangeMultiplier)},
        {kPropertyTypeInstance, "Zeth Anim Object", offsetof(B, mpZethAnimObject)},
        {kPropertyTypeVector, "Zeth Offset", offsetof(B, mZethOffset)},
        {kPropertyTypeInstance, "Legs Anim Object", offsetof(B, mpLegsAnimObject)},
        {kPropertyTypeVector, "Legs Offset", offsetof(B, mLegsOffset)},
        {kPropertyTypeFloat, "Summoned Wait Time", offsetof(B, mfSummonedWaitTime)},
        {kPropertyTypeFloat, "Summoned Height Fade In", offsetof(B, mfSummonedHeightFadeIn)},
        {kPropertyTypeFloat, "Summoned Landing Speed", offsetof(B, mfSummonedLandingSpeed)},
        {kPropertyTypeInstance, "Death Explosion", offsetof(B, mpDeathExplosion)},
        {kPropertyTypeFloat, "Time Before Explosion", offsetof(B, mfTimeBeforeExplosion)},
        {kPropertyTypeFloat, "Small Explosion Min Time", offsetof(B, mfSmallExplosionMinTime)},
        {kPropertyTypeFloat, "Small Explosion Time Range", offsetof(B, mfSmallExplosionTimeRange)},
        {kPropertyTypeFloat, "Small Explosion Force", offsetof(B, mfSmallExplosionForce)},
        {kPropertyTypeFloat, "Missile Warning Radius", offsetof(B, mfMissileWarningRadius)},
        {kPropertyTypeInstance, "Missile Warning Sound", offsetof(B, mpMissileWarningSound)},
        {kPropertyTypeInstance, "Top Lights", offsetof(B, mpTopLights)},
        {kPropertyTypeColor, "Death Ray Color", offsetof(B, mDeathRayColor)},
        {kPropertyTypeColor, "Sonic Boom Color", offsetof(B, mSonicBoomColor)},
        {kPropertyTypeColor, "Electro Cone Color", offsetof(B, mElectroConeColor)},
        {kPropertyTypeColor, "Phase Splitter Color", offsetof(B, mPhaseSplitterColor)},
        {kPropertyTypeColor, "Abduction Ray Color", offsetof(B, mAbductionRayColor)},
        {kPropertyTypeFloat, "Near Fade Distance", offsetof(B, mfNearFadeDistance)},
        {kPropertyTypeFloat, "Far Fade Distance", offsetof(B, mfFarFadeDistance)},
    };
    sPropertyList.AddNewProperties(fields);
    // A failed row is reported but does not stop the setup: the class table is still applied, and
    // the member of a row that was not added keeps its default.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockUfo", "a property type is not registered or a name repeats; "
                                             "not all properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Out of Bound EffectArchetype", "CEffectArchetype"},
        {"Cloaking EffectArchetype", "CEffectArchetype"},
        {"Parked Collision Params", "CPhysicsParams"},
        {"Upgrade Notification EffectArchetype", "CEffectArchetype"},
        {"Upgrade Notification Sound Ref", "CSoundArchetype"},
        {"Sonic Boom Params", "CParamBlockWeaponSplitter"},
        {"Hit Camera Shake", "CCameraShake"},
        {"Entry Sound Archetype", "CSoundArchetype"},
        {"Exit Sound Archetype", "CSoundArchetype"},
        {"Damage Ambient Sound", "CAmbientSoundArchetype"},
        {"Cloak Sound Archetype", "CSoundArchetype"},
        {"Uncloak Sound Archetype", "CSoundArchetype"},
        {"EMP- Weapon Click", "CSoundArchetype"},
        {"Death- Sound Explosion Small", "CSoundArchetype"},
        {"Change Weapon Sound Arch", "CSoundArchetype"},
        {"Summon- Klaxon Sound", "CSoundArchetype"},
        {"Death- Explosion Small", "CEffectArchetype"},
        {"Heavy Weapons Damage Vib. Seq.", "CVibrationSequence"},
        {"Small Arms Damage Vib.", "CVibration"},
        {"Energy Weapons Damage Vib.", "CVibration"},
        {"Under EMP Vib. Seq.", "CVibrationSequence"},
        {"Cloak/Uncloak Vib.", "CVibration"},
        {"EMP Vib. Seq", "CVibrationSequence"},
        {"Death Explosion", "CParamBlockStunAndDamage"},
        {"Top Lights", "CVisualArchetype"},
        {"Physics Param Block", "CPhysicsParams"},
        {"Entry/Exit Effect Arch", "CVisualArchetype"},
        {"Hatch Cone Mesh Arch", "CUFOHatchConeMeshArchtype"},
        {"Death Ray Params", "CParamBlockWeapon"},
        {"Abduction Ray Params", "CParamBlockWeapon"},
        {"Phase Splitter Params", "CParamBlockWeaponSplitter"},
        {"Electro Cone Params", "CParamBlockWeapon"},
        {"Engine Sound Archetype", "CEngineSoundArchetype"},
        {"Cloaked Engine Sound Archetype", "CEngineSoundArchetype"},
        {"Damage Loop Sound Archetype", "CSoundArchetype"},
        {"Crit. Warn. Damage Loop Sound Archetype", "CSoundArchetype"},
        {"Damage Effect Bundle Arch", "CPersistEffectBundleArchetype"},
        {"Cloaked Damage Effect Bundle Arch", "CPersistEffectBundleArchetype"},
        {"EMP Effect Archetype", "CEMPEffectArchetype"},
        {"Downdraft Effect Arch", "CVisualArchetype"},
        {"Flying Effect Arch", "CVisualArchetype"},
        {"Zeth Anim Object", "CAnimObjectUfoPilotArchetype"},
        {"Legs Anim Object", "CAnimObjectArchetype"},
        {"Missile Warning Sound", "CSoundArchetype"},
    };
    // Labels and class names are plain strings here, so renaming a class or a row still compiles
    // and has to be followed in the table by hand. The sonic boom and the phase splitter both ask
    // for the splitter class, which is what lets _onLink mark them, while the other three weapons
    // accept the general weapon class.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockUfo", takes);
}
#pragma GCC diagnostic pop
