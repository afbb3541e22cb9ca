#pragma once
// The tuning of an AI human, over the AI block's: weapon, melee, dodge,
// death, brain, body snatch, heat and flight values. "Melee Lunge Distance"
// and "Dodge Distance" are read into class-wide staging values, as "Count as
// Enemy" is: a block that omits one takes the value read last.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "game/ai/CParamBlockAI_Base.h"

class CParamBlockAIHuman : public CParamBlockAI_Base
{
public:
    CParamBlockAIHuman();
    QORV_PLACEABLE_CLASS(CParamBlockAIHuman)
    QORV_CLASS_PROPERTY_LIST(CParamBlockAIHuman)
    ~CParamBlockAIHuman() override;

    void SetDefaults();

    // Defaults the human also answers with while it has no block.
    static constexpr float kDefaultBodySnatchHPDecayRate = 5.0f;
    static constexpr int32_t kDefaultHeadBoneNodeId = 203;

    // The staging values before any block was read.
    static void ResetStaging()
    {
        sfStagedMeleeLungeDistance = 0.0f;
        sfStagedDodgeDistance = 0.0f;
    }
    static float sfStagedMeleeLungeDistance;
    static float sfStagedDodgeDistance;

    // Properties, in list order. The flight rows lie on foot, saucer, mech.
    void* mpWeaponParams = nullptr;
    Qorv::Vector3 mWeaponAttachmentOffset;
    Qorv::Vector3 mWeaponAttachmentRotation; // degrees
    void* mpBombArchetype = nullptr;
    float mfBombPlantPointAnimFraction = 0.0f;
    bool mbDetonateCarriedBombOnDeath = false;
    float mfMeleeAttackDamage = 0.0f;
    float mfMeleeTime = 0.0f;
    float mfMeleeLungeTime = 0.0f; // at most the melee time once loaded
    float mfMeleeLungeDistance = 0.0f;
    float mfMeleeHitDistance = 0.0f;
    float mfMeleeTurnRate = 0.0f; // degrees per second in the stream, radians once loaded
    Qorv::Vector3 mWeaponAimOffsetDefault;
    Qorv::Vector3 mWeaponAimOffsetGroin;
    Qorv::Vector3 mWeaponAimOffsetChest;
    float mfWalkRate = 0.0f;
    float mfBackupRate = 0.0f;
    float mfRunRate = 0.0f;
    float mfSwimRate = 0.0f;
    float mfDodgeTime = 0.0f;
    float mfDodgeRecoverTime = 0.0f;
    float mfDodgeDistance = 0.0f;
    float mfDodgeTranslateRatio = 0.0f;
    float mfCrawlTime = 0.0f;
    float mfDeathTilFadeStandard = 0.0f;
    float mfDeathTilFadeZap = 0.0f;
    float mfDeathTilFadeDisintegrator = 0.0f;
    float mfDeathTilFadeMindBullets = 0.0f; // the run time added once loaded
    float mfMindBulletDeathRunTime = 0.0f;
    void* mpDisintegrationSoundArch = nullptr;
    void* mpDeathEffectArchetype = nullptr;
    bool mbHasSkeleton = false;
    bool mbAllowBodysnatch = false;
    bool mbIsBodysnatchableAnimal = false;
    float mfPostBodySnatchStunDuration = 0.0f;
    float mfBodySnatchHPDecayRate = 0.0f;
    float mfIsectSphereScale = 0.0f;
    float mfBrainHealth = 0.0f;
    float mfBrainHealthRegenerationRate = 0.0f;
    bool mbImmuneToBrainDamage = false;
    float mfMaxDeadBrainHealth = 0.0f;
    float mfHitByCarDamage = 0.0f;
    float mfHitByCarKnockdownDuration = 0.0f;
    float mfHeatAddSurprisedByOther = 0.0f;
    float mfHeatAddSurprisedByBigGorbo = 0.0f;
    float mfHeatAddSurprisedBySaucer = 0.0f;
    float mfHeatAddDespawnWhileFleeing = 0.0f;
    void* mpBrainPickupArchetype = nullptr;
    int32_t miHeadBoneNodeId = 0;
    float mfBrainArcHeight = 0.0f;
    float mfBrainEndHeight = 0.0f;
    float mfBrainEndDist = 0.0f;
    void* mpBrainPopEffectArchetype = nullptr;
    void* mpBrainPopSoundArch = nullptr;
    bool mbAllowHypnotize = false;
    void* mpOverrideHypnosisBehavior = nullptr;
    float mfDistractedTime = 0.0f;
    float mafSafetyDistance[3] = {};
    float mafLeashDistance[3] = {};
    float mafCowerChance[3] = {};
    bool mbImmuneToZombieTransformation = false;
    bool mbImmuneToProbeEffects = false;
    bool mbImmuneToZapEffects = false;
    void* mpZombieEffectArchetype = nullptr;
    bool mbFemale = false;
    bool mbAnimal = false;
    bool mbDisallowAllChicksCheat = false;

    // Derived once loaded.
    float mfDodgeSpeed = 8.0f;
    float mfMeleeLungeSpeed = 0.5f;
    float mfMindBulletDeathFade = 0.0f; // the second copy of the mind-bullet fade time

protected:
    uint32_t _onPostStuff() override;
};
