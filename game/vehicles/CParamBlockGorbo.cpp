/*
 * Holds the mech's tuning values and turns them from the editor's units into the ones used at run
 * time. InitPropertyList publishes a table of labels and field offsets through which a stream
 * fills the block; _onPostStuff then converts angles, derives cached values and rejects bad input;
 * _onLink checks the references that the two getters resolve. The conversions overwrite the fields
 * they read, so _onPostStuff must run once per load, after the properties are read and before an
 * angle, a cone or the blend scale is used.
 */
#include "game/vehicles/CParamBlockGorbo.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/object/SharedDefinition.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/vehicles/mech/CParamBlockWeaponHeatBeamEyes.h"
#include "platform/Log.h"

// Registered with CNamedObject as its base, the same class whose _onPostStuff and _onLink run
// first in the overrides below.
QORV_REGISTER_PLACEABLE(CParamBlockGorbo, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockGorbo)
QORV_REGISTER_PROPERTY_LIST(CParamBlockGorbo)

namespace {

// Short names for the property type ids used in the table's rows. The type in a row must agree
// with the field at its offset: the offset is a bare number, so the compiler cannot catch a float
// label placed on an int field, and the value would be stored in the wrong form.
constexpr uint32_t kGorboFloat = Qorv::kPropertyTypeFloat;
constexpr uint32_t kGorboInt = Qorv::kPropertyTypeInt;
constexpr uint32_t kGorboBool = Qorv::kPropertyTypeBool;
constexpr uint32_t kGorboVector = Qorv::kPropertyTypeVector;
constexpr uint32_t kGorboInstance = Qorv::kPropertyTypeInstance;
// Not 0, so it counts as a failure wherever a result is tested against 0, as the results of the
// base class are below. All of this block's own checks return the same code, so it does not tell
// which one failed.
constexpr uint32_t kGorboRejected = 0xFFFFFFFFu;

// One editor label: its type and the field it fills.
struct SGorboLabel
{
    // One of the type ids above, passed to AddNewProperty unchanged.
    uint32_t muType;
    // The text is a key as well as a caption. For a reference, the class table in InitPropertyList
    // repeats it letter for letter, down to the odd punctuation of "Summon- Klaxon Sound" or
    // "Knockdown Vib. Seq", so a label changed in one place must be changed in the other, and in
    // the data that uses it.
    const char* mpLabel;
    // Counted in bytes from the start of CParamBlockGorbo. It can point inside an array or a
    // nested struct, which is how the three battery levels or the parts of a parked sphere get
    // labels of their own.
    size_t muOffset;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Takes array elements and nested members too, as in maBelchDecals[1].mfRange. The warning is
// switched off around the table because offsetof on a class that is not standard layout is only
// conditionally supported by the language. The macro is undefined right after the table, so the
// name stays out of the rest of the code.
#define GORBO_AT(field) offsetof(CParamBlockGorbo, field)
// In list order: a stream matches labels by name and type, the editor shows them in this order.
const SGorboLabel kGorboLabels[] = {
    {kGorboInstance, "Physics Param Block", GORBO_AT(mpPhysicsParamBlock)},
    {kGorboFloat, "Max Health", GORBO_AT(mfMaxHealth)},
    {kGorboFloat, "Battery Warning Threshold Ratio", GORBO_AT(mfBatteryWarningThresholdRatio)},
    {kGorboFloat, "Battery Hidden Threshold Ratio", GORBO_AT(mfBatteryHiddenThresholdRatio)},
    {kGorboInstance, "Initial Carried Prop Archetype", GORBO_AT(mpInitialCarriedPropArchetype)},
    {kGorboFloat, "Entry Zone Radius", GORBO_AT(mfEntryZoneRadius)},
    {kGorboVector, "Entry Zone Offset", GORBO_AT(mEntryZoneOffset)},
    {kGorboFloat, "Relative Facing Angle On Exit", GORBO_AT(mfRelativeFacingAngleOnExit)},
    {kGorboVector, "Exit Point Offset from Hatch", GORBO_AT(mExitPointOffsetFromHatch)},
    {kGorboVector, "Entry Point Offset from Hatch", GORBO_AT(mEntryPointOffsetFromHatch)},
    {kGorboVector, "Entry Fly-To Point Offset from Hatch", GORBO_AT(mEntryFlyToOffsetFromHatch)},
    {kGorboVector, "Exit Velocity Standing", GORBO_AT(mExitVelocityStanding)},
    {kGorboVector, "Exit Velocity Powered Down", GORBO_AT(mExitVelocityPoweredDown)},
    {kGorboFloat, "Exit Camera Freeze Time", GORBO_AT(mfExitCameraFreezeTime)},
    {kGorboFloat, "Idle Ambient Delay", GORBO_AT(mfIdleAmbientDelay)},
    {kGorboFloat, "Idle Ambient Variance", GORBO_AT(mfIdleAmbientVariance)},
    {kGorboFloat, "Idle Ambient Blend Time", GORBO_AT(mfIdleAmbientBlendTime)},
    {kGorboFloat, "Walk Rate", GORBO_AT(mfWalkRate)},
    {kGorboFloat, "Anim Walk Rate", GORBO_AT(mfAnimWalkRate)},
    {kGorboFloat, "Run Rate", GORBO_AT(mfRunRate)},
    {kGorboFloat, "Anim Run Rate", GORBO_AT(mfAnimRunRate)},
    {kGorboFloat, "Anim Run/Walk Blend Threshold", GORBO_AT(mfAnimRunWalkBlendThreshold)},
    {kGorboFloat, "Turn Rate", GORBO_AT(mfTurnRate)},
    {kGorboFloat, "Fast Turn Rate", GORBO_AT(mfFastTurnRate)},
    {kGorboFloat, "Fast Turn Angle (deg)", GORBO_AT(mfFastTurnAngle)},
    {kGorboFloat, "Max Accel", GORBO_AT(mfMaxAccel)},
    {kGorboFloat, "Max Decel", GORBO_AT(mfMaxDecel)},
    {kGorboFloat, "Walk//Run Camera Switch Speed", GORBO_AT(mfWalkRunCameraSwitchSpeed)},
    {kGorboInstance, "Foot Step Camera Shake", GORBO_AT(mpFootStepCameraShake)},
    {kGorboFloat, "Torso Twist Factor", GORBO_AT(mfTorsoTwistFactor)},
    {kGorboFloat, "Max Torso Twist Angle (deg)", GORBO_AT(mfMaxTorsoTwistAngle)},
    {kGorboFloat, "Turn Control Dead Zone Size", GORBO_AT(mfTurnControlDeadZoneSize)},
    {kGorboFloat, "Turn Control Sensitivity", GORBO_AT(mfTurnControlSensitivity)},
    {kGorboFloat, "Jump Speed", GORBO_AT(mfJumpSpeed)},
    {kGorboFloat, "Jump Anim Start Point", GORBO_AT(mfJumpAnimStartPoint)},
    {kGorboFloat, "Jump Anim Mid Point", GORBO_AT(mfJumpAnimMidPoint)},
    {kGorboFloat, "Jump Anim End Point", GORBO_AT(mfJumpAnimEndPoint)},
    {kGorboFloat, "Gravity", GORBO_AT(mfGravity)},
    {kGorboInstance, "Hop Decal Spawner", GORBO_AT(mpHopDecalSpawner)},
    {kGorboInstance, "Hop Camera Shake", GORBO_AT(mpHopCameraShake)},
    {kGorboInstance, "Out of Bound EffectArchetype", GORBO_AT(mpOutOfBoundEffectArchetype)},
    {kGorboFloat, "Out of Bound Display Frequency", GORBO_AT(mfOutOfBoundDisplayFrequency)},
    {kGorboFloat, "Torso Height", GORBO_AT(mfTorsoHeight)},
    {kGorboFloat, "Collide Radius", GORBO_AT(mfCollideRadius)},
    {kGorboInstance, "Upgrade Notification EffectArchetype", GORBO_AT(mpUpgradeNotificationEffectArchetype)},
    {kGorboInstance, "Upgrade Notification Sound Ref", GORBO_AT(mpUpgradeNotificationSoundRef)},
    {kGorboFloat, "Min Notification Interval (sec)", GORBO_AT(mfMinNotificationInterval)},
    {kGorboFloat, "Target Cone Angle (deg)", GORBO_AT(mfTargetConeAngle)},
    {kGorboFloat, "Target Range Limit", GORBO_AT(mfTargetRangeLimit)},
    {kGorboFloat, "Target Cone Forgiveness", GORBO_AT(mfTargetConeForgiveness)},
    {kGorboFloat, "Target Angle - Distance Priority", GORBO_AT(mfTargetAngleDistancePriority)},
    {kGorboFloat, "Pickup Brains First Health Fraction", GORBO_AT(mfPickupBrainsFirstHealthFraction)},
    {kGorboFloat, "Pickup Props that do this much damage first", GORBO_AT(mfPickupPropsDamageFirst)},
    {kGorboFloat, "Throw Target Cone Angle (deg)", GORBO_AT(mfThrowTargetConeAngle)},
    {kGorboFloat, "Throw Target Range Limit", GORBO_AT(mfThrowTargetRangeLimit)},
    {kGorboFloat, "Throw Target Cone Forgiveness", GORBO_AT(mfThrowTargetConeForgiveness)},
    {kGorboFloat, "Throw Target Angle - Distance Priority", GORBO_AT(mfThrowTargetAngleDistancePriority)},
    {kGorboFloat, "Throw Target Red", GORBO_AT(mafThrowTargetColor[0])},
    {kGorboFloat, "Throw Target Green", GORBO_AT(mafThrowTargetColor[1])},
    {kGorboFloat, "Throw Target Blue", GORBO_AT(mafThrowTargetColor[2])},
    {kGorboFloat, "Throw Target Alpha", GORBO_AT(mafThrowTargetColor[3])},
    {kGorboFloat, "Throw Target Blink Red", GORBO_AT(mafThrowTargetBlinkColor[0])},
    {kGorboFloat, "Throw Target Blink Green", GORBO_AT(mafThrowTargetBlinkColor[1])},
    {kGorboFloat, "Throw Target Blink Blue", GORBO_AT(mafThrowTargetBlinkColor[2])},
    {kGorboFloat, "Throw Target Blink Alpha", GORBO_AT(mafThrowTargetBlinkColor[3])},
    {kGorboFloat, "Grab Target Red", GORBO_AT(mafGrabTargetColor[0])},
    {kGorboFloat, "Grab Target Green", GORBO_AT(mafGrabTargetColor[1])},
    {kGorboFloat, "Grab Target Blue", GORBO_AT(mafGrabTargetColor[2])},
    {kGorboFloat, "Grab Target Alpha", GORBO_AT(mafGrabTargetColor[3])},
    {kGorboFloat, "Grab Target Blink Red", GORBO_AT(mafGrabTargetBlinkColor[0])},
    {kGorboFloat, "Grab Target Blink Green", GORBO_AT(mafGrabTargetBlinkColor[1])},
    {kGorboFloat, "Grab Target Blink Blue", GORBO_AT(mafGrabTargetBlinkColor[2])},
    {kGorboFloat, "Grab Target Blink Alpha", GORBO_AT(mafGrabTargetBlinkColor[3])},
    {kGorboFloat, "Target Highlight Blink Min Period", GORBO_AT(mfTargetHighlightBlinkMinPeriod)},
    {kGorboFloat, "Target Highlight Blink Max Period", GORBO_AT(mfTargetHighlightBlinkMaxPeriod)},
    {kGorboFloat, "Regeneration Rate", GORBO_AT(mfRegenerationRate)},
    {kGorboFloat, "Regeneration Delay", GORBO_AT(mfRegenerationDelay)},
    {kGorboInstance, "Death in Water EffectArchetype", GORBO_AT(mpDeathInWaterEffectArchetype)},
    {kGorboVector, "Death in Water Effect Offset", GORBO_AT(mDeathInWaterEffectOffset)},
    {kGorboFloat, "Knockdown Time", GORBO_AT(mfKnockdownTime)},
    {kGorboFloat, "Knockdown Front- AnimBlend Val", GORBO_AT(mfKnockdownFrontAnimBlend)},
    {kGorboFloat, "Knockdown Rear- AnimBlend Val", GORBO_AT(mfKnockdownRearAnimBlend)},
    {kGorboFloat, "Stationary Velocity Threshold", GORBO_AT(mfStationaryVelocityThreshold)},
    {kGorboFloat, "Step Zone Radius", GORBO_AT(mfStepZoneRadius)},
    {kGorboFloat, "Step Velocity", GORBO_AT(mfStepVelocity)},
    {kGorboInstance, "Hop Stun and Damage", GORBO_AT(mpHopStunAndDamage)},
    {kGorboInstance, "2nd Hop Stun and Damage", GORBO_AT(mp2ndHopStunAndDamage)},
    {kGorboFloat, "Hop Effect Vel. Threshold", GORBO_AT(mfHopEffectVelThreshold)},
    {kGorboInstance, "Small Hop Stun and Damage", GORBO_AT(mpSmallHopStunAndDamage)},
    {kGorboVector, "Club Hit Offset", GORBO_AT(mClubHitOffset)},
    {kGorboInstance, "Club Stun and Damage", GORBO_AT(mpClubStunAndDamage)},
    {kGorboFloat, "Club Push Delay", GORBO_AT(mfClubPushDelay)},
    {kGorboFloat, "Club Push Zone Radius", GORBO_AT(mfClubPushZoneRadius)},
    {kGorboFloat, "Club Push Velocity", GORBO_AT(mfClubPushVelocity)},
    {kGorboInstance, "Club Camera Shake", GORBO_AT(mpClubCameraShake)},
    {kGorboFloat, "Eat Accept Delay (sec)", GORBO_AT(mfEatAcceptDelay)},
    {kGorboVector, "Mouth Offset (from Head bone)", GORBO_AT(mMouthOffset)},
    {kGorboFloat, "Base Eat Charge Add (sec)", GORBO_AT(mafEatChargeAdd[0])},
    {kGorboFloat, "L1 Eat Charge Add (sec)", GORBO_AT(mafEatChargeAdd[1])},
    {kGorboFloat, "L2 Eat Charge Add (sec)", GORBO_AT(mafEatChargeAdd[2])},
    {kGorboFloat, "Eat Special Attack Add", GORBO_AT(mfEatSpecialAttackAdd)},
    {kGorboFloat, "Belch Zone Length", GORBO_AT(mfBelchZoneLength)},
    {kGorboFloat, "Belch Zone Width", GORBO_AT(mfBelchZoneWidth)},
    {kGorboFloat, "Belch Car Dropoff Delay (sec)", GORBO_AT(mfBelchCarDropoffDelay)},
    {kGorboFloat, "Belch Battery Cost", GORBO_AT(mfBelchBatteryCost)},
    {kGorboFloat, "Base Belch Damage per sec", GORBO_AT(mafBelchDamagePerSec[0])},
    {kGorboFloat, "L1 Belch Damage per sec", GORBO_AT(mafBelchDamagePerSec[1])},
    {kGorboInstance, "Base Belch Leftover Stun and Damage", GORBO_AT(mapBelchLeftoverStunAndDamage[0])},
    {kGorboInstance, "L1 Belch Leftover Stun and Damage", GORBO_AT(mapBelchLeftoverStunAndDamage[1])},
    {kGorboFloat, "Belch Leftover Zone Fwd Offset", GORBO_AT(mfBelchLeftoverZoneFwdOffset)},
    {kGorboInstance, "Belch EffectArchetype", GORBO_AT(mpBelchEffectArchetype)},
    {kGorboInstance, "Belch Upgraded EffectArchetype", GORBO_AT(mpBelchUpgradedEffectArchetype)},
    {kGorboVector, "Belch Effect Offset", GORBO_AT(mBelchEffectOffset)},
    {kGorboInstance, "Lv0 Belch Decal Spawner", GORBO_AT(maBelchDecals[0].mpSpawner)},
    {kGorboInt, "Lv0 Decals Per Attack", GORBO_AT(maBelchDecals[0].miDecalsPerAttack)},
    {kGorboFloat, "Lv0 Decal Range", GORBO_AT(maBelchDecals[0].mfRange)},
    {kGorboFloat, "Lv0 Decal Sweep Angle", GORBO_AT(maBelchDecals[0].mfSweepAngle)},
    {kGorboFloat, "Lv0 Decal Step Angle Variance", GORBO_AT(maBelchDecals[0].mfStepAngleVariance)},
    {kGorboFloat, "Lv0 Decal Range Variance", GORBO_AT(maBelchDecals[0].mfRangeVariance)},
    {kGorboInstance, "Lv1 Belch Decal Spawner", GORBO_AT(maBelchDecals[1].mpSpawner)},
    {kGorboInt, "Lv1 Decals Per Attack", GORBO_AT(maBelchDecals[1].miDecalsPerAttack)},
    {kGorboFloat, "Lv1 Decal Range", GORBO_AT(maBelchDecals[1].mfRange)},
    {kGorboFloat, "Lv1 Decal Sweep Angle", GORBO_AT(maBelchDecals[1].mfSweepAngle)},
    {kGorboFloat, "Lv1 Decal Step Angle Variance", GORBO_AT(maBelchDecals[1].mfStepAngleVariance)},
    {kGorboFloat, "Lv1 Decal Range Variance", GORBO_AT(maBelchDecals[1].mfRangeVariance)},
    {kGorboFloat, "Special Attack Ammo per Tap", GORBO_AT(mfSpecialAttackAmmoPerTap)},
    {kGorboFloat, "Special Attack Ammo Drain Delay (sec)", GORBO_AT(mfSpecialAttackAmmoDrainDelay)},
    {kGorboFloat, "Special Attack Ammo Drain Rate", GORBO_AT(mfSpecialAttackAmmoDrainRate)},
    {kGorboInstance, "Base Damage Zone WindBreaker", GORBO_AT(mapDamageZoneWindBreaker[0])},
    {kGorboInstance, "Level 1 Damage Zone WindBreaker", GORBO_AT(mapDamageZoneWindBreaker[1])},
    {kGorboFloat, "WindBreaker Squat End Anim Percentage Point", GORBO_AT(mfWindBreakerSquatEndAnimPercentage)},
    {kGorboVector, "WindBreaker Effect Offset", GORBO_AT(mWindBreakerEffectOffset)},
    {kGorboFloat, "WindBreaker Battery Cost", GORBO_AT(mfWindBreakerBatteryCost)},
    {kGorboFloat, "BB Max Range", GORBO_AT(mfBBMaxRange)},
    {kGorboFloat, "BB Charge Rate", GORBO_AT(mfBBChargeRate)},
    {kGorboFloat, "BB Anim Charge Rate", GORBO_AT(mfBBAnimChargeRate)},
    {kGorboFloat, "BB Charge Accel", GORBO_AT(mfBBChargeAccel)},
    {kGorboFloat, "BB Min Contact Height Fraction", GORBO_AT(mfBBMinContactHeightFraction)},
    {kGorboFloat, "BB Max Contact Yaw (deg)", GORBO_AT(mfBBMaxContactYaw)},
    {kGorboFloat, "BB Zone Radius", GORBO_AT(mfBBZoneRadius)},
    {kGorboFloat, "BB Zone Offset Y", GORBO_AT(mfBBZoneOffsetY)},
    {kGorboFloat, "BB Kick Velocity", GORBO_AT(mfBBKickVelocity)},
    {kGorboFloat, "BB Battery Cost", GORBO_AT(mfBBBatteryCost)},
    {kGorboFloat, "Min Throw Speed", GORBO_AT(mfMinThrowSpeed)},
    {kGorboFloat, "Max Throw Speed", GORBO_AT(mfMaxThrowSpeed)},
    {kGorboFloat, "Min Throw Angle", GORBO_AT(mfMinThrowAngle)},
    {kGorboFloat, "Max Throw Angle", GORBO_AT(mfMaxThrowAngle)},
    {kGorboFloat, "Throw Release Time Limit", GORBO_AT(mfThrowReleaseTimeLimit)},
    {kGorboInstance, "Thrown Effect Archetype", GORBO_AT(mpThrownEffectArchetype)},
    {kGorboFloat, "Throw Camera Freeze Time", GORBO_AT(mfThrowCameraFreezeTime)},
    {kGorboInstance, "Heat Beam Params", GORBO_AT(mpHeatBeamParams)},
    {kGorboVector, "HB Attachment Offset", GORBO_AT(mHBAttachmentOffset)},
    {kGorboVector, "HB Attach Rotation (deg)", GORBO_AT(mHBAttachRotation)},
    {kGorboFloat, "HB Max Yaw (deg)", GORBO_AT(mfHBMaxYaw)},
    {kGorboFloat, "HB Max Yaw Rate (deg/sec)", GORBO_AT(mfHBMaxYawRate)},
    {kGorboFloat, "HB Max Yaw Accel (deg/sec)", GORBO_AT(mfHBMaxYawAccel)},
    {kGorboFloat, "HB Max Yaw Decel (deg/sec)", GORBO_AT(mfHBMaxYawDecel)},
    {kGorboFloat, "HB Max Up Pitch (deg)", GORBO_AT(mfHBMaxUpPitch)},
    {kGorboFloat, "HB Max Down Pitch (deg)", GORBO_AT(mfHBMaxDownPitch)},
    {kGorboFloat, "HB Max Pitch Rate (deg/sec)", GORBO_AT(mfHBMaxPitchRate)},
    {kGorboFloat, "HB Max Pitch Accel (deg/sec)", GORBO_AT(mfHBMaxPitchAccel)},
    {kGorboFloat, "HB Max Pitch Decel (deg/sec)", GORBO_AT(mfHBMaxPitchDecel)},
    {kGorboFloat, "HB Battery Cost (sec)", GORBO_AT(mfHBBatteryCost)},
    {kGorboInstance, "Antenna Archetype", GORBO_AT(mpAntennaArchetype)},
    {kGorboFloat, "Max Battery Life Base (sec)", GORBO_AT(mafMaxBatteryLife[0])},
    {kGorboFloat, "Max Battery Life Level 1 (sec)", GORBO_AT(mafMaxBatteryLife[1])},
    {kGorboFloat, "Max Battery Life Level 2 (sec)", GORBO_AT(mafMaxBatteryLife[2])},
    {kGorboFloat, "Battery Cost per Sec", GORBO_AT(mfBatteryCostPerSec)},
    {kGorboInt, "Bone Idx: Jaw", GORBO_AT(miBoneIdxJaw)},
    {kGorboInt, "Bone Idx: Head", GORBO_AT(miBoneIdxHead)},
    {kGorboInt, "Bone Idx: Hips", GORBO_AT(miBoneIdxHips)},
    {kGorboInt, "Bone Idx: Left Hand", GORBO_AT(miBoneIdxLeftHand)},
    {kGorboInt, "Bone Idx: Right Hand", GORBO_AT(miBoneIdxRightHand)},
    {kGorboInt, "Bone Idx: Chest", GORBO_AT(miBoneIdxChest)},
    {kGorboInt, "Bone Idx: Hatch", GORBO_AT(miBoneIdxHatch)},
    {kGorboInt, "Bone Idx: Hatch Door", GORBO_AT(miBoneIdxHatchDoor)},
    {kGorboInt, "Bone Idx: Left Foot", GORBO_AT(miBoneIdxLeftFoot)},
    {kGorboInt, "Bone Idx: Right Foot", GORBO_AT(miBoneIdxRightFoot)},
    {kGorboInt, "Parked Sphere 1 Bone Idx", GORBO_AT(maParkedSpheres[0].miBoneIdx)},
    {kGorboFloat, "Parked Sphere 1 Radius", GORBO_AT(maParkedSpheres[0].mfRadius)},
    {kGorboVector, "Parked Sphere 1 Offset", GORBO_AT(maParkedSpheres[0].mOffset)},
    {kGorboInt, "Parked Sphere 2 Bone Idx", GORBO_AT(maParkedSpheres[1].miBoneIdx)},
    {kGorboFloat, "Parked Sphere 2 Radius", GORBO_AT(maParkedSpheres[1].mfRadius)},
    {kGorboVector, "Parked Sphere 2 Offset", GORBO_AT(maParkedSpheres[1].mOffset)},
    {kGorboInt, "Parked Sphere 3 Bone Idx", GORBO_AT(maParkedSpheres[2].miBoneIdx)},
    {kGorboFloat, "Parked Sphere 3 Radius", GORBO_AT(maParkedSpheres[2].mfRadius)},
    {kGorboVector, "Parked Sphere 3 Offset", GORBO_AT(maParkedSpheres[2].mOffset)},
    {kGorboInstance, "Left Step EffectArchetype", GORBO_AT(mpLeftStepEffectArchetype)},
    {kGorboVector, "Left Step Effect Offset", GORBO_AT(mLeftStepEffectOffset)},
    {kGorboInstance, "Right Step EffectArchetype", GORBO_AT(mpRightStepEffectArchetype)},
    {kGorboVector, "Right Step Effect Offset", GORBO_AT(mRightStepEffectOffset)},
    {kGorboInstance, "Left Footprint Spawner", GORBO_AT(mpLeftFootprintSpawner)},
    {kGorboFloat, "Left Footprint Yaw Offset", GORBO_AT(mfLeftFootprintYawOffset)},
    {kGorboInstance, "Right Footprint Spawner", GORBO_AT(mpRightFootprintSpawner)},
    {kGorboFloat, "Right Footprint Yaw Offset", GORBO_AT(mfRightFootprintYawOffset)},
    {kGorboFloat, "Limiter Min Footprint Dist", GORBO_AT(mfLimiterMinFootprintDist)},
    {kGorboFloat, "Shadow- Width (X)", GORBO_AT(mafShadow[0])},
    {kGorboFloat, "Shadow- Length (Y)", GORBO_AT(mafShadow[1])},
    {kGorboFloat, "Shadow- Altitude Visible Limit", GORBO_AT(mafShadow[2])},
    {kGorboFloat, "Shadow- Alpha Limit Max", GORBO_AT(mafShadow[3])},
    {kGorboFloat, "Shadow- Alpha Limit Min", GORBO_AT(mafShadow[4])},
    {kGorboInstance, "Eye Glow Mesh Arch", GORBO_AT(mpEyeGlowMeshArch)},
    {kGorboVector, "Eye Glow Offset", GORBO_AT(mEyeGlowOffset)},
    {kGorboVector, "Eye Glow Rotation (deg)", GORBO_AT(mEyeGlowRotation)},
    {kGorboFloat, "Summon Min. Radius", GORBO_AT(mfSummonMinRadius)},
    {kGorboFloat, "Summoned Wait Time", GORBO_AT(mfSummonedWaitTime)},
    {kGorboFloat, "Summoned Height Fade In", GORBO_AT(mfSummonedHeightFadeIn)},
    {kGorboFloat, "Summoned Fall Speed", GORBO_AT(mfSummonedFallSpeed)},
    {kGorboFloat, "Summoned Land Anim Time", GORBO_AT(mfSummonedLandAnimTime)},
    {kGorboInstance, "Summoned Land Explosion Params", GORBO_AT(mpSummonedLandExplosionParams)},
    {kGorboInstance, "Summoned Falling Effect", GORBO_AT(mpSummonedFallingEffect)},
    {kGorboInstance, "EMP Effect", GORBO_AT(mpEMPEffect)},
    {kGorboInstance, "Attack Voice Line Ref", GORBO_AT(mpAttackVoiceLineRef)},
    {kGorboFloat, "Attack Voice Chance", GORBO_AT(mfAttackVoiceChance)},
    {kGorboInstance, "Idle Voice Line Ref", GORBO_AT(mpIdleVoiceLineRef)},
    {kGorboFloat, "Idle Voice Chance", GORBO_AT(mfIdleVoiceChance)},
    {kGorboFloat, "Idle Voice Min Delay", GORBO_AT(mfIdleVoiceMinDelay)},
    {kGorboFloat, "Idle Voice Max Delay", GORBO_AT(mfIdleVoiceMaxDelay)},
    {kGorboInstance, "Enter Voice Line Ref", GORBO_AT(mpEnterVoiceLineRef)},
    {kGorboInstance, "Exit Voice Line Ref", GORBO_AT(mpExitVoiceLineRef)},
    {kGorboInstance, "Hop Landing Sound Ref", GORBO_AT(mpHopLandingSoundRef)},
    {kGorboInstance, "Throw Sound Ref", GORBO_AT(mpThrowSoundRef)},
    {kGorboInstance, "SmallArm Hit Sound Ref", GORBO_AT(mpSmallArmHitSoundRef)},
    {kGorboInstance, "Tank Hit Sound Ref", GORBO_AT(mpTankHitSoundRef)},
    {kGorboInstance, "Energy Hit Sound Ref", GORBO_AT(mpEnergyHitSoundRef)},
    {kGorboInstance, "Entry Sound Ref", GORBO_AT(mpEntrySoundRef)},
    {kGorboInstance, "Exit Sound Ref", GORBO_AT(mpExitSoundRef)},
    {kGorboInstance, "Idle Loop Sound Ref", GORBO_AT(mpIdleLoopSoundRef)},
    {kGorboInstance, "Club Swing Sound Ref", GORBO_AT(mpClubSwingSoundRef)},
    {kGorboInstance, "Club Impact Sound Ref", GORBO_AT(mpClubImpactSoundRef)},
    {kGorboInstance, "Belch Sound Ref", GORBO_AT(mpBelchSoundRef)},
    {kGorboInstance, "Water Death Sound Ref", GORBO_AT(mpWaterDeathSoundRef)},
    {kGorboInstance, "Invalid Attack Sound Ref", GORBO_AT(mpInvalidAttackSoundRef)},
    {kGorboInstance, "Done Charging Sound Ref", GORBO_AT(mpDoneChargingSoundRef)},
    {kGorboInstance, "Summon- Klaxon Sound", GORBO_AT(mpSummonKlaxonSound)},
    {kGorboInstance, "Low Battery Warning Sound", GORBO_AT(mpLowBatteryWarningSound)},
    {kGorboInstance, "Change Weapon Sound Arch", GORBO_AT(mpChangeWeaponSoundArch)},
    {kGorboInstance, "Club Slam Vib.", GORBO_AT(mpClubSlamVib)},
    {kGorboInstance, "Footstep Vib.", GORBO_AT(mpFootstepVib)},
    {kGorboInstance, "Hop Landing Vib.", GORBO_AT(mpHopLandingVib)},
    {kGorboInstance, "Throw Release Vib.", GORBO_AT(mpThrowReleaseVib)},
    {kGorboInstance, "Eat Vib.", GORBO_AT(mpEatVib)},
    {kGorboInstance, "Spew Vib. Seq.", GORBO_AT(mpSpewVibSeq)},
    {kGorboInstance, "Heavy Weapons Damage Vib. Seq.", GORBO_AT(mpHeavyWeaponsDamageVibSeq)},
    {kGorboInstance, "Water Death Vib.", GORBO_AT(mpWaterDeathVib)},
    {kGorboInstance, "Windbreaker Vib. Seq.", GORBO_AT(mpWindbreakerVibSeq)},
    {kGorboInstance, "Discharge Vib. Seq.", GORBO_AT(mpDischargeVibSeq)},
    {kGorboInstance, "Heat Beam Cont. Vib. Seq.", GORBO_AT(mpHeatBeamContVibSeq)},
    {kGorboInstance, "Pushback Vib.", GORBO_AT(mpPushbackVib)},
    {kGorboInstance, "Knockdown Vib.", GORBO_AT(mpKnockdownVib)},
    {kGorboInstance, "Knockdown Vib. Seq", GORBO_AT(mpKnockdownVibSeq)},
    {kGorboFloat, "Visibility Range Multiplier", GORBO_AT(mfVisibilityRangeMultiplier)},
    {kGorboBool, "Use Special Attack Cam", GORBO_AT(mbUseSpecialAttackCam)},
    {kGorboVector, "Special Attack Cam Pos", GORBO_AT(mSpecialAttackCamPos)},
    {kGorboVector, "Special Attack Cam Targ", GORBO_AT(mSpecialAttackCamTarg)},
    {kGorboFloat, "Near Fade Distance", GORBO_AT(mfNearFadeDistance)},
    {kGorboFloat, "Far Fade Distance", GORBO_AT(mfFarFadeDistance)},
};
#undef GORBO_AT
#pragma GCC diagnostic pop

// Turns degrees into radians: 180 gives about 3.1416 and 90 about 1.5708. It cannot tell which
// unit it was given, so a field passed through it twice ends up about 57 times too small.
float gorboRadians(float degrees)
{
    return degrees * Qorv::kRadiansPerDegreeShort;
}

} // namespace

// Sets nothing by itself: the fields start from their own initialisers. The derived values, such
// as the inverse rates, the step angles and the blend scale, are not ready until _onPostStuff has
// returned 0.
CParamBlockGorbo::CParamBlockGorbo() = default;

// Resolves the reference on each call and keeps no typed pointer. _onLink rejects a block for
// which this gives null, so a block that linked had its physics parameters at that moment.
CPhysicsParams* CParamBlockGorbo::GetPhysicsParams() const
{
    return ObjectReferenceAs<CPhysicsParams>(mpPhysicsParamBlock);
}

// May be null even on a block that linked. _onLink lets an empty reference pass in silence and one
// that names something else pass with a warning, so a caller has to test the result before using
// it.
CParamBlockWeaponHeatBeamEyes* CParamBlockGorbo::GetHeatBeamParams() const
{
    return ObjectReferenceAs<CParamBlockWeaponHeatBeamEyes>(mpHeatBeamParams);
}

// Checks that the rates are in order, walk rate <= blend threshold <= run rate, and then derives
// mfWalkRunBlendScale from the first two. On failure the scale is left as it was, and _onPostStuff
// turns the false into a rejection.
bool CParamBlockGorbo::_checkRates()
{
    // With a walk rate of 4 and a run rate of 10, a threshold of 6 passes, while 3 (below the
    // walk) and 12 (above the run) fail. Equality is allowed at both ends.
    if (mfWalkRate > mfRunRate || mfAnimRunWalkBlendThreshold > mfRunRate || mfAnimRunWalkBlendThreshold < mfWalkRate)
        return false;
    // The scale maps the span from walk rate to threshold onto 0 to 1. With a walk rate of 4 and a
    // threshold of 6 it is 1 / (6 - 4) = 0.5, so a speed of 5 comes to (5 - 4) * 0.5 = 0.5,
    // halfway. When the two are equal the span is empty and the division would be by zero, so the
    // scale is set to 1.
    mfWalkRunBlendScale =
        mfAnimRunWalkBlendThreshold == mfWalkRate ? 1.0f : 1.0f / (mfAnimRunWalkBlendThreshold - mfWalkRate);
    return true;
}

// Runs the base step, then checks and converts the loaded values in place. Returns 0, the base's
// failure, or kGorboRejected. Checks and conversions are interleaved, so a rejection can leave
// some angles already in radians and others still in degrees; a rejected block must be loaded
// afresh, not passed through here again.
uint32_t CParamBlockGorbo::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // A rate of 0 would play the walk or run animation at an infinite time scale.
    if (mfAnimWalkRate == 0.0f || mfAnimRunRate == 0.0f)
        return kGorboRejected;
    // Keeping the reciprocal turns a later division into a multiplication. With an animation made
    // for a speed of 4 the inverse is 0.25, and moving at 6 then gives a time scale of 6 * 0.25 =
    // 1.5. The test above has to come first, since it keeps a zero out of both divisions.
    mfInvAnimWalkRate = 1.0f / mfAnimWalkRate;
    mfInvAnimRunRate = 1.0f / mfAnimRunRate;
    // This one stays an angle and only changes unit, unlike the two cones below, which become
    // cosines.
    mfFastTurnAngle = gorboRadians(mfFastTurnAngle);
    // From here on the field holds a cosine and no longer an angle: 60 degrees is stored as 0.5
    // and 90 as about 0. A cosine can be compared directly with the dot product of two unit
    // vectors, without an acos. Mind the direction: a wider cone has a smaller cosine, so inside
    // means a dot product greater than or equal to the field.
    mfTargetConeAngle = std::cos(gorboRadians(mfTargetConeAngle));
    // The throw cone is converted in the same way but from its own setting, so the two can differ:
    // 45 degrees here becomes about 0.707. The forgiveness and range values that go with either
    // cone are left as loaded.
    mfThrowTargetConeAngle = std::cos(gorboRadians(mfThrowTargetConeAngle));
    // The list holds pointers so that the loop rewrites the fields themselves; a list of floats
    // would convert copies and leave the block unchanged. The two rates go from degrees per second
    // to radians per second by the same factor. A field that is not converted somewhere in this
    // method keeps the unit it was loaded in, so look here before using an angle, and add a new
    // angle here just once.
    for (float* angle : {&mfRelativeFacingAngleOnExit, &mfMaxThrowAngle, &mfHBMaxYaw, &mfHBMaxUpPitch,
                         &mfHBMaxDownPitch, &mfHBMaxYawRate, &mfHBMaxPitchRate})
        *angle = gorboRadians(*angle);
    // Each axis is converted separately, so (0, 90, 0) becomes about (0, 1.5708, 0). The eye
    // glow's offset is a position, not a rotation, and needs no conversion.
    mEyeGlowRotation = Qorv::Vector3(gorboRadians(mEyeGlowRotation.x), gorboRadians(mEyeGlowRotation.y),
                                     gorboRadians(mEyeGlowRotation.z));
    // Taken by reference, because the loop converts the sweep and stores the step in the block's
    // own entries. The count is checked before its own fan is touched, but an earlier fan may
    // already have been converted when a later one is rejected.
    for (SBelchDecals& fan : maBelchDecals)
    {
        // The count sizes the mech's decal records: a negative one must not wrap to a huge size.
        if (fan.miDecalsPerAttack < 0)
            return kGorboRejected;
        // Must come before the step angle, which is derived from the sweep and would otherwise
        // come out in degrees.
        fan.mfSweepAngle = gorboRadians(fan.mfSweepAngle);
        // Divides the sweep evenly over the decals, with the sign turned so that the steps run
        // against the sweep. A sweep of 90 degrees (about 1.571) and 6 decals give -1.571 / 6,
        // about -0.262 radians or -15 degrees, and six such steps cover the whole sweep. A count
        // of 0 is allowed and gives a step of 0, which avoids dividing by zero.
        fan.mfStepAngle =
            fan.miDecalsPerAttack == 0 ? 0.0f : -fan.mfSweepAngle / static_cast<float>(fan.miDecalsPerAttack);
    }
    // Works on the walk rate, run rate and threshold, none of which the conversions above touch.
    // It has to succeed before this method returns 0, because it is what fills in the blend scale
    // that _onLink logs.
    if (!_checkRates())
        return kGorboRejected;
    // Keeps the variance from exceeding the delay, so that taking the full variance off a delay
    // cannot give a negative time. A delay of 5 with a variance of 8 is cut to a variance of 5,
    // and the shortest wait is then 5 - 5 = 0. The value is corrected without a message; it does
    // not reject the block.
    if (mfIdleAmbientVariance > mfIdleAmbientDelay)
        mfIdleAmbientVariance = mfIdleAmbientDelay;
    // A negative cost, when subtracted, would add charge instead of using it, so one below zero
    // rejects the whole block. Zero passes and makes an attack free. The first entry is a delay in
    // seconds, not a cost, but it is held to the same limit. The loop only reads, so plain copies
    // are enough here.
    for (float cost :
         {mfBelchCarDropoffDelay, mfWindBreakerBatteryCost, mfBBBatteryCost, mfBelchBatteryCost, mfHBBatteryCost})
        if (cost < 0.0f)
            return kGorboRejected;
    // The two footprint yaws are converted after the last check, so they change only in a block
    // that has been accepted. Each foot has its own value, which lets the left and right prints be
    // turned differently.
    mfLeftFootprintYawOffset = gorboRadians(mfLeftFootprintYawOffset);
    mfRightFootprintYawOffset = gorboRadians(mfRightFootprintYawOffset);
    // Reaching this point means that the inverse rates, the step angles and the blend scale are
    // all set, that both target cones are cosines, and that neither a decal count nor one of the
    // checked costs is negative.
    return 0;
}

// Checks two of the block's references once the base class has linked. The physics parameters are
// required and their absence rejects the block; the heat beam is optional. The other references
// are not looked at here, so code that uses one must be ready for it to be empty.
uint32_t CParamBlockGorbo::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // A null here covers a reference that was left empty as well as one whose object cannot be had
    // as CPhysicsParams. The test comes before the heat beam is marked, so a block rejected for
    // its physics leaves the heat beam block as it was.
    if (!GetPhysicsParams())
        return kGorboRejected;
    // Only the player's mech follows heat-beam upgrades; the boss's block stays unmarked.
    if (CParamBlockWeaponHeatBeamEyes* heatBeam = GetHeatBeamParams())
        heatBeam->SetPlayerMech(true);
    else if (mpHeatBeamParams)
        Qorv::Log::Warning("Gorbo", "%s: \"Heat Beam Params\" names no heat beam block", GetName());
    // The cone is logged as the cosine made in _onPostStuff, so a setting of 60 degrees shows as
    // 0.5. A figure above 1 would mean that the field still holds degrees.
    Qorv::Log::Debug("Gorbo", "%s linked, blend scale %g, target cone cosine %g", GetName(),
                     static_cast<double>(mfWalkRunBlendScale), static_cast<double>(mfTargetConeAngle));
    // Also reached after the heat beam warning: a wrong heat beam reference is reported but does
    // not stop the mech from linking.
    return 0;
}

// Works in two steps: it adds the labels to the property list, then names the class that each
// listed reference accepts. The order matters, because the second step refers to labels by their
// text and they have to be in the list by then. Running it again on the same list would repeat the
// names, which AllAdded counts as a failure.
void CParamBlockGorbo::InitPropertyList()
{
    // One property is added for each row, in table order, so moving a row changes the order in the
    // editor but not the field it fills. The cast narrows size_t for the call; an offset inside
    // this block is far too small to lose anything by it.
    for (const SGorboLabel& label : kGorboLabels)
        sPropertyList.AddNewProperty(label.muType, label.mpLabel, static_cast<unsigned int>(label.muOffset));
    // One test after the loop answers for the whole list, so the warning does not say which label
    // failed. Nothing is undone or stopped: the labels that were added still work, and a field
    // whose label was not added keeps its starting value.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockGorbo", "a property type is not registered or a name repeats; "
                                               "not all properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Physics Param Block", "CPhysicsParams"},
        {"Hop Decal Spawner", "CDecalSpawner"},
        {"Out of Bound EffectArchetype", "CEffectArchetype"},
        {"Upgrade Notification EffectArchetype", "CEffectArchetype"},
        {"Upgrade Notification Sound Ref", "CSoundArchetype"},
        {"Death in Water EffectArchetype", "CEffectArchetype"},
        {"Heat Beam Params", "CParamBlockWeaponHeatBeamEyes"},
        {"Summoned Land Explosion Params", "CParamBlockStunAndDamage"},
        {"Summoned Falling Effect", "CEffectArchetype"},
        {"Attack Voice Line Ref", "CSoundArchetype"},
        {"Summon- Klaxon Sound", "CSoundArchetype"},
        {"Low Battery Warning Sound", "CSoundArchetype"},
        {"Club Slam Vib.", "CVibration"},
        {"Hop Landing Vib.", "CVibration"},
        {"Spew Vib. Seq.", "CVibrationSequence"},
        {"Heavy Weapons Damage Vib. Seq.", "CVibrationSequence"},
        {"Water Death Vib.", "CVibration"},
        {"Windbreaker Vib. Seq.", "CVibrationSequence"},
        {"Discharge Vib. Seq.", "CVibrationSequence"},
        {"Pushback Vib.", "CVibration"},
        {"Knockdown Vib.", "CVibration"},
        {"Knockdown Vib. Seq", "CVibrationSequence"},
        {"Initial Carried Prop Archetype", "CObjectArchetype"},
        {"Foot Step Camera Shake", "CCameraShake"},
        {"Hop Camera Shake", "CCameraShake"},
        {"Hop Stun and Damage", "CParamBlockStunAndDamage"},
        {"2nd Hop Stun and Damage", "CParamBlockStunAndDamage"},
        {"Small Hop Stun and Damage", "CParamBlockStunAndDamage"},
        {"Club Stun and Damage", "CParamBlockStunAndDamage"},
        {"Club Camera Shake", "CCameraShake"},
        {"Base Belch Leftover Stun and Damage", "CParamBlockStunAndDamage"},
        {"L1 Belch Leftover Stun and Damage", "CParamBlockStunAndDamage"},
        {"Belch EffectArchetype", "CEffectArchetype"},
        {"Belch Upgraded EffectArchetype", "CEffectArchetype"},
        {"Lv0 Belch Decal Spawner", "CDecalSpawner"},
        {"Lv1 Belch Decal Spawner", "CDecalSpawner"},
        {"Base Damage Zone WindBreaker", "CParamBlockStunAndDamage"},
        {"Level 1 Damage Zone WindBreaker", "CParamBlockStunAndDamage"},
        {"Thrown Effect Archetype", "CEffectArchetype"},
        {"Antenna Archetype", "CObjectArchetype"},
        {"Left Step EffectArchetype", "CEffectArchetype"},
        {"Right Step EffectArchetype", "CEffectArchetype"},
        {"Left Footprint Spawner", "CDecalSpawner"},
        {"Right Footprint Spawner", "CDecalSpawner"},
        {"Eye Glow Mesh Arch", "CGorboEyeGlowMeshArchtype"},
        {"EMP Effect", "CObjectArchetype"},
        {"Idle Voice Line Ref", "CSoundArchetype"},
        {"Enter Voice Line Ref", "CSoundArchetype"},
        {"Exit Voice Line Ref", "CSoundArchetype"},
        {"Hop Landing Sound Ref", "CSoundArchetype"},
        {"Throw Sound Ref", "CSoundArchetype"},
        {"SmallArm Hit Sound Ref", "CSoundArchetype"},
        {"Tank Hit Sound Ref", "CSoundArchetype"},
        {"Energy Hit Sound Ref", "CSoundArchetype"},
        {"Entry Sound Ref", "CSoundArchetype"},
        {"Exit Sound Ref", "CSoundArchetype"},
        {"Idle Loop Sound Ref", "CSoundArchetype"},
        {"Club Swing Sound Ref", "CSoundArchetype"},
        {"Club Impact Sound Ref", "CSoundArchetype"},
        {"Belch Sound Ref", "CSoundArchetype"},
        {"Water Death Sound Ref", "CSoundArchetype"},
        {"Invalid Attack Sound Ref", "CSoundArchetype"},
        {"Done Charging Sound Ref", "CSoundArchetype"},
        {"Change Weapon Sound Arch", "CSoundArchetype"},
        {"Footstep Vib.", "CVibration"},
        {"Throw Release Vib.", "CVibration"},
        {"Eat Vib.", "CVibration"},
        {"Heat Beam Cont. Vib. Seq.", "CVibrationSequence"},
    };
    // Both columns are plain text, so the compiler catches neither a misspelt label nor a wrong
    // class name. A new reference needs three things kept in step: the field, a kGorboInstance row
    // in the label table, and a row here with the same label and the class that its users resolve
    // it to. For "Heat Beam Params", for example, that class is the one GetHeatBeamParams asks
    // for.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockGorbo", takes);
}
