#pragma once
// The on-foot alien's tuning record, placed once per level (normally as
// "ZethParams"). Every number, sound, effect, rumble, bone and sub-block the
// alien uses is read here by its editor label. Angles edited in degrees are
// converted once after loading (see each field); the walk and run animation
// factors and the walk-to-run blend factor are derived then too. A block that
// lacks any of its ten required references does not survive linking.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "engine/gfx/device/Color.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class RenderObject;
}

class CAnimObjectArchetype;
class CEffectArchetype;
class CMindBulletArchetype;
class CPhysicsParams;
class CSoundArchetype;
class CVibration;
class CVibrationSequence;
class CVisualArchetype;
class CWiiBrainBattleParams;

class CParamBlockZeth : public CNamedObject
{
public:
    CParamBlockZeth();
    QORV_PLACEABLE_CLASS(CParamBlockZeth)
    QORV_CLASS_PROPERTY_LIST(CParamBlockZeth)
    ~CParamBlockZeth() override;

    // Writes the edited defaults; the values without one keep what they hold.
    void SetDefaults();

    // 1 / "Anim Walk Rate", 1 / "Anim Run Rate" (0 for a rate of 0), and the
    // factor that maps a speed between "Walk Rate" and the blend threshold onto 0..1.
    float GetWalkAnimFactor() const { return mfWalkAnimFactor; }
    float GetRunAnimFactor() const { return mfRunAnimFactor; }
    float GetWalkRunBlendFactor() const { return mfWalkRunBlendFactor; }

    // Health and damage
    CPhysicsParams* mpPhysicsParamBlock = nullptr;
    float mfMaxHealthBase = 0.0f;
    float mfMaxHealthLevel1 = 0.0f;
    float mfMaxHealthLevel2 = 0.0f;
    float mfHealthWarningThresholdRatio = 0.0f;
    float mfHealthHiddenThresholdRatio = 0.0f;
    float mfThrowDamageReceivedMultiplier = 0.0f;
    float mfThrowDamageKnockdownThreshold = 0.0f;

    // Jetpack
    float mfJetpackSpeedBoost = 0.0f;
    float mfJetpackThrust = 0.0f;
    float mfJetpackMaxUpwardSpeed = 0.0f;
    float mfJetpackFuelRate = 0.0f;
    float mfJetpackChargeRate = 0.0f;
    float mfJetpackThrustCutoffLowAlt = 0.0f;
    float mfJetpackThrustCutoffHighAlt = 0.0f;
    CAnimObjectArchetype* mpJetpackAnimArchetype = nullptr;
    CEffectArchetype* mpJetpackEffectArchetype = nullptr;
    CEffectArchetype* mpJetpackShimmerEffectArchetype = nullptr;
    CEffectArchetype* mpEMPJetpackFizzleEffectArchetype = nullptr;
    CEffectArchetype* mpEMPEffectArchetype = nullptr;
    Qorv::Vector3 mJetpackAttachmentOffset;
    Qorv::Vector3 mJetpackAttachmentRotation; // degrees: users convert

    // Player marker
    CVisualArchetype* mpPlayerMarkerArchetype = nullptr;
    Qorv::Vector3 mPlayerMarkerOffset;
    Qorv::Color mPlayer1Color{255, 255, 255, 255};
    Qorv::Color mPlayer2Color{255, 255, 255, 255};

    // Ground motion, jump and animation rates
    float mfWalkRate = 0.0f;
    float mfAnimWalkRate = 0.0f;
    float mfRunRate = 0.0f;
    float mfAnimRunRate = 0.0f;
    float mfAnimRunWalkBlendThreshold = 0.0f;
    float mfTurnRate = 0.0f; // rad/s
    float mfMaxAccel = 0.0f;
    float mfMaxTurningTwistAngle = 0.0f;   // radians once loaded
    float mfMinTurningTwistAngle = 0.0f;   // radians once loaded
    float mfTurningTwistHysteresis = 0.0f; // radians once loaded
    float mfSweepSpeed = 0.0f;             // radians per second once loaded
    float mfJumpSpeed = 0.0f;
    float mfBumpSpeed = 0.0f;
    float mfBumpTime = 0.0f;
    float mfGravity = 0.0f;

    // Stun, knockdown and avatar switching
    float mfStunTime = 0.0f;
    float mfStunGetUpTime = 0.0f;
    float mfKnockdownInvulnerableTime = 0.0f;
    float mfKnockdownDebounceTime = 0.0f;
    float mfUfoEntryExitSpeed = 0.0f;
    float mfBigGorboEntrySpeed = 0.0f;
    float mfUFOEntryCamXZOffset = 0.0f;
    float mfUFOEntryCamYOffset = 0.0f;
    float mfUfoExitCameraFreezeTime = 0.0f;
    CEffectArchetype* mpOutOfBoundEffectArchetype = nullptr;
    float mfOutOfBoundDisplayFrequency = 0.0f;
    float mfTorsoHeight = 0.0f;
    float mfCollideRadius = 0.0f;
    CEffectArchetype* mpUpgradeNotificationEffectArchetype = nullptr;
    CSoundArchetype* mpUpgradeNotificationSoundRef = nullptr;
    float mfMinNotificationInterval = 0.0f;

    // Psychokinesis, shields, regeneration and idle
    float mfPKTargetConeAngle = 0.0f; // cosine once loaded
    float mfPKTargetRangeLimit = 0.0f;
    float mfPKTargetConeForgiveness = 0.0f;
    float mfPKAngleDistancePriority = 0.0f;
    float mfPKTargetBreakRange = 0.0f;
    float mfPKFailureFreezeDuration = 0.0f;
    float mfPKSuccessFreezeDuration = 0.0f;
    float mfPKCarryHumanForwardOffset = 0.0f;
    float mfPKCarryHumanVerticalOffset = 0.0f;
    float mfPKCarryForwardOffset = 0.0f;
    float mfPKCarryVerticalOffset = 0.0f;
    float mfPKCarryLargeForwardOffset = 0.0f;
    float mfPKCarryLargeVerticalOffset = 0.0f;
    float mfPKCarryScreenMargin = 0.0f;
    float mfPKThrowHumanForwardOffset = 0.0f;
    float mfPKThrowHumanVerticalOffset = 0.0f;
    float mfPKThrowForwardOffset = 0.0f;
    float mfPKThrowVerticalOffset = 0.0f;
    float mfPKThrowLargeForwardOffset = 0.0f;
    float mfPKThrowLargeVerticalOffset = 0.0f;
    float mfPKThrowSpeed = 0.0f;
    float mfPKThrowAngle = 0.0f; // radians once loaded, at most 75 degrees
    float mfPKThrowDelay = 0.0f;
    float mfPKThrowCameraFreezeTime = 0.0f;
    float mfTossLostPointerIconDelayTime = 0.0f;
    float mfPKSlamHumanForwardOffset = 0.0f;
    float mfPKSlamHumanVerticalOffset = 0.0f;
    float mfPKSlamForwardOffset = 0.0f;
    float mfPKSlamVerticalOffset = 0.0f;
    float mfPKSlamLargeForwardOffset = 0.0f;
    float mfPKSlamLargeVerticalOffset = 0.0f;
    float mfPKSlamSpeed = 0.0f;
    float mfPKSlamDelay = 0.0f;
    float mfBodysnatchTransitionDuration = 0.0f;
    float mfBodysnatchTransFadeStart = 0.0f;
    float mfPKBaseHealthDecayRatio = 0.0f;
    float mfPKLevel1HealthDecayRatio = 0.0f;
    float mfPKLevel2HealthDecayRatio = 0.0f;
    float mfPKDelayTime = 0.0f;
    float mfPKMinHoldTime = 0.0f;
    float mfPKTargetBreakTime = 0.0f;
    float mfPKThrowReleaseTimeLimit = 0.0f;
    float mfPKLargeObjectRadius = 0.0f;
    Qorv::RenderObject* mpPKTargetingCursor = nullptr;
    Qorv::RenderObject* mpPKSlamTarget = nullptr;
    CVisualArchetype* mpPKEffectArchetype = nullptr;
    int32_t miPKEffectAttachBoneIdx = 0;
    int32_t miPKEffectBodysnatchAttachBoneIdx = 0;
    Qorv::Vector3 mPKAttachmentOffset;
    Qorv::Vector3 mPKAttachmentRotation; // radians once loaded
    Qorv::Vector3 mPKAttachOffsetSnatched;
    Qorv::Vector3 mPKAttachRotSnatched; // radians once loaded
    float mfPKSoundPitchBendScale = 0.0f;
    float mfPKSoundPitchBendMax = 0.0f;
    float mfPKSoundInitialRampTime = 0.0f;
    float mfPKSoundInitialRampScale = 0.0f;
    Qorv::RenderObject* mpShieldFront = nullptr;
    Qorv::RenderObject* mpShieldBack = nullptr;
    float mfAbductionConeAngle = 0.0f; // cosine once loaded
    float mfAbductionRangeLimit = 0.0f;
    float mfAbductionRadius = 0.0f;
    float mfRegenerationRate = 0.0f;
    float mfRegenerationDelay = 0.0f;
    float mfIdleAnimationDelay = 0.0f;
    float mfIdleAnimationDelayRange = 0.0f;
    int32_t miIdleSpecialCount = 0;

    // Weapons (CParamBlockWeapon, which is no named object), mind bullets and brain battle
    CGameObject* mpZapperParamBlock = nullptr;
    CGameObject* mpDisintegratorParamBlock = nullptr;
    CGameObject* mpDeepProbeParamBlock = nullptr;
    CGameObject* mpIonMineParamBlock = nullptr;
    CGameObject* mpShrinkRayParamBlock = nullptr;
    CGameObject* mpZombieGunParamBlock = nullptr;
    CGameObject* mpBallLightningParamBlock = nullptr;
    Qorv::Vector3 mWeaponAttachmentOffset;
    Qorv::Vector3 mWeaponAttachmentRotation; // degrees: users convert
    CMindBulletArchetype* mpExtractMindBulletParamBlock = nullptr;
    CMindBulletArchetype* mpBodysnatchMindBulletParamBlock = nullptr;
    CMindBulletArchetype* mpHypnotizeMindBulletParamBlock = nullptr;
    CEffectArchetype* mpMuzzleFlashEffectArchetype = nullptr;
    Qorv::Vector3 mMuzzleFlashOffset;
    Qorv::Vector3 mMuzzleFlashRotation; // degrees: users convert
    CWiiBrainBattleParams* mpBrainBattleParams = nullptr;
    float mfBodySnatchHealthWarningLevel = 0.0f;
    int32_t miMaxDNACapacity = 0;

    // Bones: indices into the skeleton
    int32_t miBoneIdxLeftHand = 0;
    int32_t miBoneIdxRightHand = 0;
    int32_t miBoneIdxBack = 0;
    int32_t miBoneIdxWaist = 0;
    int32_t miBoneIdxHead = 0;

    // Sounds
    CSoundArchetype* mpJetpackSoundRef = nullptr;
    CSoundArchetype* mpHopSoundRef = nullptr;
    CSoundArchetype* mpSplashSoundRef = nullptr;
    CSoundArchetype* mpShieldHitSound = nullptr;
    CSoundArchetype* mpShieldRechargeSound = nullptr;
    CSoundArchetype* mpLowHealthWarningSound = nullptr;
    CSoundArchetype* mpPKPickupSoundRef = nullptr;
    CSoundArchetype* mpPKTargetSoundRef = nullptr;
    CSoundArchetype* mpPKFailureSoundRef = nullptr;
    CSoundArchetype* mpPKToHeavySoundRef = nullptr;
    CSoundArchetype* mpPKCancelSoundArch = nullptr;
    CSoundArchetype* mpBodysnatchTransSoundRef = nullptr;
    CSoundArchetype* mpEnterSaucerSoundRef = nullptr;
    CSoundArchetype* mpExitSaucerSoundRef = nullptr;
    CSoundArchetype* mpChangeWeaponSoundArch = nullptr;
    CSoundArchetype* mpEMPWeaponClick = nullptr;
    CSoundArchetype* mpEMPJetpackClick = nullptr;
    CSoundArchetype* mpBodysnatchWeaponClick = nullptr;

    // Landing
    float mfLandMinFallingSpeed = 0.0f;
    float mfLandMaxFallingSpeed = 0.0f; // once loaded: the span above the minimum
    float mfLandMinVolume = 0.0f;
    float mfLandMaxVolume = 0.0f;
    CEffectArchetype* mpTakeoffEffectArchetype = nullptr;
    CEffectArchetype* mpLandingEffectArchetype = nullptr;

    // Rumble
    CVibrationSequence* mpWeaponFireUnderEMPVibSeq = nullptr;
    CVibration* mpKnockdownVib = nullptr;
    CVibration* mpAcceptPickupVib = nullptr;
    CVibrationSequence* mpEMPVibSeq = nullptr;
    CVibrationSequence* mpJetpackUnderEMPActivateVibSeq = nullptr;
    CVibration* mpJetpackNoFuelActivateVib = nullptr;
    CVibration* mpJetpackActivateSuccessVib = nullptr;
    CVibration* mpMeleeDamageVib = nullptr;
    CVibration* mpSmallArmsDamageVib = nullptr;
    CVibration* mpEnergyWeaponsDamageVib = nullptr;
    CVibrationSequence* mpHeavyWeaponsDamageVibSeq = nullptr;
    CVibration* mpZapperDamageVib = nullptr;
    CVibration* mpProbeDamageVib = nullptr;
    CVibration* mpDisintegratorDamageVib = nullptr;
    CVibration* mpIonMineDamageVib = nullptr;
    CVibration* mpZombieGunDamageVib = nullptr;
    CVibration* mpBallLightDamageVib = nullptr;
    CVibration* mpBallLightZapDamageVib = nullptr;
    CVibration* mpPKInvalidTargetVib = nullptr;
    CVibration* mpPKPickupSuccessVib = nullptr;
    CVibration* mpPKThrowVib = nullptr;
    CVibration* mpPKFinalMindBulletVib = nullptr;
    CVibrationSequence* mpEnterSaucerVibSeq = nullptr;
    CVibrationSequence* mpExitSaucerVibSeq = nullptr;
    CVibrationSequence* mpEnterGorboVibSeq = nullptr;

    // Collision with cars, visibility and near-camera fade
    float mfMinCarSpeedForBump = 0.0f;
    float mfBumpDamageGiven = 0.0f;
    float mfVisibilityRangeMultiplier = 0.0f;
    float mfNearFadeDistance = 0.0f;
    float mfFarFadeDistance = 0.0f;

protected:
    // Converts the edited angles and derives the factors and the landing span.
    uint32_t _onPostStuff() override;
    // Keeps each reference only when it is of the expected class; fails (-1)
    // when a required one is missing.
    uint32_t _onLink() override;

private:
    float mfWalkAnimFactor = 0.0f;
    float mfRunAnimFactor = 0.0f;
    float mfWalkRunBlendFactor = 0.0f;
};
