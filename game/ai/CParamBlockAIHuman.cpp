/*
 * Fills the tuning block of a human in three steps: SetDefaults writes starting values, the
 * property list replaces those the level data names, and _onPostStuff turns the result into what
 * is used at run time. The base class does its part first in the constructor and in _onPostStuff.
 * Some conversions change a field in place, so _onPostStuff may run only once for each read. The
 * two staged distances are shared by every block, so they have to be copied out before another
 * block is read.
 */
#include "game/ai/CParamBlockAIHuman.h"

#include <cstddef>

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"

QORV_REGISTER_PLACEABLE(CParamBlockAIHuman, CParamBlockAI_Base)
QORV_REGISTER_PROPERTY_LIST(CParamBlockAIHuman)

float CParamBlockAIHuman::sfStagedMeleeLungeDistance = 0.0f;
// While no block has read a distance, both stages are 0, and the speed worked out from each is 0
// as well.
float CParamBlockAIHuman::sfStagedDodgeDistance = 0.0f;

// The base constructor has already run its own SetDefaults, so this call lays the human's values
// over the base ones.
CParamBlockAIHuman::CParamBlockAIHuman()
{
    SetDefaults();
}

CParamBlockAIHuman::~CParamBlockAIHuman() = default;

// Some fields are left alone here, among them the hit-by-car values, the body snatch and hypnosis
// permissions and the two staged distances. They start from their initialisers in the class, so
// calling this again on a loaded block doesn't give a fresh one.
void CParamBlockAIHuman::SetDefaults()
{
    // Replaces the 10 that the base defaults put here.
    mfMaxSpeed = 6.0f;
    // The strides and the vision height are fields of the base block and are read through its
    // property list. The base SetDefaults doesn't set them, so these are their starting values.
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
    // Added to the mind-bullet fade time after reading: the defaults of 5 and 2 give 7.
    mfMindBulletDeathRunTime = 2.0f;
    mpDisintegrationSoundArch = nullptr;
    mpDeathEffectArchetype = nullptr;
    mbHasSkeleton = true;
    mfPostBodySnatchStunDuration = 2.0f;
    mfBodySnatchHPDecayRate = kDefaultBodySnatchHPDecayRate;
    mfBrainHealth = 100.0f;
    mfBrainHealthRegenerationRate = 10.0f;
    mbImmuneToBrainDamage = false;
    mfMaxDeadBrainHealth = 30.0f;
    mfHeatAddSurprisedByOther = 1.0f;
    mfHeatAddSurprisedByBigGorbo = 1.0f;
    mfHeatAddSurprisedBySaucer = 0.0f;
    mfHeatAddDespawnWhileFleeing = 3.0f;
    mpBrainPickupArchetype = nullptr;
    miHeadBoneNodeId = kDefaultHeadBoneNodeId;
    mfBrainArcHeight = 0.75f;
    mfBrainEndHeight = 0.0f;
    mfBrainEndDist = 1.5f;
    mpBrainPopEffectArchetype = nullptr;
    mpBrainPopSoundArch = nullptr;
    mpOverrideHypnosisBehavior = nullptr;
    mfDistractedTime = 5.0f;
    // All three rows get the same numbers. A row the data omits therefore keeps 17, 100 and 0.5,
    // even when the data changes the on-foot row.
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
    // Both speeds are placeholders until _onPostStuff works them out from distance and time; they
    // are not in the property list.
    mfDodgeSpeed = 8.0f;
    mfMeleeLungeSpeed = 0.5f;
}

// Runs after the properties are read. A failure of the base is passed on at once, which leaves the
// values below unconverted and the staged distances uncopied.
uint32_t CParamBlockAIHuman::_onPostStuff()
{
    const uint32_t result = CParamBlockAI_Base::_onPostStuff();
    if (result != 0)
        return result;
    // The copies come before the speeds, which divide these distances by a time.
    mfMeleeLungeDistance = sfStagedMeleeLungeDistance;
    mfDodgeDistance = sfStagedDodgeDistance;

    // The fade time now counts from death and includes the run. The run time itself keeps its own
    // value.
    mfDeathTilFadeMindBullets += mfMindBulletDeathRunTime;
    // Copied after the addition, so both fields hold the same sum.
    mfMindBulletDeathFade = mfDeathTilFadeMindBullets;
    const float dodgeTime = mfDodgeTime * mfDodgeTranslateRatio;
    // The ratio is the share of the dodge time spent moving. A distance of 3 in 0.3 seconds at
    // ratio 1 gives a speed of 10; at ratio 0.5 the same distance has to be covered in 0.15
    // seconds, which gives 20. Time and ratio are tested one by one, because two negative values
    // would have a positive product. If either is zero or less the speed is 0, which also avoids a
    // division by zero.
    mfDodgeSpeed = mfDodgeTime > 0.0f && mfDodgeTranslateRatio > 0.0f ? mfDodgeDistance / dodgeTime : 0.0f;
    // The limit has to come before the division below. A lunge time of 2 in a melee time of 1 is
    // cut to 1, so a distance of 3 gives a speed of 3 and not 1.5.
    if (mfMeleeLungeTime > mfMeleeTime)
        mfMeleeLungeTime = mfMeleeTime;
    // A lunge time of zero or less, which the limit above can also produce from the melee time,
    // gives no lunge speed. With a time of 0.5 a distance of 2 gives 4.
    mfMeleeLungeSpeed = mfMeleeLungeTime > 0.0f ? mfMeleeLungeDistance / mfMeleeLungeTime : 0.0f;
    // Converted in place, so a second pass would scale it again. A stream value of 180 becomes
    // about 3.14.
    mfMeleeTurnRate *= Qorv::kPi / 180.0f;
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Builds the class's property list, one row for each value the level data can set. The rows go in
// as three batches because the two staged distances need a different call and keep their places
// between their neighbours. Values that are only derived, such as the speeds, have no row.
void CParamBlockAIHuman::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockAIHuman;
    Qorv::PropertyList& l = sPropertyList;
    // The step in bytes from one array element to the next. Adding one step reaches the saucer's
    // value and adding two reaches the mech's.
    constexpr size_t kRow = sizeof(float);
    // Each row ties a property name to a type and to the offset of the member it fills. The type
    // and the member have to agree, because the offset alone says nothing about size: a float row
    // placed on a bool could write past it.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Weapon Params", offsetof(P, mpWeaponParams)},
        {Qorv::kPropertyTypeVector, "Weapon Attachment Offset", offsetof(P, mWeaponAttachmentOffset)},
        {Qorv::kPropertyTypeVector, "Weapon Attachment Rotation (deg)", offsetof(P, mWeaponAttachmentRotation)},
        {Qorv::kPropertyTypeInstance, "Bomb Archetype", offsetof(P, mpBombArchetype)},
        {Qorv::kPropertyTypeFloat, "Bomb Plant Point Anim Fraction", offsetof(P, mfBombPlantPointAnimFraction)},
        {Qorv::kPropertyTypeBool, "Detonate carried bomb on death", offsetof(P, mbDetonateCarriedBombOnDeath)},
        {Qorv::kPropertyTypeFloat, "Melee Attack Damage", offsetof(P, mfMeleeAttackDamage)},
        {Qorv::kPropertyTypeFloat, "Melee Time", offsetof(P, mfMeleeTime)},
        {Qorv::kPropertyTypeFloat, "Melee Lunge Time", offsetof(P, mfMeleeLungeTime)},
    };
    l.AddNewProperties(fields);
    // Given by address and not by offset, because the target is a static and not part of a block.
    // _onPostStuff copies it into mfMeleeLungeDistance.
    l.AddNewPropertyAt(Qorv::FloatProperty::kTypeId, "Melee Lunge Distance", &sfStagedMeleeLungeDistance);
    const Field fields2[] = {
        {Qorv::kPropertyTypeFloat, "Melee Hit Distance", offsetof(P, mfMeleeHitDistance)},
        {Qorv::kPropertyTypeFloat, "Melee Turn Rate", offsetof(P, mfMeleeTurnRate)},
        {Qorv::kPropertyTypeVector, "Weapon Aim Offset- Default", offsetof(P, mWeaponAimOffsetDefault)},
        {Qorv::kPropertyTypeVector, "Weapon Aim Offset- Groin", offsetof(P, mWeaponAimOffsetGroin)},
        {Qorv::kPropertyTypeVector, "Weapon Aim Offset- Chest", offsetof(P, mWeaponAimOffsetChest)},
        {Qorv::kPropertyTypeFloat, "Walk Rate", offsetof(P, mfWalkRate)},
        {Qorv::kPropertyTypeFloat, "Backup Rate", offsetof(P, mfBackupRate)},
        {Qorv::kPropertyTypeFloat, "Run Rate", offsetof(P, mfRunRate)},
        {Qorv::kPropertyTypeFloat, "Swim Rate", offsetof(P, mfSwimRate)},
        {Qorv::kPropertyTypeFloat, "Dodge Time", offsetof(P, mfDodgeTime)},
        {Qorv::kPropertyTypeFloat, "Dodge Recover Time", offsetof(P, mfDodgeRecoverTime)},
    };
    l.AddNewProperties(fields2);
    // Staged like the lunge distance and copied into mfDodgeDistance. A new member that needs a
    // plain offset belongs in one of the batches, not here.
    l.AddNewPropertyAt(Qorv::FloatProperty::kTypeId, "Dodge Distance", &sfStagedDodgeDistance);
    // Holds the rest of the list, including the rows that write into single elements of the three
    // flight arrays.
    const Field fields3[] = {
        {Qorv::kPropertyTypeFloat, "Dodge Translate Ratio", offsetof(P, mfDodgeTranslateRatio)},
        {Qorv::kPropertyTypeFloat, "Crawl Time", offsetof(P, mfCrawlTime)},
        {Qorv::kPropertyTypeFloat, "Death Til Fade:Standard", offsetof(P, mfDeathTilFadeStandard)},
        {Qorv::kPropertyTypeFloat, "Death Til Fade:Zap", offsetof(P, mfDeathTilFadeZap)},
        {Qorv::kPropertyTypeFloat, "Death Til Fade:Disintegrator", offsetof(P, mfDeathTilFadeDisintegrator)},
        {Qorv::kPropertyTypeFloat, "Death Til Fade:Mind Bullets", offsetof(P, mfDeathTilFadeMindBullets)},
        {Qorv::kPropertyTypeFloat, "Mind Bullet Death Run Time", offsetof(P, mfMindBulletDeathRunTime)},
        {Qorv::kPropertyTypeInstance, "Disintegration Sound Arch", offsetof(P, mpDisintegrationSoundArch)},
        {Qorv::kPropertyTypeInstance, "Death Effect Archetype", offsetof(P, mpDeathEffectArchetype)},
        {Qorv::kPropertyTypeBool, "Has Skeleton", offsetof(P, mbHasSkeleton)},
        {Qorv::kPropertyTypeBool, "Allow Bodysnatch", offsetof(P, mbAllowBodysnatch)},
        {Qorv::kPropertyTypeBool, "Is Bodysnatchable Animal", offsetof(P, mbIsBodysnatchableAnimal)},
        {Qorv::kPropertyTypeFloat, "Post BodySnatch Stun Duration", offsetof(P, mfPostBodySnatchStunDuration)},
        {Qorv::kPropertyTypeFloat, "BodySnatch HP Decay Rate", offsetof(P, mfBodySnatchHPDecayRate)},
        {Qorv::kPropertyTypeFloat, "Isect Sphere Scale", offsetof(P, mfIsectSphereScale)},
        {Qorv::kPropertyTypeFloat, "Brain Health", offsetof(P, mfBrainHealth)},
        {Qorv::kPropertyTypeFloat, "Brain Health Regeneration Rate (sec)", offsetof(P, mfBrainHealthRegenerationRate)},
        {Qorv::kPropertyTypeBool, "Immune to Brain Damage", offsetof(P, mbImmuneToBrainDamage)},
        {Qorv::kPropertyTypeFloat, "Max Dead Brain Health", offsetof(P, mfMaxDeadBrainHealth)},
        {Qorv::kPropertyTypeFloat, "Hit By Car Damage", offsetof(P, mfHitByCarDamage)},
        {Qorv::kPropertyTypeFloat, "Hit By Car Knockdown Duration", offsetof(P, mfHitByCarKnockdownDuration)},
        {Qorv::kPropertyTypeFloat, "Heat Add: Surprised by Other", offsetof(P, mfHeatAddSurprisedByOther)},
        {Qorv::kPropertyTypeFloat, "Heat Add: Surprised by Big Gorbo", offsetof(P, mfHeatAddSurprisedByBigGorbo)},
        {Qorv::kPropertyTypeFloat, "Heat Add: Surprised by Saucer", offsetof(P, mfHeatAddSurprisedBySaucer)},
        {Qorv::kPropertyTypeFloat, "Heat Add: Despawn while Fleeing", offsetof(P, mfHeatAddDespawnWhileFleeing)},
        {Qorv::kPropertyTypeInstance, "Brain Pickup Archetype", offsetof(P, mpBrainPickupArchetype)},
        {Qorv::kPropertyTypeInt, "Head Bone Node Id", offsetof(P, miHeadBoneNodeId)},
        {Qorv::kPropertyTypeFloat, "Brain Arc Height", offsetof(P, mfBrainArcHeight)},
        {Qorv::kPropertyTypeFloat, "Brain End Height", offsetof(P, mfBrainEndHeight)},
        {Qorv::kPropertyTypeFloat, "Brain End Dist", offsetof(P, mfBrainEndDist)},
        {Qorv::kPropertyTypeInstance, "BrainPop Effect Archetype", offsetof(P, mpBrainPopEffectArchetype)},
        {Qorv::kPropertyTypeInstance, "BrainPop Sound Arch", offsetof(P, mpBrainPopSoundArch)},
        {Qorv::kPropertyTypeBool, "Allow Hypnotize", offsetof(P, mbAllowHypnotize)},
        {Qorv::kPropertyTypeInstance, "Override Hypnosis Behavior", offsetof(P, mpOverrideHypnosisBehavior)},
        {Qorv::kPropertyTypeFloat, "Distracted Time", offsetof(P, mfDistractedTime)},
        // The list names the mech's rows before the saucer's; they are stored on foot, saucer, mech.
        {Qorv::kPropertyTypeFloat, "Safety Distance", offsetof(P, mafSafetyDistance)},
        {Qorv::kPropertyTypeFloat, "Leash Distance", offsetof(P, mafLeashDistance)},
        {Qorv::kPropertyTypeFloat, "Cower Chance", offsetof(P, mafCowerChance)},
        {Qorv::kPropertyTypeFloat, "Gorbo Safety Distance", offsetof(P, mafSafetyDistance) + 2 * kRow},
        {Qorv::kPropertyTypeFloat, "Gorbo Leash Distance", offsetof(P, mafLeashDistance) + 2 * kRow},
        {Qorv::kPropertyTypeFloat, "Gorbo Cower Chance", offsetof(P, mafCowerChance) + 2 * kRow},
        {Qorv::kPropertyTypeFloat, "Saucer Safety Distance", offsetof(P, mafSafetyDistance) + kRow},
        {Qorv::kPropertyTypeFloat, "Saucer Leash Distance", offsetof(P, mafLeashDistance) + kRow},
        {Qorv::kPropertyTypeFloat, "Saucer Cower Chance", offsetof(P, mafCowerChance) + kRow},
        {Qorv::kPropertyTypeBool, "Immune to Zombie Transformation", offsetof(P, mbImmuneToZombieTransformation)},
        {Qorv::kPropertyTypeBool, "Immune to Probe Effects", offsetof(P, mbImmuneToProbeEffects)},
        {Qorv::kPropertyTypeBool, "Immune to Zap Effects (Stun)", offsetof(P, mbImmuneToZapEffects)},
        {Qorv::kPropertyTypeInstance, "Zombie Effect Archetype", offsetof(P, mpZombieEffectArchetype)},
        {Qorv::kPropertyTypeBool, "Female", offsetof(P, mbFemale)},
        {Qorv::kPropertyTypeBool, "Animal", offsetof(P, mbAnimal)},
        {Qorv::kPropertyTypeBool, "Disallow All Chicks Cheat", offsetof(P, mbDisallowAllChicksCheat)},
    };
    l.AddNewProperties(fields3);
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Weapon Params", "CParamBlockWeapon"},
        {"Disintegration Sound Arch", "CSoundArchetype"},
        {"Death Effect Archetype", "CEffectArchetype"},
        {"Brain Pickup Archetype", "CPickupObjectArchetype"},
        {"BrainPop Effect Archetype", "CVisualArchetype"},
        {"BrainPop Sound Arch", "CSoundArchetype"},
        {"Override Hypnosis Behavior", "CParamBlockBehavior"},
        {"Zombie Effect Archetype", "CEffectArchetype"},
        {"Bomb Archetype", "CObjectArchetype"},
    };
    // The members are void pointers, so the class names in this table are what ties each reference
    // to a type. The names on the left have to match the rows added above, and a new instance row
    // needs an entry here too.
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockAIHuman", takes);
}
#pragma GCC diagnostic pop
