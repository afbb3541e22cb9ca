#include "game/ai/CParamBlockAIHuman.h"

#include <cstddef>

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"

QORV_REGISTER_PLACEABLE(CParamBlockAIHuman, CParamBlockAI_Base)
QORV_REGISTER_PROPERTY_LIST(CParamBlockAIHuman)

float CParamBlockAIHuman::sfStagedMeleeLungeDistance = 0.0f;
float CParamBlockAIHuman::sfStagedDodgeDistance = 0.0f;

CParamBlockAIHuman::CParamBlockAIHuman()
{
    SetDefaults();
}

CParamBlockAIHuman::~CParamBlockAIHuman() = default;

void CParamBlockAIHuman::SetDefaults()
{
    mfMaxSpeed = 6.0f;
    mfRunStride = mfWalkStride = mfRunFearStride = mfDeepprobeRunStride = mfBackupStride = 1.0f;
    mfInvestigateStride = mfInvestigateStride2 = mfInvestigateStride3 = mfSwimStride = mfCrawlStride = 1.0f;
    mfVisionHeight = 1.8f;

    mpWeaponParams = nullptr;
    mWeaponAttachmentOffset = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mWeaponAttachmentRotation = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mpBombArchetype = nullptr;
    mfBombPlantPointAnimFraction = 0.2f;
    mbDetonateCarriedBombOnDeath = false;
    mfMeleeAttackDamage = 10.0f;
    mfMeleeTime = 1.0f;
    mfMeleeLungeTime = 0.5f;
    mfMeleeHitDistance = 2.0f;
    mfMeleeTurnRate = 4.08407f;
    mfWalkRate = 2.5f;
    mfBackupRate = 1.0f;
    mfRunRate = 6.0f;
    mfSwimRate = 3.0f;
    mfDodgeTime = 0.3f;
    mfDodgeRecoverTime = 1.0f;
    mfDodgeTranslateRatio = 1.0f;
    mfCrawlTime = 1.0f;
    mfDeathTilFadeStandard = 5.0f;
    mfDeathTilFadeZap = 5.0f;
    mfDeathTilFadeDisintegrator = 5.0f;
    mfDeathTilFadeMindBullets = 5.0f;
    mfMindBulletDeathRunTime = 2.0f;
    mpDisintegrationSoundArch = nullptr;
    mpDeathEffectArchetype = nullptr;
    mbHasSkeleton = true;
    mfPostBodySnatchStunDuration = 2.0f;
    mfBodySnatchHPDecayRate = 5.0f;
    mfBrainHealth = 100.0f;
    mfBrainHealthRegenerationRate = 10.0f;
    mbImmuneToBrainDamage = false;
    mfMaxDeadBrainHealth = 30.0f;
    mfHeatAddSurprisedByOther = 1.0f;
    mfHeatAddSurprisedByBigGorbo = 1.0f;
    mfHeatAddSurprisedBySaucer = 0.0f;
    mfHeatAddDespawnWhileFleeing = 3.0f;
    mpBrainPickupArchetype = nullptr;
    miHeadBoneNodeId = 203;
    mfBrainArcHeight = 0.75f;
    mfBrainEndHeight = 0.0f;
    mfBrainEndDist = 1.5f;
    mpBrainPopEffectArchetype = nullptr;
    mpBrainPopSoundArch = nullptr;
    mpOverrideHypnosisBehavior = nullptr;
    mfDistractedTime = 5.0f;
    for (int row = 0; row < 3; ++row)
    {
        mafSafetyDistance[row] = 17.0f;
        mafLeashDistance[row] = 100.0f;
        mafCowerChance[row] = 0.5f;
    }
    mbImmuneToZombieTransformation = false;
    mbImmuneToProbeEffects = false;
    mbImmuneToZapEffects = false;
    mpZombieEffectArchetype = nullptr;
    mbFemale = false;
    mfDodgeSpeed = 8.0f;
    mfMeleeLungeSpeed = 0.5f;
}

uint32_t CParamBlockAIHuman::_onPostStuff()
{
    const uint32_t result = CParamBlockAI_Base::_onPostStuff();
    if (result != 0)
        return result;
    mfMeleeLungeDistance = sfStagedMeleeLungeDistance;
    mfDodgeDistance = sfStagedDodgeDistance;

    mfDeathTilFadeMindBullets += mfMindBulletDeathRunTime;
    mfMindBulletDeathFade = mfDeathTilFadeMindBullets;
    const float dodgeTime = mfDodgeTime * mfDodgeTranslateRatio;
    mfDodgeSpeed = mfDodgeTime > 0.0f && mfDodgeTranslateRatio > 0.0f ? mfDodgeDistance / dodgeTime : 0.0f;
    if (mfMeleeLungeTime > mfMeleeTime)
        mfMeleeLungeTime = mfMeleeTime;
    mfMeleeLungeSpeed = mfMeleeLungeTime > 0.0f ? mfMeleeLungeDistance / mfMeleeLungeTime : 0.0f;
    mfMeleeTurnRate *= Qorv::kPi / 180.0f;
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockAIHuman::InitPropertyList()
{
    using P = CParamBlockAIHuman;
    using Qorv::Game::InstanceProperty;
    Qorv::PropertyList& l = sPropertyList;
    auto f = [](const char* name, size_t offset) {
        l.AddNewProperty(Qorv::FloatProperty::kTypeId, name, static_cast<unsigned int>(offset));
    };
    auto b = [](const char* name, size_t offset) {
        l.AddNewProperty(Qorv::BoolProperty::kTypeId, name, static_cast<unsigned int>(offset));
    };
    auto v = [](const char* name, size_t offset) {
        l.AddNewProperty(Qorv::VectorProperty::kTypeId, name, static_cast<unsigned int>(offset));
    };
    auto inst = [](const char* name, size_t offset) {
        l.AddNewProperty(InstanceProperty::kTypeId, name, static_cast<unsigned int>(offset));
    };
    constexpr size_t kRow = sizeof(float);
    inst("Weapon Params", offsetof(P, mpWeaponParams));
    v("Weapon Attachment Offset", offsetof(P, mWeaponAttachmentOffset));
    v("Weapon Attachment Rotation (deg)", offsetof(P, mWeaponAttachmentRotation));
    inst("Bomb Archetype", offsetof(P, mpBombArchetype));
    f("Bomb Plant Point Anim Fraction", offsetof(P, mfBombPlantPointAnimFraction));
    b("Detonate carried bomb on death", offsetof(P, mbDetonateCarriedBombOnDeath));
    f("Melee Attack Damage", offsetof(P, mfMeleeAttackDamage));
    f("Melee Time", offsetof(P, mfMeleeTime));
    f("Melee Lunge Time", offsetof(P, mfMeleeLungeTime));
    l.AddNewPropertyAt(Qorv::FloatProperty::kTypeId, "Melee Lunge Distance", &sfStagedMeleeLungeDistance);
    f("Melee Hit Distance", offsetof(P, mfMeleeHitDistance));
    f("Melee Turn Rate", offsetof(P, mfMeleeTurnRate));
    v("Weapon Aim Offset- Default", offsetof(P, mWeaponAimOffsetDefault));
    v("Weapon Aim Offset- Groin", offsetof(P, mWeaponAimOffsetGroin));
    v("Weapon Aim Offset- Chest", offsetof(P, mWeaponAimOffsetChest));
    f("Walk Rate", offsetof(P, mfWalkRate));
    f("Backup Rate", offsetof(P, mfBackupRate));
    f("Run Rate", offsetof(P, mfRunRate));
    f("Swim Rate", offsetof(P, mfSwimRate));
    f("Dodge Time", offsetof(P, mfDodgeTime));
    f("Dodge Recover Time", offsetof(P, mfDodgeRecoverTime));
    l.AddNewPropertyAt(Qorv::FloatProperty::kTypeId, "Dodge Distance", &sfStagedDodgeDistance);
    f("Dodge Translate Ratio", offsetof(P, mfDodgeTranslateRatio));
    f("Crawl Time", offsetof(P, mfCrawlTime));
    f("Death Til Fade:Standard", offsetof(P, mfDeathTilFadeStandard));
    f("Death Til Fade:Zap", offsetof(P, mfDeathTilFadeZap));
    f("Death Til Fade:Disintegrator", offsetof(P, mfDeathTilFadeDisintegrator));
    f("Death Til Fade:Mind Bullets", offsetof(P, mfDeathTilFadeMindBullets));
    f("Mind Bullet Death Run Time", offsetof(P, mfMindBulletDeathRunTime));
    inst("Disintegration Sound Arch", offsetof(P, mpDisintegrationSoundArch));
    inst("Death Effect Archetype", offsetof(P, mpDeathEffectArchetype));
    b("Has Skeleton", offsetof(P, mbHasSkeleton));
    b("Allow Bodysnatch", offsetof(P, mbAllowBodysnatch));
    b("Is Bodysnatchable Animal", offsetof(P, mbIsBodysnatchableAnimal));
    f("Post BodySnatch Stun Duration", offsetof(P, mfPostBodySnatchStunDuration));
    f("BodySnatch HP Decay Rate", offsetof(P, mfBodySnatchHPDecayRate));
    f("Isect Sphere Scale", offsetof(P, mfIsectSphereScale));
    f("Brain Health", offsetof(P, mfBrainHealth));
    f("Brain Health Regeneration Rate (sec)", offsetof(P, mfBrainHealthRegenerationRate));
    b("Immune to Brain Damage", offsetof(P, mbImmuneToBrainDamage));
    f("Max Dead Brain Health", offsetof(P, mfMaxDeadBrainHealth));
    f("Hit By Car Damage", offsetof(P, mfHitByCarDamage));
    f("Hit By Car Knockdown Duration", offsetof(P, mfHitByCarKnockdownDuration));
    f("Heat Add: Surprised by Other", offsetof(P, mfHeatAddSurprisedByOther));
    f("Heat Add: Surprised by Big Gorbo", offsetof(P, mfHeatAddSurprisedByBigGorbo));
    f("Heat Add: Surprised by Saucer", offsetof(P, mfHeatAddSurprisedBySaucer));
    f("Heat Add: Despawn while Fleeing", offsetof(P, mfHeatAddDespawnWhileFleeing));
    inst("Brain Pickup Archetype", offsetof(P, mpBrainPickupArchetype));
    l.AddNewProperty(Qorv::IntProperty::kTypeId, "Head Bone Node Id",
                     static_cast<unsigned int>(offsetof(P, miHeadBoneNodeId)));
    f("Brain Arc Height", offsetof(P, mfBrainArcHeight));
    f("Brain End Height", offsetof(P, mfBrainEndHeight));
    f("Brain End Dist", offsetof(P, mfBrainEndDist));
    inst("BrainPop Effect Archetype", offsetof(P, mpBrainPopEffectArchetype));
    inst("BrainPop Sound Arch", offsetof(P, mpBrainPopSoundArch));
    b("Allow Hypnotize", offsetof(P, mbAllowHypnotize));
    inst("Override Hypnosis Behavior", offsetof(P, mpOverrideHypnosisBehavior));
    f("Distracted Time", offsetof(P, mfDistractedTime));
    // The list names the mech's rows before the saucer's; they are stored on foot, saucer, mech.
    f("Safety Distance", offsetof(P, mafSafetyDistance));
    f("Leash Distance", offsetof(P, mafLeashDistance));
    f("Cower Chance", offsetof(P, mafCowerChance));
    f("Gorbo Safety Distance", offsetof(P, mafSafetyDistance) + 2 * kRow);
    f("Gorbo Leash Distance", offsetof(P, mafLeashDistance) + 2 * kRow);
    f("Gorbo Cower Chance", offsetof(P, mafCowerChance) + 2 * kRow);
    f("Saucer Safety Distance", offsetof(P, mafSafetyDistance) + kRow);
    f("Saucer Leash Distance", offsetof(P, mafLeashDistance) + kRow);
    f("Saucer Cower Chance", offsetof(P, mafCowerChance) + kRow);
    b("Immune to Zombie Transformation", offsetof(P, mbImmuneToZombieTransformation));
    b("Immune to Probe Effects", offsetof(P, mbImmuneToProbeEffects));
    b("Immune to Zap Effects (Stun)", offsetof(P, mbImmuneToZapEffects));
    inst("Zombie Effect Archetype", offsetof(P, mpZombieEffectArchetype));
    b("Female", offsetof(P, mbFemale));
    b("Animal", offsetof(P, mbAnimal));
    b("Disallow All Chicks Cheat", offsetof(P, mbDisallowAllChicksCheat));
}
#pragma GCC diagnostic pop
