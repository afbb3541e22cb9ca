#pragma once
// The level-wide tuning block, placed once in every level as "WorldParams":
// gravity, prop collision and hover tuning, the scare amounts the player's
// actions send to the AI, respawn timings, collision-sound volumes, the
// missile-warning assets and the zombie set-up. Users read the current block
// (the one constructed last) directly; the zombie, transmogrify, pointer and
// camera values are pushed to their classes when the block is linked (those
// above this room take them through the hooks they add).
#include <cstdint>

#include "engine/gfx/device/Color.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CAnimObjectArchetype;
class CEffectArchetype;
class CMeshArchetype;
class CParamBlockAI_Base;
class CParamBlockBehavior;
class CParamBlockHumanSounds;
class CParamBlockProp;
class CParamBlockStunAndDamage;
class CSoundArchetype;
class CVibration;

class CParamBlockWorld : public CNamedObject
{
public:
    CParamBlockWorld();

    QORV_PLACEABLE_CLASS(CParamBlockWorld)
    QORV_CLASS_PROPERTY_LIST(CParamBlockWorld)
    ~CParamBlockWorld() override;

    // The volume of a prop collision at the speed; false (no sound) at or below the low threshold.
    bool GetCollisionSoundVolume(float speed, float& volume) const;

    static CParamBlockWorld* spInstance;

    // What a block reads for the classes above this room and hands them at
    // link; the objects outlive the block.
    struct SApplied
    {
        CParamBlockBehavior* mpZombieCombatBehavior;
        CParamBlockProp* mpZombieProps;
        CParamBlockAI_Base* mapZombieAI[2];         // male, female
        CParamBlockHumanSounds* mapZombieSounds[2]; // male, female
        CAnimObjectArchetype* mapZombieAnimObjects[2];
        CParamBlockStunAndDamage* mpZombieExplode;
        CMeshArchetype* mpBodysnatchAlertMesh;
        CSoundArchetype* mpTransmogLoopingSound;
        float mfTransmogDespawnTime;
        float mfBasicHorizontalAZSize;
        float mfBasicVerticalAZSize;
        float mfAdvancedHorizontalAZSize;
        float mfAdvancedVerticalAZSize;
    };
    using AppliedHook = void (*)(const SApplied& applied);
    static constexpr unsigned int kMaxAppliedHooks = 4;
    // Each link calls every hook added; false when the list is full.
    static bool AddAppliedHook(AppliedHook hook);

    Qorv::Color mZombieColorControl{255, 255, 255, 255};
    Qorv::Color mBaseRadioactiveZombieColor{255, 255, 255, 255};
    float mfRadioactiveCycleTime = 0.0f;
    float mfGravity = 0.0f; // magnitude; the world's gravity is its negative
    float mfPropHoverAngularDamping = 0.0f;
    float mfPropHoverFriction = 0.0f;
    float mfPropCollDamageSpeedThreshold = 0.0f;
    float mfHumansDamageSpeedThreshold = 0.0f;
    float mfExitBodysnatch = 0.0f;
    float mfZethPKHovering = 0.0f;
    float mfZethFireWeaponFear = 0.0f;
    float mfZethFireWeaponFearDistMult = 0.0f;
    float mfSaucerFireWeaponFear = 0.0f;
    float mfSaucerFireWeaponFearDistMult = 0.0f;
    float mfObjectDeath = 0.0f;
    float mfObjectDeathDistMult = 0.0f;
    float mfThrownObjectImpact = 0.0f;
    float mfImpactDistMultBase = 0.0f;
    float mfImpactDistMultLevel1 = 0.0f;
    float mfImpactDistMultLevel2 = 0.0f;
    float mfBuildingOnFire = 0.0f;
    float mfPerDamageTakenFear = 0.0f;
    float mfDeadBodyFear = 0.0f;
    float mfFleeingNPCFear = 0.0f;
    float mfHumanInteractDistance = 0.0f; // squared once loaded
    float mfCivilianCarFleeChance = 0.0f;
    Qorv::Color mDeathFadeOutColor{255, 255, 255, 255};
    float mfZethDeathTime = 0.0f;
    float mfSaucerDeathTime = 0.0f;
    float mfDefaultPlayerRespawnTime = 0.0f;
    float mfRespawnFadeOutTime = 0.0f;
    float mfRespawnFadeInTime = 0.0f;
    float mfLowVelocityThreshold = 0.0f;
    float mfHighVelocityThreshold = 0.0f;
    float mfLowVolume = 0.0f;
    float mfHighVolume = 0.0f;
    float mfVolumeRange = 0.0f;   // high volume - low volume
    float mfVelocityRange = 0.0f; // high threshold - low threshold
    CEffectArchetype* mpZombieTransitionEffect = nullptr;
    CEffectArchetype* mpMissileWarningEffect = nullptr;
    CSoundArchetype* mpMissileWarningSound = nullptr;
    float mfWarningSoundDuration = 0.0f;
    CVibration* mpPropPKSlamVib = nullptr;

protected:
    // Squares the interact distance and derives the ranges; refuses a block whose
    // velocity thresholds do not increase.
    uint32_t _onPostStuff() override;
    // Pushes the zombie, transmogrify, pointer and camera statics to their classes.
    uint32_t _onLink() override;

private:
    static AppliedHook sapAppliedHooks[kMaxAppliedHooks];
    static unsigned int suAppliedHooks;
};
