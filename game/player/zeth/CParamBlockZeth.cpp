/*
 * Holds the tuning block of the player's alien: defaults, the editor labels that fill its fields,
 * and the step that turns authored values into the form other code reads. One table, kZethLabels,
 * drives two loops: InitPropertyList registers a property for each row, and _onLink checks that
 * the required references are set. The constructor writes defaults, loaded data may replace them,
 * and _onPostStuff then converts degrees, derives factors and turns a landing speed into a span.
 * It works in place, so it has to run after the data is in and once per load.
 */
#include "game/player/zeth/CParamBlockZeth.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/state/CVibration.h"
#include "game/player/zeth/CWiiBrainBattle.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockZeth, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockZeth)
QORV_REGISTER_PROPERTY_LIST(CParamBlockZeth)

namespace {

// Short names keep the table rows narrow. Two of them also steer code: kZethAsset and
// kZethInstance mark the rows whose fields hold pointers, so _onLink looks at those alone, and
// InitPropertyList registers kZethAsset rows through a different call from the rest.
constexpr uint32_t kZethFloat = Qorv::kPropertyTypeFloat;
constexpr uint32_t kZethInt = Qorv::kPropertyTypeInt;
constexpr uint32_t kZethVector = Qorv::kPropertyTypeVector;
constexpr uint32_t kZethColor = Qorv::kPropertyTypeColor;
constexpr uint32_t kZethAsset = Qorv::kPropertyTypeAsset;
constexpr uint32_t kZethInstance = Qorv::kPropertyTypeInstance;

// One editor label: its type, the field it fills, and for an instance
// reference the class the referenced object must have (the linker drops an
// object of another class).
struct SZethLabel
{
    // Must agree with the real type of the field at muOffset. The offset carries no type, so the
    // compiler accepts a kZethInt row that points at a float, and the mismatch would only show as
    // wrong values once data is read.
    uint32_t muType;
    // Part of the key by which stored data finds its field, so the text has to stay exactly as it
    // is, odd spellings included. Rewriting "Throw Damage Recieved Multiplier" in the table would
    // stop existing data from matching that row. Names must also be unique, as InitPropertyList's
    // closing check covers repeats.
    const char* mpLabel;
    // Byte distance from the start of a CParamBlockZeth, taken by the ZETH_AT macro.
    // zethReferenceAt adds it to the block's own address, so it is meaningful only for an object
    // of this class.
    size_t muOffset;
    // Null on number, vector, colour and asset rows. InitPropertyList tests for that before asking
    // for the class name, so a null here is a normal value and means no class is demanded.
    const CRuntimeTypeInfo* mpClass;
    // Looked at only for instance and asset rows, because _onLink skips the others before it reads
    // the flag. Setting it on a float row would have no effect: a number has no "not set" state to
    // test.
    bool mbRequired; // the block does not link without it
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ZETH_AT(field) offsetof(CParamBlockZeth, field)
// In list order: a stream matches labels by name and type, the editor shows them in this order.
const SZethLabel kZethLabels[] = {
    {kZethInstance, "Physics Param Block", ZETH_AT(mpPhysicsParamBlock), &CPhysicsParams::s_ClassInfo, true},
    {kZethFloat, "Max Health Base", ZETH_AT(mfMaxHealthBase), nullptr, false},
    {kZethFloat, "Max Health Level 1", ZETH_AT(mfMaxHealthLevel1), nullptr, false},
    {kZethFloat, "Max Health Level 2", ZETH_AT(mfMaxHealthLevel2), nullptr, false},
    {kZethFloat, "Health Warning Threshold Ratio", ZETH_AT(mfHealthWarningThresholdRatio), nullptr, false},
    {kZethFloat, "Health Hidden Threshold Ratio", ZETH_AT(mfHealthHiddenThresholdRatio), nullptr, false},
    {kZethFloat, "Throw Damage Recieved Multiplier", ZETH_AT(mfThrowDamageReceivedMultiplier), nullptr, false},
    {kZethFloat, "Throw Damage Knockdown Threshold", ZETH_AT(mfThrowDamageKnockdownThreshold), nullptr, false},
    {kZethFloat, "Jetpack Speed Boost", ZETH_AT(mfJetpackSpeedBoost), nullptr, false},
    {kZethFloat, "Jetpack Thrust", ZETH_AT(mfJetpackThrust), nullptr, false},
    {kZethFloat, "Jetpack Max Upward Speed", ZETH_AT(mfJetpackMaxUpwardSpeed), nullptr, false},
    {kZethFloat, "Jetpack Fuel Rate", ZETH_AT(mfJetpackFuelRate), nullptr, false},
    {kZethFloat, "Jetpack Charge Rate", ZETH_AT(mfJetpackChargeRate), nullptr, false},
    {kZethFloat, "Jetpack Thrust Cutoff Low Alt", ZETH_AT(mfJetpackThrustCutoffLowAlt), nullptr, false},
    {kZethFloat, "Jetpack Thrust Cutoff High Alt", ZETH_AT(mfJetpackThrustCutoffHighAlt), nullptr, false},
    {kZethInstance, "Jetpack AnimArchetype", ZETH_AT(mpJetpackAnimArchetype), &CAnimObjectArchetype::s_ClassInfo, true},
    {kZethInstance, "Jetpack EffectArchetype", ZETH_AT(mpJetpackEffectArchetype), &CEffectArchetype::s_ClassInfo, true},
    {kZethInstance, "Jetpack Shimmer EffectArchetype", ZETH_AT(mpJetpackShimmerEffectArchetype),
     &CEffectArchetype::s_ClassInfo, true},
    {kZethInstance, "EMP- Jetpack Fizzle EffectArchetype", ZETH_AT(mpEMPJetpackFizzleEffectArchetype),
     &CEffectArchetype::s_ClassInfo, false},
    {kZethInstance, "EMP- EffectArchetype", ZETH_AT(mpEMPEffectArchetype), &CEffectArchetype::s_ClassInfo, false},
    {kZethVector, "Jetpack Attachment Offset", ZETH_AT(mJetpackAttachmentOffset), nullptr, false},
    {kZethVector, "Jetpack Attachment Rotation (deg)", ZETH_AT(mJetpackAttachmentRotation), nullptr, false},
    {kZethInstance, "Player Marker Archetype", ZETH_AT(mpPlayerMarkerArchetype), &CVisualArchetype::s_ClassInfo, false},
    {kZethVector, "Player Marker Offset", ZETH_AT(mPlayerMarkerOffset), nullptr, false},
    {kZethColor, "Player 1 Color", ZETH_AT(mPlayer1Color), nullptr, false},
    {kZethColor, "Player 2 Color", ZETH_AT(mPlayer2Color), nullptr, false},
    {kZethFloat, "Walk Rate", ZETH_AT(mfWalkRate), nullptr, false},
    {kZethFloat, "Anim Walk Rate", ZETH_AT(mfAnimWalkRate), nullptr, false},
    {kZethFloat, "Run Rate", ZETH_AT(mfRunRate), nullptr, false},
    {kZethFloat, "Anim Run Rate", ZETH_AT(mfAnimRunRate), nullptr, false},
    {kZethFloat, "Anim Run/Walk Blend Threshold", ZETH_AT(mfAnimRunWalkBlendThreshold), nullptr, false},
    {kZethFloat, "Turn Rate", ZETH_AT(mfTurnRate), nullptr, false},
    {kZethFloat, "Max Accel", ZETH_AT(mfMaxAccel), nullptr, false},
    {kZethFloat, "Max Turning Twist Angle (deg)", ZETH_AT(mfMaxTurningTwistAngle), nullptr, false},
    {kZethFloat, "Min Turning Twist Angle (deg)", ZETH_AT(mfMinTurningTwistAngle), nullptr, false},
    {kZethFloat, "Turning Twist Hysteresis (deg)", ZETH_AT(mfTurningTwistHysteresis), nullptr, false},
    {kZethFloat, "Sweep Speed (deg/sec)", ZETH_AT(mfSweepSpeed), nullptr, false},
    {kZethFloat, "Jump Speed", ZETH_AT(mfJumpSpeed), nullptr, false},
    {kZethFloat, "Bump Speed", ZETH_AT(mfBumpSpeed), nullptr, false},
    {kZethFloat, "Bump Time", ZETH_AT(mfBumpTime), nullptr, false},
    {kZethFloat, "Gravity", ZETH_AT(mfGravity), nullptr, false},
    {kZethFloat, "Stun Time", ZETH_AT(mfStunTime), nullptr, false},
    {kZethFloat, "Stun Get Up Time", ZETH_AT(mfStunGetUpTime), nullptr, false},
    {kZethFloat, "Knockdown Invulnerable Time", ZETH_AT(mfKnockdownInvulnerableTime), nullptr, false},
    {kZethFloat, "Knockdown Debounce Time", ZETH_AT(mfKnockdownDebounceTime), nullptr, false},
    {kZethFloat, "Ufo Entry/Exit Speed", ZETH_AT(mfUfoEntryExitSpeed), nullptr, false},
    {kZethFloat, "Big Gorbo Entry Speed", ZETH_AT(mfBigGorboEntrySpeed), nullptr, false},
    {kZethFloat, "UFO Entry Cam XZ Offset", ZETH_AT(mfUFOEntryCamXZOffset), nullptr, false},
    {kZethFloat, "UFO Entry Cam Y Offset", ZETH_AT(mfUFOEntryCamYOffset), nullptr, false},
    {kZethFloat, "Ufo Exit Camera Freeze Time", ZETH_AT(mfUfoExitCameraFreezeTime), nullptr, false},
    {kZethInstance, "Out of Bound EffectArchetype", ZETH_AT(mpOutOfBoundEffectArchetype),
     &CEffectArchetype::s_ClassInfo, false},
    {kZethFloat, "Out of Bound Display Frequency", ZETH_AT(mfOutOfBoundDisplayFrequency), nullptr, false},
    {kZethFloat, "Torso Height", ZETH_AT(mfTorsoHeight), nullptr, false},
    {kZethFloat, "Collide Radius", ZETH_AT(mfCollideRadius), nullptr, false},
    {kZethInstance, "Upgrade Notification EffectArchetype", ZETH_AT(mpUpgradeNotificationEffectArchetype),
     &CEffectArchetype::s_ClassInfo, false},
    {kZethInstance, "Upgrade Notification Sound Ref", ZETH_AT(mpUpgradeNotificationSoundRef),
     &CSoundArchetype::s_ClassInfo, false},
    {kZethFloat, "Min Notification Interval (sec)", ZETH_AT(mfMinNotificationInterval), nullptr, false},
    {kZethFloat, "PK Target Cone Angle (deg)", ZETH_AT(mfPKTargetConeAngle), nullptr, false},
    {kZethFloat, "PK Target Range Limit", ZETH_AT(mfPKTargetRangeLimit), nullptr, false},
    {kZethFloat, "PK Target Cone Forgiveness", ZETH_AT(mfPKTargetConeForgiveness), nullptr, false},
    {kZethFloat, "PK Angle - Distance Priority", ZETH_AT(mfPKAngleDistancePriority), nullptr, false},
    {kZethFloat, "PK Target Break Range", ZETH_AT(mfPKTargetBreakRange), nullptr, false},
    {kZethFloat, "PK Failure Freeze Duration", ZETH_AT(mfPKFailureFreezeDuration), nullptr, false},
    {kZethFloat, "PK Success Freeze Duration", ZETH_AT(mfPKSuccessFreezeDuration), nullptr, false},
    {kZethFloat, "PK Carry Human Forward Offset", ZETH_AT(mfPKCarryHumanForwardOffset), nullptr, false},
    {kZethFloat, "PK Carry Human Vertical Offset", ZETH_AT(mfPKCarryHumanVerticalOffset), nullptr, false},
    {kZethFloat, "PK Carry Forward Offset", ZETH_AT(mfPKCarryForwardOffset), nullptr, false},
    {kZethFloat, "PK Carry Vertical Offset", ZETH_AT(mfPKCarryVerticalOffset), nullptr, false},
    {kZethFloat, "PK Carry Large Forward Offset", ZETH_AT(mfPKCarryLargeForwardOffset), nullptr, false},
    {kZethFloat, "PK Carry Large Vertical Offset", ZETH_AT(mfPKCarryLargeVerticalOffset), nullptr, false},
    {kZethFloat, "PK Carry Screen Margin", ZETH_AT(mfPKCarryScreenMargin), nullptr, false},
    {kZethFloat, "PK Throw Human Forward Offset", ZETH_AT(mfPKThrowHumanForwardOffset), nullptr, false},
    {kZethFloat, "PK Throw Human Vertical Offset", ZETH_AT(mfPKThrowHumanVerticalOffset), nullptr, false},
    {kZethFloat, "PK Throw Forward Offset", ZETH_AT(mfPKThrowForwardOffset), nullptr, false},
    {kZethFloat, "PK Throw Vertical Offset", ZETH_AT(mfPKThrowVerticalOffset), nullptr, false},
    {kZethFloat, "PK Throw Large Forward Offset", ZETH_AT(mfPKThrowLargeForwardOffset), nullptr, false},
    {kZethFloat, "PK Throw Large Vertical Offset", ZETH_AT(mfPKThrowLargeVerticalOffset), nullptr, false},
    {kZethFloat, "PK Throw Speed", ZETH_AT(mfPKThrowSpeed), nullptr, false},
    {kZethFloat, "PK Throw Angle", ZETH_AT(mfPKThrowAngle), nullptr, false},
    {kZethFloat, "PK Throw Delay", ZETH_AT(mfPKThrowDelay), nullptr, false},
    {kZethFloat, "PK Throw Camera Freeze Time", ZETH_AT(mfPKThrowCameraFreezeTime), nullptr, false},
    {kZethFloat, "Toss LostPointer Icon Delay Time", ZETH_AT(mfTossLostPointerIconDelayTime), nullptr, false},
    {kZethFloat, "PK Slam Human Forward Offset", ZETH_AT(mfPKSlamHumanForwardOffset), nullptr, false},
    {kZethFloat, "PK Slam Human Vertical Offset", ZETH_AT(mfPKSlamHumanVerticalOffset), nullptr, false},
    {kZethFloat, "PK Slam Forward Offset", ZETH_AT(mfPKSlamForwardOffset), nullptr, false},
    {kZethFloat, "PK Slam Vertical Offset", ZETH_AT(mfPKSlamVerticalOffset), nullptr, false},
    {kZethFloat, "PK Slam Large Forward Offset", ZETH_AT(mfPKSlamLargeForwardOffset), nullptr, false},
    {kZethFloat, "PK Slam Large Vertical Offset", ZETH_AT(mfPKSlamLargeVerticalOffset), nullptr, false},
    {kZethFloat, "PK Slam Speed", ZETH_AT(mfPKSlamSpeed), nullptr, false},
    {kZethFloat, "PK Slam Delay", ZETH_AT(mfPKSlamDelay), nullptr, false},
    {kZethFloat, "Bodysnatch Transition Duration", ZETH_AT(mfBodysnatchTransitionDuration), nullptr, false},
    {kZethFloat, "Bodysnatch Trans. Fade Start", ZETH_AT(mfBodysnatchTransFadeStart), nullptr, false},
    {kZethFloat, "PK Base Health Decay Ratio", ZETH_AT(mfPKBaseHealthDecayRatio), nullptr, false},
    {kZethFloat, "PK Level 1 Health Decay Ratio", ZETH_AT(mfPKLevel1HealthDecayRatio), nullptr, false},
    {kZethFloat, "PK Level 2 Health Decay Ratio", ZETH_AT(mfPKLevel2HealthDecayRatio), nullptr, false},
    {kZethFloat, "PK Delay Time", ZETH_AT(mfPKDelayTime), nullptr, false},
    {kZethFloat, "PK Min. Hold Time", ZETH_AT(mfPKMinHoldTime), nullptr, false},
    {kZethFloat, "PK Target Break Time", ZETH_AT(mfPKTargetBreakTime), nullptr, false},
    {kZethFloat, "PK Throw Release Time Limit", ZETH_AT(mfPKThrowReleaseTimeLimit), nullptr, false},
    {kZethFloat, "PK Large Object Radius", ZETH_AT(mfPKLargeObjectRadius), nullptr, false},
    {kZethAsset, "PK Targeting Cursor", ZETH_AT(mpPKTargetingCursor), nullptr, false},
    {kZethAsset, "PK Slam Target", ZETH_AT(mpPKSlamTarget), nullptr, false},
    {kZethInstance, "PK EffectArchetype", ZETH_AT(mpPKEffectArchetype), &CVisualArchetype::s_ClassInfo, false},
    {kZethInt, "PK Effect Attach Bone Idx", ZETH_AT(miPKEffectAttachBoneIdx), nullptr, false},
    {kZethInt, "PK Effect Bodysnatch Attach Bone Idx", ZETH_AT(miPKEffectBodysnatchAttachBoneIdx), nullptr, false},
    {kZethVector, "PK Attachment Offset", ZETH_AT(mPKAttachmentOffset), nullptr, false},
    {kZethVector, "PK Attachment Rotation (deg)", ZETH_AT(mPKAttachmentRotation), nullptr, false},
    {kZethVector, "PK Attach Offset Snatched", ZETH_AT(mPKAttachOffsetSnatched), nullptr, false},
    {kZethVector, "PK Attach Rot Snatched", ZETH_AT(mPKAttachRotSnatched), nullptr, false},
    {kZethFloat, "PK Sound Pitch Bend Scale", ZETH_AT(mfPKSoundPitchBendScale), nullptr, false},
    {kZethFloat, "PK Sound Pitch Bend Max", ZETH_AT(mfPKSoundPitchBendMax), nullptr, false},
    {kZethFloat, "PK Sound Initial Ramp Time", ZETH_AT(mfPKSoundInitialRampTime), nullptr, false},
    {kZethFloat, "PK Sound Initial Ramp Scale", ZETH_AT(mfPKSoundInitialRampScale), nullptr, false},
    {kZethAsset, "Shield Front", ZETH_AT(mpShieldFront), nullptr, true},
    {kZethAsset, "Shield Back", ZETH_AT(mpShieldBack), nullptr, true},
    {kZethFloat, "Abduction Cone Angle (deg)", ZETH_AT(mfAbductionConeAngle), nullptr, false},
    {kZethFloat, "Abduction Range Limit", ZETH_AT(mfAbductionRangeLimit), nullptr, false},
    {kZethFloat, "Abduction Radius", ZETH_AT(mfAbductionRadius), nullptr, false},
    {kZethFloat, "Regeneration Rate", ZETH_AT(mfRegenerationRate), nullptr, false},
    {kZethFloat, "Regeneration Delay", ZETH_AT(mfRegenerationDelay), nullptr, false},
    {kZethFloat, "Idle Animation Delay", ZETH_AT(mfIdleAnimationDelay), nullptr, false},
    {kZethFloat, "Idle Animation Delay Range", ZETH_AT(mfIdleAnimationDelayRange), nullptr, false},
    {kZethInt, "Idle Special Count", ZETH_AT(miIdleSpecialCount), nullptr, false},
    {kZethInstance, "Zapper Param Block", ZETH_AT(mpZapperParamBlock), &CParamBlockWeapon::s_ClassInfo, false},
    {kZethInstance, "Disintegrator Param Block", ZETH_AT(mpDisintegratorParamBlock), &CParamBlockWeapon::s_ClassInfo,
     false},
    {kZethInstance, "Deep Probe Param Block", ZETH_AT(mpDeepProbeParamBlock), &CParamBlockWeapon::s_ClassInfo, false},
    {kZethInstance, "Ion Mine Param Block", ZETH_AT(mpIonMineParamBlock), &CParamBlockWeapon::s_ClassInfo, false},
    {kZethInstance, "Shrink Ray Param Block", ZETH_AT(mpShrinkRayParamBlock), &CParamBlockWeapon::s_ClassInfo, false},
    {kZethInstance, "Zombie Gun Param Block", ZETH_AT(mpZombieGunParamBlock), &CParamBlockWeapon::s_ClassInfo, false},
    {kZethInstance, "Ball Lightning Param Block", ZETH_AT(mpBallLightningParamBlock), &CParamBlockWeapon::s_ClassInfo,
     false},
    {kZethVector, "Weapon Attachment Offset", ZETH_AT(mWeaponAttachmentOffset), nullptr, false},
    {kZethVector, "Weapon Attachment Rotation (deg)", ZETH_AT(mWeaponAttachmentRotation), nullptr, false},
    {kZethInstance, "Extract MindBullet Param Block", ZETH_AT(mpExtractMindBulletParamBlock),
     &CMindBulletArchetype::s_ClassInfo, true},
    {kZethInstance, "Bodysnatch MindBullet Param Block", ZETH_AT(mpBodysnatchMindBulletParamBlock),
     &CMindBulletArchetype::s_ClassInfo, true},
    {kZethInstance, "Hypnotize MindBullet Param Block", ZETH_AT(mpHypnotizeMindBulletParamBlock),
     &CMindBulletArchetype::s_ClassInfo, true},
    {kZethInstance, "Muzzle Flash EffectArchetype", ZETH_AT(mpMuzzleFlashEffectArchetype),
     &CEffectArchetype::s_ClassInfo, false},
    {kZethVector, "Muzzle Flash Offset", ZETH_AT(mMuzzleFlashOffset), nullptr, false},
    {kZethVector, "Muzzle Flash Rotation (deg)", ZETH_AT(mMuzzleFlashRotation), nullptr, false},
    {kZethInstance, "Brain Battle Params", ZETH_AT(mpBrainBattleParams), &CWiiBrainBattleParams::s_ClassInfo, true},
    {kZethFloat, "BodySnatch Health Warning Level", ZETH_AT(mfBodySnatchHealthWarningLevel), nullptr, false},
    {kZethInt, "Max DNA (Capacity)", ZETH_AT(miMaxDNACapacity), nullptr, false},
    {kZethInt, "Bone Idx: Left Hand", ZETH_AT(miBoneIdxLeftHand), nullptr, false},
    {kZethInt, "Bone Idx: Right Hand", ZETH_AT(miBoneIdxRightHand), nullptr, false},
    {kZethInt, "Bone Idx: Back", ZETH_AT(miBoneIdxBack), nullptr, false},
    {kZethInt, "Bone Idx: Waist", ZETH_AT(miBoneIdxWaist), nullptr, false},
    {kZethInt, "Bone Idx: Head", ZETH_AT(miBoneIdxHead), nullptr, false},
    {kZethInstance, "Jetpack Sound Ref", ZETH_AT(mpJetpackSoundRef), &CSoundArchetype::s_ClassInfo, false},
    {kZethInstance, "Hop Sound Ref", ZETH_AT(mpHopSoundRef), &CSoundArchetype::s_ClassInfo, false},
    {kZethInstance, "Splash Sound Ref", ZETH_AT(mpSplashSoundRef), &CSoundArchetype::s_ClassInfo, false},
    {kZethInstance, "Shield hit sound", ZETH_AT(mpShieldHitSound), &CSoundArchetype::s_ClassInfo, false},
    {kZethInstance, "Shield recharge sound", ZETH_AT(mpShieldRechargeSound), &CSoundArchetype::s_ClassInfo, false},
    {kZethInstance, "Low Health Warning sound", ZETH_AT(mpLowHealthWarningSound), &CSoundArchetype::s_ClassInfo, false},
    {kZethInstance, "PK Pickup Sound Ref", ZETH_AT(mpPKPickupSoundRef), &CSoundArchetype::s_ClassInfo, false},
    {kZethInstance, "PK Target Sound Ref", ZETH_AT(mpPKTargetSoundRef), &CSoundArchetype::s_ClassInfo, false},
    {kZethInstance, "PK Failure Sound Ref", ZETH_AT(mpPKFailureSoundRef), &CSoundArchetype::s_ClassInfo, false},
    {kZethInstance, "PK To Heavy Sound Ref", ZETH_AT(mpPKToHeavySoundRef), &CSoundArchetype::s_ClassInfo, false},
    {kZethInstance, "PK Cancel Sound Arch", ZETH_AT(mpPKCancelSoundArch), &CSoundArchetype::s_ClassInfo, false},
    {kZethInstance, "Bodysnatch Trans. Sound Ref", ZETH_AT(mpBodysnatchTransSoundRef), &CSoundArchetype::s_ClassInfo,
     false},
    {kZethInstance, "Enter Saucer Sound Ref", ZETH_AT(mpEnterSaucerSoundRef), &CSoundArchetype::s_ClassInfo, false},
    {kZethInstance, "Exit Saucer Sound Ref", ZETH_AT(mpExitSaucerSoundRef), &CSoundArchetype::s_ClassInfo, false},
    {kZethInstance, "Change Weapon Sound Arch", ZETH_AT(mpChangeWeaponSoundArch), &CSoundArchetype::s_ClassInfo, false},
    {kZethInstance, "EMP- Weapon Click", ZETH_AT(mpEMPWeaponClick), &CSoundArchetype::s_ClassInfo, false},
    {kZethInstance, "EMP- Jetpack Click", ZETH_AT(mpEMPJetpackClick), &CSoundArchetype::s_ClassInfo, false},
    {kZethInstance, "Bodysnatch Weapon Click", ZETH_AT(mpBodysnatchWeaponClick), &CSoundArchetype::s_ClassInfo, false},
    {kZethFloat, "Land- Min Falling Speed", ZETH_AT(mfLandMinFallingSpeed), nullptr, false},
    {kZethFloat, "Land- Max Falling Speed", ZETH_AT(mfLandMaxFallingSpeed), nullptr, false},
    {kZethFloat, "Land- Min Volume", ZETH_AT(mfLandMinVolume), nullptr, false},
    {kZethFloat, "Land- Max Volume", ZETH_AT(mfLandMaxVolume), nullptr, false},
    {kZethInstance, "Takeoff EffectArchetype", ZETH_AT(mpTakeoffEffectArchetype), &CEffectArchetype::s_ClassInfo,
     false},
    {kZethInstance, "Landing EffectArchetype", ZETH_AT(mpLandingEffectArchetype), &CEffectArchetype::s_ClassInfo,
     false},
    {kZethInstance, "Weapon Fire Under EMP Vib. Seq.", ZETH_AT(mpWeaponFireUnderEMPVibSeq),
     &CVibrationSequence::s_ClassInfo, false},
    {kZethInstance, "Knockdown Vib.", ZETH_AT(mpKnockdownVib), &CVibration::s_ClassInfo, false},
    {kZethInstance, "Accept Pickup Vib.", ZETH_AT(mpAcceptPickupVib), &CVibration::s_ClassInfo, false},
    {kZethInstance, "EMP Vib. Seq.", ZETH_AT(mpEMPVibSeq), &CVibrationSequence::s_ClassInfo, false},
    {kZethInstance, "Jetpack Under EMP Activate Vib. Seq.", ZETH_AT(mpJetpackUnderEMPActivateVibSeq),
     &CVibrationSequence::s_ClassInfo, false},
    {kZethInstance, "Jetpack No Fuel Activate Vib.", ZETH_AT(mpJetpackNoFuelActivateVib), &CVibration::s_ClassInfo,
     false},
    {kZethInstance, "Jetpack Activate (Success) Vib.", ZETH_AT(mpJetpackActivateSuccessVib), &CVibration::s_ClassInfo,
     false},
    {kZethInstance, "Melee Damage Vib.", ZETH_AT(mpMeleeDamageVib), &CVibration::s_ClassInfo, false},
    {kZethInstance, "Small Arms Damage Vib.", ZETH_AT(mpSmallArmsDamageVib), &CVibration::s_ClassInfo, false},
    {kZethInstance, "Energy Weapons Damage Vib.", ZETH_AT(mpEnergyWeaponsDamageVib), &CVibration::s_ClassInfo, false},
    {kZethInstance, "Heavy Weapons Damage Vib. Seq.", ZETH_AT(mpHeavyWeaponsDamageVibSeq),
     &CVibrationSequence::s_ClassInfo, false},
    {kZethInstance, "Zapper Damage Vib.", ZETH_AT(mpZapperDamageVib), &CVibration::s_ClassInfo, false},
    {kZethInstance, "Probe Damage Vib.", ZETH_AT(mpProbeDamageVib), &CVibration::s_ClassInfo, false},
    {kZethInstance, "Disintegrator Damage Vib.", ZETH_AT(mpDisintegratorDamageVib), &CVibration::s_ClassInfo, false},
    {kZethInstance, "Ion Mine Damage Vib.", ZETH_AT(mpIonMineDamageVib), &CVibration::s_ClassInfo, false},
    {kZethInstance, "Zombie Gun Damage Vib.", ZETH_AT(mpZombieGunDamageVib), &CVibration::s_ClassInfo, false},
    {kZethInstance, "Ball Light. Damage Vib.", ZETH_AT(mpBallLightDamageVib), &CVibration::s_ClassInfo, false},
    {kZethInstance, "Ball Light. Zap Damage Vib.", ZETH_AT(mpBallLightZapDamageVib), &CVibration::s_ClassInfo, false},
    {kZethInstance, "PK Invalid Target Vib.", ZETH_AT(mpPKInvalidTargetVib), &CVibration::s_ClassInfo, false},
    {kZethInstance, "PK Pickup Success Vib.", ZETH_AT(mpPKPickupSuccessVib), &CVibration::s_ClassInfo, false},
    {kZethInstance, "PK Throw Vib.", ZETH_AT(mpPKThrowVib), &CVibration::s_ClassInfo, false},
    {kZethInstance, "PK Final Mind Bullet Vib.", ZETH_AT(mpPKFinalMindBulletVib), &CVibration::s_ClassInfo, false},
    {kZethInstance, "Enter Saucer Vib. Seq.", ZETH_AT(mpEnterSaucerVibSeq), &CVibrationSequence::s_ClassInfo, false},
    {kZethInstance, "Exit Saucer Vib. Seq.", ZETH_AT(mpExitSaucerVibSeq), &CVibrationSequence::s_ClassInfo, false},
    {kZethInstance, "Enter Gorbo Vib. Seq.", ZETH_AT(mpEnterGorboVibSeq), &CVibrationSequence::s_ClassInfo, false},
    {kZethFloat, "Min Car Speed For Bump", ZETH_AT(mfMinCarSpeedForBump), nullptr, false},
    {kZethFloat, "Bump Damage Given", ZETH_AT(mfBumpDamageGiven), nullptr, false},
    {kZethFloat, "Visibility Range Multiplier", ZETH_AT(mfVisibilityRangeMultiplier), nullptr, false},
    {kZethFloat, "Near Fade Distance", ZETH_AT(mfNearFadeDistance), nullptr, false},
    {kZethFloat, "Far Fade Distance", ZETH_AT(mfFarFadeDistance), nullptr, false},
};
#undef ZETH_AT
#pragma GCC diagnostic pop

// In degrees, like the replacement value below, so _onPostStuff has to compare against it before
// it converts the throw angle to radians. Compared afterwards, hardly any angle would reach the
// limit, since 90 degrees is only about 1.57 radians.
constexpr float kZethMaxThrowAngle = 90.0f;
// What an angle at or over the limit becomes. It lies well below the limit instead of just under
// it, so the result jumps: an authored 89 stays 89, while 90 and 120 both become 75.
constexpr float kZethClampedThrowAngle = 75.0f;
// Used as the landing span when the authored maximum falling speed does not lie above the minimum.
// It replaces the difference between the two speeds, not the maximum itself.
constexpr float kZethDefaultLandSpan = 10.0f;
// Any result other than 0 counts as a failure in this class, as both overrides show when they pass
// on their base's result. This one has all bits set, the same value that _onPostStuff returns as a
// cast -1.
constexpr uint32_t kZethLinkFailed = 0xFFFFFFFFu;

// The pointer held in a reference field (the linker writes it untyped).
void* zethReferenceAt(CParamBlockZeth* block, const SZethLabel& label)
{
    // Copying the bytes avoids reading the field through a pointer of the wrong type, which the
    // aliasing rules of C++ forbid, as the real field is a typed pointer and only its offset is
    // known here. The result is good for a null test; it must not be cast to a class without
    // checking the row's mpClass.
    void* value = nullptr;
    std::memcpy(&value, reinterpret_cast<unsigned char*>(block) + label.muOffset, sizeof value);
    return value;
}

} // namespace

CParamBlockZeth::CParamBlockZeth()
{
    // Defaults go in at construction, before any data can reach the object, so a label absent from
    // the data leaves its field at the default set here.
    SetDefaults();
}

CParamBlockZeth::~CParamBlockZeth() = default;

// Values are in authored units, the same as the editor's: the cones and twist angles are degrees
// and the landing speeds are not yet a span. Calling this on a block that has been through
// _onPostStuff puts authored units back, so that method would have to run again. References and
// colours are not touched, which means a call does not unlink anything.
void CParamBlockZeth::SetDefaults()
{
    // The three levels start equal, so nothing but loaded data can make one level's maximum differ
    // from another's.
    mfMaxHealthBase = 100.0f;
    mfMaxHealthLevel1 = 100.0f;
    mfMaxHealthLevel2 = 100.0f;
    mfHealthWarningThresholdRatio = 0.25f;
    mfHealthHiddenThresholdRatio = 0.15f;
    mfJetpackSpeedBoost = 1.5f;
    mfJetpackThrust = 12.0f;
    mfJetpackFuelRate = 0.4f;
    mfJetpackChargeRate = 0.25f;
    mfJetpackThrustCutoffLowAlt = 2.0f;
    mfJetpackThrustCutoffHighAlt = 5.0f;
    mJetpackAttachmentOffset = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mJetpackAttachmentRotation = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mfWalkRate = 2.5f;
    // Used only as a divisor in _onPostStuff: 1.2 gives a walk animation factor of about 0.833,
    // and the run rate of 3.0 below gives about 0.333. A larger rate therefore makes a smaller
    // factor.
    mfAnimWalkRate = 1.2f;
    mfRunRate = 6.0f;
    mfAnimRunRate = 3.0f;
    // Works together with mfWalkRate: _onPostStuff takes the reciprocal of the distance between
    // them. With these defaults that is 1 / (3.0 - 2.5) = 2, so moving either value also changes
    // how steep the blend is.
    mfAnimRunWalkBlendThreshold = 3.0f;
    // Passes through _onPostStuff unchanged, unlike the twist angles below, so whatever unit is
    // authored here is the unit readers get.
    mfTurnRate = 4.39823f;
    mfMaxAccel = 20.0f;
    mfMaxTurningTwistAngle = 85.0f;
    mfMinTurningTwistAngle = 15.0f;
    mfTurningTwistHysteresis = 5.0f;
    mfSweepSpeed = 3.141593f;
    mfJumpSpeed = 3.2f;
    mfBumpSpeed = 7.0f;
    mfBumpTime = 0.5f;
    mfGravity = 9.8f;
    mfStunTime = 1.0f;
    mfStunGetUpTime = 1.5f;
    mfKnockdownInvulnerableTime = 1.5f;
    mfKnockdownDebounceTime = 3.5f;
    mfUfoEntryExitSpeed = 1.0f;
    mfBigGorboEntrySpeed = 4.0f;
    mfUFOEntryCamXZOffset = 6.0f;
    mfUFOEntryCamYOffset = 1.0f;
    mfUfoExitCameraFreezeTime = 2.0f;
    mfTorsoHeight = 1.5f;
    mfCollideRadius = 1.0f;
    mfMinNotificationInterval = 1.0f;
    // Degrees here, but a cosine once _onPostStuff has run: 25 becomes about 0.906. The name does
    // not change with the meaning, so check which stage the block is in before using it. The
    // abduction cone further down goes through the same change.
    mfPKTargetConeAngle = 25.0f;
    mfPKTargetRangeLimit = 15.0f;
    mfPKTargetConeForgiveness = 1.0f;
    mfPKAngleDistancePriority = 0.33f;
    mfPKTargetBreakRange = 15.0f;
    mfPKFailureFreezeDuration = 0.5f;
    mfPKSuccessFreezeDuration = 2.0f;
    mfPKCarryHumanForwardOffset = 2.0f;
    mfPKCarryHumanVerticalOffset = 0.5f;
    mfPKCarryForwardOffset = 5.0f;
    mfPKCarryVerticalOffset = 2.1f;
    mfPKCarryLargeForwardOffset = 5.0f;
    mfPKThrowHumanForwardOffset = 2.0f;
    mfPKThrowHumanVerticalOffset = 0.5f;
    mfPKThrowForwardOffset = 5.0f;
    mfPKThrowVerticalOffset = 2.1f;
    mfPKThrowLargeForwardOffset = 5.0f;
    mfPKThrowLargeVerticalOffset = 2.1f;
    mfPKThrowDelay = 0.4f;
    mfPKThrowCameraFreezeTime = 1.0f;
    mfTossLostPointerIconDelayTime = 1.0f;
    mfPKSlamHumanForwardOffset = 2.0f;
    mfPKSlamHumanVerticalOffset = 0.5f;
    mfPKSlamForwardOffset = 5.0f;
    mfPKSlamVerticalOffset = 2.1f;
    mfPKSlamLargeForwardOffset = 5.0f;
    mfPKSlamLargeVerticalOffset = 2.1f;
    mfPKSlamDelay = 0.4f;
    mfPKBaseHealthDecayRatio = 1.0f;
    mfPKLevel1HealthDecayRatio = 0.75f;
    mfPKLevel2HealthDecayRatio = 0.5f;
    mfPKDelayTime = 3.0f;
    mfPKMinHoldTime = 1.5f;
    mfPKTargetBreakTime = 0.5f;
    mfPKThrowReleaseTimeLimit = 0.5f;
    mfPKLargeObjectRadius = 2.5f;
    // The same number as miBoneIdxLeftHand below, but nothing ties the two fields together.
    // Whoever changes the left hand's index has to decide about this one separately.
    miPKEffectAttachBoneIdx = 110;
    miPKEffectBodysnatchAttachBoneIdx = 220;
    mPKAttachmentOffset = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mPKAttachmentRotation = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mfPKSoundPitchBendScale = 0.0714f;
    mfPKSoundPitchBendMax = 1.32f;
    mfPKSoundInitialRampTime = 1.0f;
    mfPKSoundInitialRampScale = 0.25f;
    mfAbductionConeAngle = 25.0f;
    mfAbductionRangeLimit = 15.0f;
    mfAbductionRadius = 5.0f;
    mfRegenerationRate = 2.0f;
    mfRegenerationDelay = 2.0f;
    mWeaponAttachmentOffset = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mWeaponAttachmentRotation = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mMuzzleFlashOffset = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mMuzzleFlashRotation = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mfBodySnatchHealthWarningLevel = 0.2f;
    miMaxDNACapacity = 999;
    miBoneIdxLeftHand = 110;
    miBoneIdxRightHand = 111;
    miBoneIdxBack = 102;
    miBoneIdxWaist = 103;
    miBoneIdxHead = 101;
    mfMinCarSpeedForBump = 3.0f;
    mfBumpDamageGiven = 100.0f;
    mfVisibilityRangeMultiplier = 1.0f;
    mfNearFadeDistance = 1.5f;
    mfFarFadeDistance = 3.0f;
}

// Converts the block in place and keeps no record of having done so. A second run on the same
// values would go wrong quietly: a 25 degree cone becomes 0.906, and that taken as degrees again
// gives about 0.9999, a cone of almost no width. Code that reloads data into a block must
// therefore restore every converted field to authored units before this runs again.
uint32_t CParamBlockZeth::_onPostStuff()
{
    // The base class goes first, and its failure code is handed on unchanged. Nothing of this
    // block has been converted at that point.
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // Stands ahead of all conversions, so a refused block still holds its authored values. An
    // ordinary range comparison would not do as a test, since every ordered comparison with a NaN
    // is false.
    if (!Qorv::IsFinite(mfGravity))
    {
        Qorv::Log::Warning("CParamBlockZeth", "\"%s\": its \"Gravity\" is not finite", GetName());
        return static_cast<uint32_t>(-1);
    }
    // The single factor for every angle below. Fields still in degrees and fields already in
    // radians sit side by side until the method ends, so each angle must be multiplied exactly
    // once.
    const float k = Qorv::kRadiansPerDegreeShort;
    // Stored as a cosine so that a cone test can compare a dot product of unit vectors directly,
    // without an arc cosine. The order turns round with it: a wider cone has a smaller cosine, 25
    // degrees giving about 0.906 and 60 degrees 0.5, so inside means greater than this value.
    mfPKTargetConeAngle = std::cos(mfPKTargetConeAngle * k);
    mfAbductionConeAngle = std::cos(mfAbductionConeAngle * k);
    // Only the upper end is limited; smaller and negative angles go through as they are. An angle
    // of 45 ends as about 0.785 radians, and one of 100 is first set to 75 and ends as about
    // 1.309.
    if (mfPKThrowAngle >= kZethMaxThrowAngle)
        mfPKThrowAngle = kZethClampedThrowAngle;
    mfPKThrowAngle *= k;
    // A rate of 0 would make an infinite factor: the animation then stands still.
    mfWalkAnimFactor = mfAnimWalkRate != 0.0f ? 1.0f / mfAnimWalkRate : 0.0f;
    // Same rule as the walk factor. The authored rate itself is left alone, which is why the two
    // checks below can still test it for 0 after the factor has been worked out.
    mfRunAnimFactor = mfAnimRunRate != 0.0f ? 1.0f / mfAnimRunRate : 0.0f;
    // A zero rate is reported but does not fail the block, because the factor already has a usable
    // value. The warning is what lets someone trace a motionless walk animation back to the data.
    if (mfAnimWalkRate == 0.0f)
        Qorv::Log::Warning("CParamBlockZeth", "\"%s\": \"Anim Walk Rate\" is 0; the walk animation factor is 0",
                           GetName());
    if (mfAnimRunRate == 0.0f)
        Qorv::Log::Warning("CParamBlockZeth", "\"%s\": \"Anim Run Rate\" is 0; the run animation factor is 0",
                           GetName());
    // From here on the twist limits are radians: the defaults 85, 15 and 5 become about 1.484,
    // 0.262 and 0.087. The hysteresis has to be scaled along with the two limits, because a margin
    // in degrees next to limits in radians would swamp them.
    mfMaxTurningTwistAngle *= k;
    mfMinTurningTwistAngle *= k;
    mfTurningTwistHysteresis *= k;
    mfSweepSpeed *= k;
    // Each axis is scaled by itself, so the vector still holds three separate angles, now in
    // radians. Of the attachment rotations only this one and the snatched one are converted; those
    // of the jetpack, the weapon and the muzzle flash leave this method as they were authored.
    mPKAttachmentRotation =
        Qorv::Vector3(mPKAttachmentRotation.x * k, mPKAttachmentRotation.y * k, mPKAttachmentRotation.z * k);
    mPKAttachRotSnatched =
        Qorv::Vector3(mPKAttachRotSnatched.x * k, mPKAttachRotSnatched.y * k, mPKAttachRotSnatched.z * k);
    // Makes the blend a multiplication: speed above the walk rate times this factor reaches 1
    // exactly at the threshold. With the defaults the factor is 2, so a speed of 2.75 gives (2.75
    // - 2.5) * 2 = 0.5. When threshold and walk rate are equal the division would be by 0, and 1
    // is used instead.
    mfWalkRunBlendFactor =
        mfAnimRunWalkBlendThreshold == mfWalkRate ? 1.0f : 1.0f / (mfAnimRunWalkBlendThreshold - mfWalkRate);
    // The field changes meaning here, from the highest falling speed to the distance between
    // lowest and highest. Authored values of 4 and 12 leave 8. Code that needs the highest speed
    // afterwards has to add mfLandMinFallingSpeed back on.
    mfLandMaxFallingSpeed -= mfLandMinFallingSpeed;
    // Catches equal speeds as well as a maximum below the minimum. With 6 and 6 the difference is
    // 0 and becomes 10, so a reader may divide by the span without meeting a zero or a changed
    // sign.
    if (mfLandMaxFallingSpeed <= 0.0f)
        mfLandMaxFallingSpeed = kZethDefaultLandSpan;
    return 0;
}

// Succeeds only if the base class links and each required reference is present. Optional
// references may stay null, and code that uses one has to test it first.
uint32_t CParamBlockZeth::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // Failure is collected instead of returned at once, so that one load names every reference
    // that is missing rather than just the first.
    bool complete = true;
    for (const SZethLabel& label : kZethLabels)
    {
        // Must come before the pointer read below. A float or an int field is narrower than a
        // pointer on 64-bit platforms, so reading one as a reference would also take in bytes of
        // its neighbour.
        if (label.muType != kZethInstance && label.muType != kZethAsset)
            continue;
        if (label.mbRequired && !zethReferenceAt(this, label))
        {
            // Names both the block and the editor label, which is the text a designer can search
            // for, since the field's own name does not appear in the editor.
            Qorv::Log::Error("CParamBlockZeth", "\"%s\": \"%s\" is not set", GetName(), label.mpLabel);
            complete = false;
        }
    }
    // Returned only after the whole table has been walked, so every missing reference is in the
    // log by now.
    if (!complete)
        return kZethLinkFailed;
    // Both numbers are results of _onPostStuff, so this line expects that method to have run
    // already. If the cone prints as 25 instead of about 0.906, the conversion has not happened.
    Qorv::Log::Debug("Players", "%s linked, PK cone cosine %g, land span %g", GetName(),
                     static_cast<double>(mfPKTargetConeAngle), static_cast<double>(mfLandMaxFallingSpeed));
    return 0;
}

// Adds the rows in table order, which gives the editor its order. A new tunable therefore needs a
// field and a table row, plus a default where one is wanted, and no change to this loop. Asset
// rows take their own call because they pass a resource type in place of a class name.
void CParamBlockZeth::InitPropertyList()
{
    // Every asset the block names is a render object.
    for (const SZethLabel& label : kZethLabels)
        if (label.muType == kZethAsset)
            sPropertyList.AddNewAssetProperty(label.mpLabel, static_cast<unsigned int>(label.muOffset), "RENDEROB");
        else
        {
            // The linker drops an object of another class with its warning.
            const Qorv::PropertyList::SField field = {label.muType, label.mpLabel, label.muOffset,
                                                      label.mpClass ? label.mpClass->GetName() : nullptr};
            // Rows are added one at a time, although the call takes a count, because asset rows
            // lie between the others and batching by kind would disturb the table's order.
            sPropertyList.AddNewProperties(&field, 1);
        }
    // Checked once after the loop, as the calls above do not look at a result for each row. It
    // only warns, so the properties that were added stay usable, and a field whose label is not in
    // the list keeps its default.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockZeth", "a property type is not registered or a name repeats; not all "
                                              "properties are read");
}
