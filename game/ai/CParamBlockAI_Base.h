#pragma once
// The tuning of every AI actor, placed in level data and named by the AI
// archetypes. Once loaded the block keeps the squares of its sight ranges and
// the cosines of its angles, so perception compares without roots or trig.
// "Count as Enemy" is read into a class-wide staging value: a block whose
// stream lacks it takes the value read last for any block of the class.
#include <cstdint>

#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CParamBlockAI_Base : public CNamedObject
{
public:
    CParamBlockAI_Base();
    QORV_PLACEABLE_CLASS(CParamBlockAI_Base)
    QORV_CLASS_PROPERTY_LIST(CParamBlockAI_Base)
    ~CParamBlockAI_Base() override;

    void SetDefaults();

    // The staging value before any block was read (level data and tests start from here).
    static void ResetStaging() { sbStagedCountAsEnemy = false; }
    static bool sbStagedCountAsEnemy;

    // Properties, in list order. The aim rows lie on foot, saucer, mech (a CPlayer::EAvatarMode indexes them).
    float mfWeaponFireAggroRadius = 0.0f;
    float mfLoseInterestTime = 0.0f;
    float mfShotDodgeAngle = 0.0f; // degrees in the stream, its cosine once loaded
    float mfSurpriseTime = 0.0f;
    float mfDeepProbeReactionTime = 0.0f;
    float mfStunRecoverTime = 0.0f;
    float mfThrownRecoverTime = 0.0f;
    float mfVisibilityAngle = 0.0f; // half-angle of the view cone: degrees in the stream, its cosine once loaded
    float mfAwarenessRange = 0.0f;
    float mfPeripheralRange = 0.0f; // at least 0.001 once loaded
    float mfIdentifyRange = 0.0f;   // its square once loaded
    float mfVisionHeight = 0.0f;
    int32_t miFaction = 0;
    float mfMaxAccel = 0.0f;
    float mfMaxDecel = 0.0f;
    float mfMaxSpeed = 0.0f;
    float mfMaxAimingDelay = 0.0f;
    float mfMinAimingDelay = 0.0f;
    float mfFiringFrameDelay = 0.0f;
    int32_t miMinConsecutiveShots = 0;
    int32_t miMaxConsecutiveShots = 0;
    float mfReloadTime = 0.0f;
    float mafAimInaccuracyHorizontal[3] = {}; // degrees in the stream, radians once loaded
    float mafAimInaccuracyVertical[3] = {};
    float mafLeadFactor[3] = {};
    float mfPostZapStunDuration = 0.0f;
    float mfZapDurationForKnockdown = 0.0f;
    float mfRunStride = 0.0f;
    float mfWalkStride = 0.0f;
    float mfRunFearStride = 0.0f;
    float mfDeepprobeRunStride = 0.0f;
    float mfBackupStride = 0.0f;
    float mfInvestigateStride = 0.0f;
    float mfInvestigateStride2 = 0.0f;
    float mfInvestigateStride3 = 0.0f;
    float mfSwimStride = 0.0f;
    float mfCrawlStride = 0.0f;
    float mfFearRate = 0.0f;
    float mfFearDecayRate = 0.0f;
    float mfFearInvestigateThreshold = 0.0f;
    float mfFearAttackThreshold = 0.0f;
    float mfFearFleeThreshold = 0.0f;
    float mfMaxFear = 0.0f;
    bool mbImmuneToZombieHealthDamage = false;
    bool mbImmuneToProbeHealthDamage = false;

    // Derived once loaded.
    float mfAwarenessRangeSquared = 0.0f;
    float mfPeripheralRangeSquared = 0.0f;
    uint32_t muCountAsEnemy = 0; // the heat manager counts the actor as an enemy rather than a civilian

protected:
    uint32_t _onPostStuff() override;
    // Reports the sight values the actors will use.
    uint32_t _onLink() override;
};
