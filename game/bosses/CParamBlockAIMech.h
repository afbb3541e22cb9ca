#pragma once
// The boss mech's tuning ("BossMechParams"), over the walking bosses' block:
// speeds, knock-down, hit flashes of body and shield, stomp, kick and ram with
// their zones, EMP slam, rock throw, eye beam, rock summon and heal, sounds and
// effects, the shield, jump, landing-pad attack and up to five collision
// spheres. An AI archetype naming one makes a boss mech.
//
// After loading: the two lower distance bounds and the blast radius are
// squared, the turn rate and the four pitch limits are radians, the heal rate,
// stone and streak counts, health per stone and sphere count are set, and the
// two colours fill the flash records. An anim scale, heal time, EMP charge
// time, eye-beam fire time or jump speed of 0 or less fails the load, leaving
// the steps after the failing check undone.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "engine/gfx/device/Color.h"
#include "game/ai/CParamBlockHumanSounds.h"
#include "game/bosses/CDamageColorCalculator.h"
#include "game/bosses/CParamBlockHumanoidBoss.h"
#include "game/bosses/SShieldParams.h"

// What a thrown rock or the eye beam is launched with.
struct SMechProjectileParams
{
    void* mpProjectile = nullptr;   // projectile archetype
    void* mpProjectileFX = nullptr; // CParamBlockSimpleProjectileFX
    float mfMinPitch = 0.0f;        // degrees as read, radians after loading
    float mfMaxPitch = 0.0f;
    float mfMinSpeed = 0.0f;
    float mfMaxSpeed = 0.0f;
};

// One collision sphere in the mech's frame.
struct SMechSphereParams
{
    Qorv::Vector3 mOffset{0.0f, 0.0f, 0.0f};
    float mfRadius = 0.0f;
};

class CParamBlockAIMech : public CParamBlockHumanoidBoss
{
public:
    static constexpr unsigned int kMaxSpheres = 5;
    // What the mech keeps its distance from, indexing the lower bounds. A
    // script or behaviour may pass any other value, which counts as other:
    // the fixed type keeps such a value well-defined.
    enum EMechTarget : int32_t
    {
        kMechTargetBigGorbo = 0,
        kMechTargetZeth = 1,
        kMechTargetOther = 2,
        kMechTargetCount = 3,
    };

    CParamBlockAIMech();
    ~CParamBlockAIMech() override;
    QORV_PLACEABLE_CLASS(CParamBlockAIMech)
    QORV_CLASS_PROPERTY_LIST(CParamBlockAIMech)

    // Rows in list order; the shield, projectile, voice and sphere rows fill their records.
    float mfSprintSpeed = 0.0f;
    float mfSprintStride = 0.0f;
    void* mpFootstepStunAndDamage = nullptr;
    void* mpKickStunAndDamage = nullptr;
    float mfMinMinDistToZeth = 0.0f;  // squared after loading
    float mfMinMinDistToGorbo = 0.0f; // squared after loading
    float mfKnockdownDamageMultiplier = 0.0f;
    float mfKnockdownTime = 0.0f;
    float mfKnockdownImmuneTime = 0.0f;
    float mfHealthMultipleCallback = 0.0f;
    float mfShieldMultipleCallback = 0.0f;
    float mfKickTime = 0.0f;
    Qorv::Color mMechDamageColor{255, 255, 255, 255};
    Qorv::Color mShieldDamageColor{255, 255, 255, 255};
    void* mpStompStunAndDamage = nullptr;
    float mfPrestompAnimScale = 0.0f;
    float mfStompAnimScale = 0.0f;
    float mfStompHoldTime = 0.0f;
    Qorv::Vector3 mUpperZoneSize{0.0f, 0.0f, 0.0f};
    float mfUpperZoneForwardOffset = 0.0f;
    float mfUpperZoneVertOffset = 0.0f;
    Qorv::Vector3 mLowerZoneSize{0.0f, 0.0f, 0.0f};
    float mfLowerZoneForwardOffset = 0.0f;
    float mfLowerZoneVertOffset = 0.0f;
    float mfRamTimeout = 0.0f;
    float mfRamSpeed = 0.0f;
    float mfRamTurnRate = 0.0f; // degrees per second as read, radians after loading
    float mfRamMassThreshold = 0.0f;
    float mfRamZethDamage = 0.0f;
    void* mpRamGorboCameraShake = nullptr;
    float mfEMPSlamChargeTime = 0.0f;
    float mfEMPSlamBlastRadius = 0.0f; // squared after loading
    float mfEMPSlamDisableTimeGorbo = 0.0f;
    float mfEMPSlamDisableTimeZeth = 0.0f;
    void* mpRockDiggingStunAndDamage = nullptr;
    void* mpRockVisualArchetype = nullptr;
    void* mpEyeBeamChargeEffect = nullptr;
    Qorv::Vector3 mEyeBeamEffectOffset{0.0f, 0.0f, 0.0f};
    float mfEyeBeamChargeTime = 0.0f;
    float mfEyeBeamFireTime = 0.0f;
    float mfEyeBeamCooldown = 0.0f;
    float mfEyeBeamProjectileRange = 0.0f;
    void* mpRockSummonStunAndDamage = nullptr;
    void* mpRockSummonRockArchetype = nullptr;
    int32_t miRockSummonNumStomps = 0;
    float mfHealingLifeGainTotal = 0.0f;
    float mfHealingTotalTime = 0.0f;
    void* mpEMPSlamChargeSound = nullptr;
    void* mpRockSummonInitialLoop = nullptr;
    void* mpRockSummonFinalBurst = nullptr;
    void* mpHealingLoop = nullptr;
    void* mpRamStartSound = nullptr;
    void* mpRamHitSound = nullptr;
    void* mpKickSound = nullptr;
    void* mpStompSound = nullptr;
    void* mpLandingPadDestroySound = nullptr;
    void* mpEyeBeamChargeSound = nullptr;
    float mfEyeBeamChargeStartPitch = 0.0f;
    float mfEyeBeamChargeMaxPitch = 0.0f;
    void* mpEyeBeamFireSound = nullptr;
    void* mpEMPSlamParticleCharge = nullptr;
    void* mpEMPSlamParticleExplode = nullptr;
    void* mpRockThrowDigParticle = nullptr;
    void* mpRockDestroyedPremature = nullptr;
    void* mpRockSummonParticleInitial = nullptr;
    void* mpRockSummonParticleFinal = nullptr;
    void* mpRockHealingHealStream = nullptr;
    void* mpGroundDirtEffect = nullptr;
    float mfJumpHeight = 0.0f;
    float mfJumpSpeed = 0.0f;
    void* mpJumpingLandStunAndDamage = nullptr;
    int32_t miLandingPadNumStomps = 0;
    void* mpLandingStompStunAndDamage = nullptr;
    void* mpLandingZoneStunAndDamage = nullptr;

    // Records
    SDamageColorParams mMechDamageColorParams;
    SVoiceSoundData mRamPrepareVoice; // "Ram Prepare Sound Arch", none, chance, delays 0 and 10
    SShieldParams mShieldParams;
    SMechProjectileParams mRockProjectile;
    SMechProjectileParams mEyeBeamProjectile;
    SMechSphereParams maSpheres[kMaxSpheres];

    // Derived once loaded
    float mafMinDistSquared[kMechTargetCount] = {};
    float mfHealRate = 0.0f; // shield health per second
    uint32_t muSphereCount = 0;

protected:
    uint32_t _onPostStuff() override;
    // Says what the shield and the spheres came to.
    uint32_t _onLink() override;

private:
    bool _checkAndConvert();
};
