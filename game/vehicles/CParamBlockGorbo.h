#pragma once
// The mech's tuning block ("GorboParams"), one per level: body, walking,
// jumping, entry and exit, summoning, damage, battery, attacks, bones, parked
// collision, sounds, rumble and cameras, read by editor label. After loading
// the angles edited in degrees become radians (the two targeting cones their
// cosines), the animation rates their reciprocals and the walk-to-run blend
// its scale; a block whose walk and run rates contradict each other, whose
// animation rates are 0, whose decal counts are negative or whose battery
// costs are negative does not load. It does not link without its physics
// block; linking marks the heat-beam block it names as the player mech's.
// References are kept as the linker wrote them: users check their class.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CParamBlockWeaponHeatBeamEyes;
class CPhysicsParams;

class CParamBlockGorbo : public CNamedObject
{
public:
    CParamBlockGorbo();
    QORV_PLACEABLE_CLASS(CParamBlockGorbo)
    QORV_CLASS_PROPERTY_LIST(CParamBlockGorbo)

    static constexpr int kParkedSpheres = 3;
    static constexpr int kDecalLevels = 2;

    // One parked collision sphere: its bone (-1: the mech's origin), full radius and offset in the bone's frame.
    struct SParkedSphere
    {
        int miBoneIdx = 0;
        float mfRadius = 0.0f;
        Qorv::Vector3 mOffset;
    };
    // The belch decal fan of one upgrade level; the step is derived after loading.
    struct SBelchDecals
    {
        void* mpSpawner = nullptr;
        int miDecalsPerAttack = 0;
        float mfRange = 0.0f;
        float mfSweepAngle = 0.0f; // degrees in the stream, radians after loading
        float mfStepAngleVariance = 0.0f;
        float mfRangeVariance = 0.0f;
        float mfStepAngle = 0.0f; // -sweep / count, 0 without decals
    };

    // Null when unset or of another class.
    CPhysicsParams* GetPhysicsParams() const;
    CParamBlockWeaponHeatBeamEyes* GetHeatBeamParams() const;

    float GetInvAnimWalkRate() const { return mfInvAnimWalkRate; }
    float GetInvAnimRunRate() const { return mfInvAnimRunRate; }
    // (speed - "Walk Rate") x scale blends "walk" into "run".
    float GetWalkRunBlendScale() const { return mfWalkRunBlendScale; }

    // Body, entry and exit
    void* mpPhysicsParamBlock = nullptr;
    float mfMaxHealth = 0.0f;
    float mfBatteryWarningThresholdRatio = 0.0f;
    float mfBatteryHiddenThresholdRatio = 0.0f;
    void* mpInitialCarriedPropArchetype = nullptr;
    float mfEntryZoneRadius = 0.0f;
    Qorv::Vector3 mEntryZoneOffset;           // mech frame (x side, y up, z forward)
    float mfRelativeFacingAngleOnExit = 0.0f; // radians after loading
    // The two rows below are used crosswise to their labels: the first gives
    // the hatch entry point, the second where the leaving alien is placed.
    Qorv::Vector3 mExitPointOffsetFromHatch;
    Qorv::Vector3 mEntryPointOffsetFromHatch;
    Qorv::Vector3 mEntryFlyToOffsetFromHatch;
    Qorv::Vector3 mExitVelocityStanding;
    Qorv::Vector3 mExitVelocityPoweredDown;
    float mfExitCameraFreezeTime = 0.0f;
    float mfIdleAmbientDelay = 0.0f;
    float mfIdleAmbientVariance = 0.0f; // at most the delay after loading
    float mfIdleAmbientBlendTime = 0.0f;

    // Walking and jumping
    float mfWalkRate = 0.0f;
    float mfAnimWalkRate = 0.0f;
    float mfRunRate = 0.0f;
    float mfAnimRunRate = 0.0f;
    float mfAnimRunWalkBlendThreshold = 0.0f;
    float mfTurnRate = 0.0f;
    float mfFastTurnRate = 0.0f;
    float mfFastTurnAngle = 0.0f; // radians after loading
    float mfMaxAccel = 0.0f;
    float mfMaxDecel = 0.0f;
    float mfWalkRunCameraSwitchSpeed = 0.0f;
    void* mpFootStepCameraShake = nullptr;
    float mfTorsoTwistFactor = 0.0f;
    float mfMaxTorsoTwistAngle = 0.0f;
    float mfTurnControlDeadZoneSize = 0.0f;
    float mfTurnControlSensitivity = 0.0f;
    float mfJumpSpeed = 0.0f;
    float mfJumpAnimStartPoint = 0.0f;
    float mfJumpAnimMidPoint = 0.0f;
    float mfJumpAnimEndPoint = 0.0f;
    float mfGravity = 0.0f;
    void* mpHopDecalSpawner = nullptr;
    void* mpHopCameraShake = nullptr;
    void* mpOutOfBoundEffectArchetype = nullptr;
    float mfOutOfBoundDisplayFrequency = 0.0f;
    float mfTorsoHeight = 0.0f;
    float mfCollideRadius = 0.0f;
    void* mpUpgradeNotificationEffectArchetype = nullptr;
    void* mpUpgradeNotificationSoundRef = nullptr;
    float mfMinNotificationInterval = 0.0f;

    // Targeting (the cone angles hold their cosines after loading)
    float mfTargetConeAngle = 0.0f;
    float mfTargetRangeLimit = 0.0f;
    float mfTargetConeForgiveness = 0.0f;
    float mfTargetAngleDistancePriority = 0.0f;
    float mfPickupBrainsFirstHealthFraction = 0.0f;
    float mfPickupPropsDamageFirst = 0.0f;
    float mfThrowTargetConeAngle = 0.0f;
    float mfThrowTargetRangeLimit = 0.0f;
    float mfThrowTargetConeForgiveness = 0.0f;
    float mfThrowTargetAngleDistancePriority = 0.0f;
    float mafThrowTargetColor[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // red, green, blue, alpha 0..1
    float mafThrowTargetBlinkColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mafGrabTargetColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mafGrabTargetBlinkColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mfTargetHighlightBlinkMinPeriod = 0.0f;
    float mfTargetHighlightBlinkMaxPeriod = 0.0f;

    // Health, damage and hops
    float mfRegenerationRate = 0.0f;
    float mfRegenerationDelay = 0.0f;
    void* mpDeathInWaterEffectArchetype = nullptr;
    Qorv::Vector3 mDeathInWaterEffectOffset;
    float mfKnockdownTime = 0.0f;
    float mfKnockdownFrontAnimBlend = 0.0f;
    float mfKnockdownRearAnimBlend = 0.0f;
    float mfStationaryVelocityThreshold = 0.0f; // compared with the squared speed
    float mfStepZoneRadius = 0.0f;
    float mfStepVelocity = 0.0f;
    void* mpHopStunAndDamage = nullptr;
    void* mp2ndHopStunAndDamage = nullptr;
    float mfHopEffectVelThreshold = 0.0f;
    void* mpSmallHopStunAndDamage = nullptr;

    // Club and eating
    Qorv::Vector3 mClubHitOffset;
    void* mpClubStunAndDamage = nullptr;
    float mfClubPushDelay = 0.0f;
    float mfClubPushZoneRadius = 0.0f;
    float mfClubPushVelocity = 0.0f;
    void* mpClubCameraShake = nullptr;
    float mfEatAcceptDelay = 0.0f;
    Qorv::Vector3 mMouthOffset;
    float mafEatChargeAdd[3] = {}; // base, level 1, level 2 (battery seconds)
    float mfEatSpecialAttackAdd = 0.0f;

    // Belch, wind breaker and big butt
    float mfBelchZoneLength = 0.0f;
    float mfBelchZoneWidth = 0.0f;
    float mfBelchCarDropoffDelay = 0.0f;
    float mfBelchBatteryCost = 0.0f;
    float mafBelchDamagePerSec[2] = {};
    void* mapBelchLeftoverStunAndDamage[2] = {};
    float mfBelchLeftoverZoneFwdOffset = 0.0f;
    void* mpBelchEffectArchetype = nullptr;
    void* mpBelchUpgradedEffectArchetype = nullptr;
    Qorv::Vector3 mBelchEffectOffset;
    SBelchDecals maBelchDecals[kDecalLevels];
    float mfSpecialAttackAmmoPerTap = 0.0f;
    float mfSpecialAttackAmmoDrainDelay = 0.0f;
    float mfSpecialAttackAmmoDrainRate = 0.0f;
    void* mapDamageZoneWindBreaker[2] = {};
    float mfWindBreakerSquatEndAnimPercentage = 0.0f;
    Qorv::Vector3 mWindBreakerEffectOffset;
    float mfWindBreakerBatteryCost = 0.0f;
    float mfBBMaxRange = 0.0f;
    float mfBBChargeRate = 0.0f;
    float mfBBAnimChargeRate = 0.0f;
    float mfBBChargeAccel = 0.0f;
    float mfBBMinContactHeightFraction = 0.0f;
    float mfBBMaxContactYaw = 0.0f;
    float mfBBZoneRadius = 0.0f;
    float mfBBZoneOffsetY = 0.0f;
    float mfBBKickVelocity = 0.0f;
    float mfBBBatteryCost = 0.0f;

    // Throwing
    float mfMinThrowSpeed = 0.0f;
    float mfMaxThrowSpeed = 0.0f;
    float mfMinThrowAngle = 0.0f;
    float mfMaxThrowAngle = 0.0f; // radians after loading
    float mfThrowReleaseTimeLimit = 0.0f;
    void* mpThrownEffectArchetype = nullptr;
    float mfThrowCameraFreezeTime = 1.0f;

    // Heat beam (angles and rates in radians after loading)
    void* mpHeatBeamParams = nullptr;
    Qorv::Vector3 mHBAttachmentOffset;
    Qorv::Vector3 mHBAttachRotation; // degrees: converted when attached
    float mfHBMaxYaw = 0.0f;
    float mfHBMaxYawRate = 0.0f;
    float mfHBMaxYawAccel = 0.0f;
    float mfHBMaxYawDecel = 0.0f;
    float mfHBMaxUpPitch = 0.0f;
    float mfHBMaxDownPitch = 0.0f;
    float mfHBMaxPitchRate = 0.0f;
    float mfHBMaxPitchAccel = 0.0f;
    float mfHBMaxPitchDecel = 0.0f;
    float mfHBBatteryCost = 0.0f;

    // Battery
    void* mpAntennaArchetype = nullptr;
    float mafMaxBatteryLife[3] = {}; // base, level 1, level 2 (seconds)
    float mfBatteryCostPerSec = 0.0f;

    // Bones (skeleton ids, translated through the mesh's bone table)
    int miBoneIdxJaw = 0;
    int miBoneIdxHead = 0;
    int miBoneIdxHips = 0;
    int miBoneIdxLeftHand = 0;
    int miBoneIdxRightHand = 0;
    int miBoneIdxChest = 0;
    int miBoneIdxHatch = 0;
    int miBoneIdxHatchDoor = 0;
    int miBoneIdxLeftFoot = 0;
    int miBoneIdxRightFoot = 0;
    SParkedSphere maParkedSpheres[kParkedSpheres];

    // Footsteps and footprints (footprint yaws in radians after loading)
    void* mpLeftStepEffectArchetype = nullptr;
    Qorv::Vector3 mLeftStepEffectOffset;
    void* mpRightStepEffectArchetype = nullptr;
    Qorv::Vector3 mRightStepEffectOffset;
    void* mpLeftFootprintSpawner = nullptr;
    float mfLeftFootprintYawOffset = 0.0f;
    void* mpRightFootprintSpawner = nullptr;
    float mfRightFootprintYawOffset = 0.0f;
    float mfLimiterMinFootprintDist = 0.0f;
    float mafShadow[5] = {}; // width, length, altitude limit, alpha max, alpha min

    // Eye glow and summoning
    void* mpEyeGlowMeshArch = nullptr;
    Qorv::Vector3 mEyeGlowOffset;
    Qorv::Vector3 mEyeGlowRotation; // radians after loading
    float mfSummonMinRadius = 0.0f;
    float mfSummonedWaitTime = 0.0f;
    float mfSummonedHeightFadeIn = 0.0f;
    float mfSummonedFallSpeed = 0.0f;
    float mfSummonedLandAnimTime = 0.0f;
    void* mpSummonedLandExplosionParams = nullptr;
    void* mpSummonedFallingEffect = nullptr;
    void* mpEMPEffect = nullptr;

    // Voices, sounds and rumble
    void* mpAttackVoiceLineRef = nullptr;
    float mfAttackVoiceChance = 0.0f;
    void* mpIdleVoiceLineRef = nullptr;
    float mfIdleVoiceChance = 0.0f;
    float mfIdleVoiceMinDelay = 0.0f;
    float mfIdleVoiceMaxDelay = 0.0f;
    void* mpEnterVoiceLineRef = nullptr;
    void* mpExitVoiceLineRef = nullptr;
    void* mpHopLandingSoundRef = nullptr;
    void* mpThrowSoundRef = nullptr;
    void* mpSmallArmHitSoundRef = nullptr;
    void* mpTankHitSoundRef = nullptr;
    void* mpEnergyHitSoundRef = nullptr;
    void* mpEntrySoundRef = nullptr;
    void* mpExitSoundRef = nullptr;
    void* mpIdleLoopSoundRef = nullptr;
    void* mpClubSwingSoundRef = nullptr;
    void* mpClubImpactSoundRef = nullptr;
    void* mpBelchSoundRef = nullptr;
    void* mpWaterDeathSoundRef = nullptr;
    void* mpInvalidAttackSoundRef = nullptr;
    void* mpDoneChargingSoundRef = nullptr;
    void* mpSummonKlaxonSound = nullptr;
    void* mpLowBatteryWarningSound = nullptr;
    void* mpChangeWeaponSoundArch = nullptr;
    void* mpClubSlamVib = nullptr;
    void* mpFootstepVib = nullptr;
    void* mpHopLandingVib = nullptr;
    void* mpThrowReleaseVib = nullptr;
    void* mpEatVib = nullptr;
    void* mpSpewVibSeq = nullptr;
    void* mpHeavyWeaponsDamageVibSeq = nullptr;
    void* mpWaterDeathVib = nullptr;
    void* mpWindbreakerVibSeq = nullptr;
    void* mpDischargeVibSeq = nullptr;
    void* mpHeatBeamContVibSeq = nullptr;
    void* mpPushbackVib = nullptr;
    void* mpKnockdownVib = nullptr;
    void* mpKnockdownVibSeq = nullptr;

    // Visibility and cameras
    float mfVisibilityRangeMultiplier = 0.0f;
    bool mbUseSpecialAttackCam = false;
    Qorv::Vector3 mSpecialAttackCamPos{0.0f, 11.5f, 9.64f};
    Qorv::Vector3 mSpecialAttackCamTarg{0.0f, 1.0f, 1.5f};
    float mfNearFadeDistance = 4.5f;
    float mfFarFadeDistance = 10.0f;

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;

private:
    // False when the rates contradict each other; the blend scale is set otherwise.
    bool _checkRates();

    float mfInvAnimWalkRate = 0.0f;
    float mfInvAnimRunRate = 0.0f;
    float mfWalkRunBlendScale = 1.0f;
};
