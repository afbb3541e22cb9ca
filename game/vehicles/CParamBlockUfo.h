#pragma once
// The saucer's tuning block ("UFOParams"): body and physics, health by shield
// level, flight, controls, cloak, landing and exit, summoning, weapons, damage
// and death effects, sounds, rumble, attached visuals and the near-camera
// fade. After loading, the acceleration time factor is held as its reciprocal,
// the five angles are radians and the two landing distances are squared; a
// factor of 0, a "Normal Speed" of 0 or less, or an outer sphere not wider than
// the collision sphere fail the load (they divide the flight model). The link
// requires the body and the five weapon blocks, marks which splitter block is
// the sonic boom's and squares the two parked cloak ranges.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "engine/gfx/device/Color.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CParamBlockWeapon;
class CPhysicsParams;
class CSoundArchetype;
class CVibrationSequence;

class CParamBlockUfo : public CNamedObject
{
public:
    static constexpr unsigned int kLevels = 3; // upgrade levels of the "Level" rows

    CParamBlockUfo();
    QORV_PLACEABLE_CLASS(CParamBlockUfo)
    QORV_CLASS_PROPERTY_LIST(CParamBlockUfo)

    void SetDefaults();

    // The weapon blocks, by the saucer's weapon type (0 death ray, 1 sonic
    // boom, 2 phase splitter, 3 electro cone, 4 abduction ray); null outside.
    CParamBlockWeapon* GetWeaponParams(int type) const;
    // The top lights' colour of a weapon type (same numbering); white outside.
    Qorv::Color GetWeaponColor(int type) const;
    CPhysicsParams* GetPhysicsParams() const;
    CPhysicsParams* GetParkedCollisionParams() const;
    CSoundArchetype* GetChangeWeaponSound() const;
    CSoundArchetype* GetEMPWeaponClick() const;
    const CVibrationSequence* GetUnderEMPVibSeq() const;
    // Levels above the table's last take the last row.
    float GetMaxHealth(unsigned int level) const { return mafMaxHealth[level < kLevels ? level : kLevels - 1]; }
    float GetCloakDuration(unsigned int level) const
    {
        return mafCloakDuration[level < kLevels ? level : kLevels - 1];
    }
    float GetCloakRegenDelay(unsigned int level) const
    {
        return mafCloakRegenDelay[level < kLevels ? level : kLevels - 1];
    }
    float GetCloakRechargeRate(unsigned int level) const
    {
        return mafCloakRechargeRate[level < kLevels ? level : kLevels - 1];
    }

    // Fields in the rows' order; rows without a default start at zero or null.
    void* mpPhysicsParams = nullptr;              // "Physics Param Block", required
    void* mpOutOfBoundEffect = nullptr;           // "Out of Bound EffectArchetype"
    float mfOutOfBoundFrequency = 0.0f;           // "Out of Bound Display Frequency"
    float mfCollideSphereRadius = 0.0f;           // m
    float mfCollideSphereYOffset = 0.0f;          // m above the position
    float mfOuterCollideRadius = 0.0f;            // the obstacle-sensing sphere, m
    float mafMaxHealth[kLevels] = {};             // by "UFOSHIELD" level
    float mfHealthWarningRatio = 0.0f;
    float mfHealthHiddenRatio = 0.0f;
    float mfNormalSpeed = 0.0f;                   // m/s
    float mfTurnRate = 0.0f;                      // rad/s per unit of normalised yaw error
    float mfAccelTimeFactor = 0.0f;               // s as read; its reciprocal (k, 1/s) after loading
    float mfVerticalSpeed = 0.0f;                 // m/s
    float mfVerticalMaxAccel = 0.0f;              // m/s per s
    float mfMaxPitch = 0.0f;                      // degrees as read, radians after loading
    float mfMaxRoll = 0.0f;                       // degrees as read, radians after loading
    float mfMinHeight = 0.0f;                     // m
    float mfTurnControlDeadZone = 0.0f;
    float mfTurnControlSensitivity = 0.0f;
    float mfUpwardDeadZone = 0.0f;
    float mfDownwardDeadZone = 0.0f;
    float mfUpwardSensitivity = 0.0f;
    float mfDownwardSensitivity = 0.0f;
    float mafCloakDuration[kLevels] = {};         // s, by "UFOCLOAK" set 0 level
    float mafCloakRegenDelay[kLevels] = {};       // s, by "UFOCLOAK" set 1 level
    float mafCloakRechargeRate[kLevels] = {};     // s per s, by "UFOCLOAK" set 1 level
    void* mpCloakingEffect = nullptr;
    Qorv::Vector3 mCloakingEffectOffset{0.0f, 0.0f, 0.0f};
    float mfInactiveCloakRange = 0.0f;            // m as read, squared after link
    float mfInactiveUncloakRange = 0.0f;          // m as read, squared after link
    float mfPhase1Duration = 0.0f;
    float mfPhase2Duration = 0.0f;
    float mfPhase3Duration = 0.0f;
    float mfPhase1Amplitude = 0.0f;
    float mfMinimumScale = 0.0f;
    float mfPhase3Amplitude = 0.0f;
    int32_t miPhase3Frequency = 0;                // half waves of the wobble
    float mfEntryZoneRadius = 0.0f;               // m
    Qorv::Vector3 mEntryZoneOffset{0.0f, 0.0f, 0.0f}; // saucer frame (x side, y up, z forward)
    Qorv::Vector3 mEntryHatchOffset{0.0f, 0.0f, 0.0f}; // world axes
    float mfLandingSpeed = 0.0f;
    float mfLandingTurnSpeed = 0.0f;
    float mfLandingZoneRadius = 0.0f;             // m as read, squared after loading
    float mfExitCamYOffset = 0.0f;                // m
    float mfExitCamXZOffset = 0.0f;               // m
    float mfLandedHeightAboveZone = 0.0f;         // m
    float mfLandedZoneForgiveness = 0.0f;         // m as read, squared after loading
    void* mpParkedCollisionParams = nullptr;
    void* mpEntryExitEffect = nullptr;
    Qorv::Vector3 mEntryExitEffectOffset{0.0f, 0.0f, 0.0f};
    void* mpHatchConeMesh = nullptr;
    Qorv::Vector3 mHatchConeOffset{0.0f, 0.0f, 0.0f};
    float mfCameraDescentRate = 0.0f;
    float mfCameraTurnRate = 0.0f;                // deg/s
    void* mpUpgradeNotificationEffect = nullptr;
    void* mpUpgradeNotificationSound = nullptr;
    float mfMinNotificationInterval = 0.0f;       // s
    void* mpDeathRayParams = nullptr;             // required
    void* mpAbductionRayParams = nullptr;         // required
    void* mpPhaseSplitterParams = nullptr;        // required
    void* mpSonicBoomParams = nullptr;            // required
    void* mpElectroConeParams = nullptr;          // required
    float mfAimPitchDownAngle = 0.0f;             // degrees as read, radians after loading
    void* mpHitCameraShake = nullptr;
    float mfMaxPitchOnHit = 0.0f;                 // degrees as read, radians after loading
    float mfMaxRollOnHit = 0.0f;                  // degrees as read, radians after loading
    float mfPitchRollDamageScale = 0.0f;
    void* mpEngineSound = nullptr;
    void* mpCloakedEngineSound = nullptr;
    void* mpEntrySound = nullptr;
    void* mpExitSound = nullptr;
    void* mpDamageLoopSound = nullptr;
    float mfDamageLoopInitVolume = 0.0f;
    void* mpCritWarnDamageLoopSound = nullptr;
    void* mpDamageAmbientSound = nullptr;
    void* mpCloakSound = nullptr;
    void* mpUncloakSound = nullptr;
    void* mpEMPWeaponClick = nullptr;
    void* mpDeathSoundExplosionSmall = nullptr;
    void* mpChangeWeaponSound = nullptr;
    void* mpSummonKlaxonSound = nullptr;
    void* mpDamageEffectBundle = nullptr;
    void* mpCloakedDamageEffectBundle = nullptr;
    float mfEffectStartDamageRatio = 0.0f;
    void* mpDeathExplosionSmall = nullptr;
    void* mpEMPEffect = nullptr;
    void* mpDowndraftEffect = nullptr;
    Qorv::Vector3 mDowndraftEffectOffset{0.0f, 0.0f, 0.0f};
    void* mpFlyingEffect = nullptr;
    Qorv::Vector3 mFlyingEffectOffset{0.0f, 0.0f, 0.0f};
    void* mpHeavyWeaponsDamageVibSeq = nullptr;
    void* mpSmallArmsDamageVib = nullptr;
    void* mpEnergyWeaponsDamageVib = nullptr;
    void* mpUnderEMPVibSeq = nullptr;             // the rumble of the EMP click
    void* mpCloakUncloakVib = nullptr;
    void* mpEMPVibSeq = nullptr;
    float mfVisibilityRangeMultiplier = 0.0f;
    void* mpZethAnimObject = nullptr;             // the pilot's archetype
    Qorv::Vector3 mZethOffset{0.0f, 0.0f, 0.0f};
    void* mpLegsAnimObject = nullptr;
    Qorv::Vector3 mLegsOffset{0.0f, 0.0f, 0.0f};  // also the top lights'
    float mfSummonedWaitTime = 0.0f;
    float mfSummonedHeightFadeIn = 0.0f;
    float mfSummonedLandingSpeed = 0.0f;
    void* mpDeathExplosion = nullptr;
    float mfTimeBeforeExplosion = 0.0f;
    float mfSmallExplosionMinTime = 0.0f;
    float mfSmallExplosionTimeRange = 0.0f;
    float mfSmallExplosionForce = 0.0f;
    float mfMissileWarningRadius = 0.0f;
    void* mpMissileWarningSound = nullptr;
    void* mpTopLights = nullptr;
    Qorv::Color mDeathRayColor;
    Qorv::Color mSonicBoomColor;
    Qorv::Color mElectroConeColor;
    Qorv::Color mPhaseSplitterColor;
    Qorv::Color mAbductionRayColor;
    float mfNearFadeDistance = 0.0f;              // m: fully transparent
    float mfFarFadeDistance = 0.0f;               // m: fully opaque

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
};
