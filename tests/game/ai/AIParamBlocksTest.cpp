// The AI's placed tuning read from stream records: the AI and human blocks'
// labels, defaults, post-load conversions and class-wide staging values; the
// voice-line block and its melee fallback; the random behaviour block; the
// hypnosis table.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/asset/UidRegistry.h"
#include "engine/core/math/Random.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "game/ai/CHypnosisBehaviors.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/CParamBlockHumanSounds.h"
#include "game/ai/behaviors/B_Wander.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Random.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Wander.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
using namespace QorvTest::PropertyType;

// Radians in one degree, so 10 degrees is about 0.1745. The expectations use it wherever a block's
// angle is read in degrees and kept in radians.
constexpr float kDegree = 3.14159265f / 180.0f;

// Reads blocks through the stream reader with the class-wide staging values clean on both sides of
// each test. A new test that reads blocks belongs on this fixture, or its result depends on what
// ran before it.
class AIParamBlocksTest : public QorvTest::ObjectRecordTest
{
protected:
    void SetUp() override
    {
        ObjectRecordTest::SetUp();
        // The staging values are static and outlive the blocks. Without these two resets a block
        // that omits "Dodge Distance" would take the distance some earlier test had read.
        CParamBlockAI_Base::ResetStaging();
        CParamBlockAIHuman::ResetStaging();
    }
    void TearDown() override
    {
        ObjectRecordTest::TearDown();
        // Clears what this test staged, so that suites run later in the same process don't inherit
        // it.
        CParamBlockAI_Base::ResetStaging();
        CParamBlockAIHuman::ResetStaging();
    }
    // Builds one record with a property list for each of the two classes that make up a human
    // block, and reads it as a CParamBlockAIHuman. An empty builder leaves that class's properties
    // omitted. Within a test each block gets an id of its own.
    static CParamBlockAIHuman* ReadHuman(uint64_t id, const PropertyListBuilder& base, const PropertyListBuilder& human)
    {
        SObjectRecord record{id, "CParamBlockAIHuman", "HumanAI", {}};
        record.List("CParamBlockAI_Base", base).List("CParamBlockAIHuman", human);
        return QorvTest::ReadObjectRecordAs<CParamBlockAIHuman>(record);
    }
};

} // namespace

// Checks the number of labels in each property list and a sample of positions. A label added or
// removed shifts those after it, so the samples are spread from the first index to the last.
TEST_F(AIParamBlocksTest, ListTheirLabelsInOrder)
{
    const auto base = QorvTest::ListedLabels(CParamBlockAI_Base::sPropertyList);
    // This must stop the test on a mismatch, because the samples below index up to 51 and would
    // run past a shorter list.
    ASSERT_EQ(52u, base.size());
    // Each entry is an index with the label's text and type expected there, so a property that
    // keeps its name but changes type fails too.
    const std::pair<int, QorvTest::Label> baseChecks[] = {
        {0, {"Count as Enemy", kBool}},
        {8, {"Visibility Angle (degrees)", kFloat}},
        {13, {"Faction", kEnum}},
        {20, {"Min Consecutive Shots", kInt}},
        {26, {"Gorbo Aim Inaccuracy Horizontal", kFloat}},
        {29, {"Saucer Aim Inaccuracy Horizontal (degrees)", kFloat}},
        {44, {"Fear Rate (how scary am i)", kFloat}},
        {51, {"Immune to Probe Health Damage", kBool}},
    };
    for (const auto& [index, label] : baseChecks)
        EXPECT_EQ(label, base[index]) << index;

    const auto human = QorvTest::ListedLabels(CParamBlockAIHuman::sPropertyList);
    ASSERT_EQ(73u, human.size());
    const std::pair<int, QorvTest::Label> humanChecks[] = {
        {0, {"Weapon Params", kInstance}},
        {2, {"Weapon Attachment Rotation (deg)", kVector}},
        {9, {"Melee Lunge Distance", kFloat}},
        {12, {"Weapon Aim Offset- Default", kVector}},
        {21, {"Dodge Distance", kFloat}},
        {27, {"Death Til Fade:Mind Bullets", kFloat}},
        {38, {"Brain Health Regeneration Rate (sec)", kFloat}},
        {43, {"Heat Add: Surprised by Other", kFloat}},
        {48, {"Head Bone Node Id", kInt}},
        {60, {"Gorbo Safety Distance", kFloat}},
        {65, {"Saucer Cower Chance", kFloat}},
        {68, {"Immune to Zap Effects (Stun)", kBool}},
        {72, {"Disallow All Chicks Cheat", kBool}},
    };
    for (const auto& [index, label] : humanChecks)
        EXPECT_EQ(label, human[index]) << index;

    // 21 records of three, seven of them with their delays.
    const auto sounds = QorvTest::ListedLabels(CParamBlockHumanSounds::sPropertyList);
    // 21 records of sound, stream and chance make 63 labels, and seven pairs of delays add 14,
    // which gives 77.
    ASSERT_EQ(77u, sounds.size());
    // Zapped has no delays and fills 0 to 2, so Run Scream starts at 3 and its delays fall on 6
    // and 7. The list ends with Melee's chance at 76: melee has no delay labels of its own.
    const std::pair<int, QorvTest::Label> soundChecks[] = {
        {0, {"Zapped Sound Arch", kInstance}},
        {1, {"Zapped Sound Random Stream", kInstance}},
        {2, {"Zapped Voice Chance", kFloat}},
        {6, {"Run Scream Min Delay", kFloat}},
        {7, {"Run Scream Max Delay", kFloat}},
        {42, {"Brain Battle Zeth Lost", kInstance}},
        {43, {"Brain Battle Zeth Lost Stream", kInstance}},
        {44, {"Brain Battle Zeth Lost Chance", kFloat}},
        {62, {"Attacking Max Delay", kFloat}},
        {76, {"Melee Chance", kFloat}},
    };
    for (const auto& [index, label] : soundChecks)
        EXPECT_EQ(label, sounds[index]) << index;

    const auto random = QorvTest::ListedLabels(CParamBlockBehavior_Random::sPropertyList);
    const std::vector<QorvTest::Label> randomLabels = {
        {"Choice 1 Chance", kFloat}, {"Choice 1", kInstance}, {"Choice 2", kInstance}};
    // These two lists are short enough to compare whole, so order, count and types must all match.
    EXPECT_EQ(randomLabels, random);
    const auto hypnosis = QorvTest::ListedLabels(CHypnosisBehaviors::sPropertyList);
    const std::vector<QorvTest::Label> hypnosisLabels = {
        {"Level 0", kInstance}, {"Level 1", kInstance}, {"Level 2", kInstance}, {"Level 3", kInstance}};
    EXPECT_EQ(hypnosisLabels, hypnosis);
}

// The blocks here are constructed but never read, so no post-load step has run and the fields hold
// what the constructors put there.
TEST_F(AIParamBlocksTest, ConstructorDefaults)
{
    CParamBlockAI_Base base;
    EXPECT_EQ(25.0f, base.mfLoseInterestTime);
    EXPECT_EQ(15.0f, base.mfShotDodgeAngle);
    // Still in degrees: the cosine replaces it only in the post-load step. The dodge angle of 15
    // above is likewise unconverted.
    EXPECT_EQ(30.0f, base.mfVisibilityAngle);
    EXPECT_EQ(5.0f, base.mfAwarenessRange);
    EXPECT_EQ(15.0f, base.mfPeripheralRange);
    EXPECT_EQ(10.0f, base.mfMaxSpeed);
    EXPECT_EQ(0.0f, base.mfVisionHeight);
    EXPECT_EQ(1.5f, base.mfMinAimingDelay);
    EXPECT_EQ(0.2f, base.mfFiringFrameDelay);
    EXPECT_EQ(1, base.miMinConsecutiveShots);
    for (float lead : base.mafLeadFactor)
        EXPECT_EQ(1.0f, lead);
    EXPECT_TRUE(base.mbImmuneToZombieHealthDamage);
    EXPECT_TRUE(base.mbImmuneToProbeHealthDamage);

    CParamBlockAIHuman human;
    // The human constructor runs after the base's and overrides some inherited fields: the speed
    // drops from 10 to 6 and the vision height rises from 0 to 1.8.
    EXPECT_EQ(6.0f, human.mfMaxSpeed);
    EXPECT_EQ(1.8f, human.mfVisionHeight);
    for (float stride : {human.mfRunStride, human.mfWalkStride, human.mfRunFearStride, human.mfDeepprobeRunStride,
                         human.mfBackupStride, human.mfInvestigateStride, human.mfInvestigateStride2,
                         human.mfInvestigateStride3, human.mfSwimStride, human.mfCrawlStride})
        EXPECT_EQ(1.0f, stride);
    EXPECT_EQ(25.0f, human.mfLoseInterestTime) << "the base's defaults first";
    // About 234 degrees in radians. Unlike the two cone angles, this default is already in the
    // unit the field has after loading.
    EXPECT_EQ(4.08407f, human.mfMeleeTurnRate);
    EXPECT_EQ(203, human.miHeadBoneNodeId);
    EXPECT_TRUE(human.mbHasSkeleton);
    // The two speeds have starting values here, but reading a block works them out again from
    // distance and time.
    EXPECT_EQ(8.0f, human.mfDodgeSpeed);
    EXPECT_EQ(0.5f, human.mfMeleeLungeSpeed);
    // All three rows start alike. The post-load test shows which is which: row 1 is the saucer's
    // and row 2 the mech's.
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_EQ(17.0f, human.mafSafetyDistance[row]);
        EXPECT_EQ(100.0f, human.mafLeashDistance[row]);
        EXPECT_EQ(0.5f, human.mafCowerChance[row]);
    }

    CParamBlockHumanSounds sounds;
    // These defaults show through when a record gives a voice a sound but no chance, as the melee
    // test below relies on for its 50.
    for (const SVoiceSoundData& voice : sounds.maVoices)
    {
        EXPECT_EQ(nullptr, voice.mpSoundArch);
        EXPECT_EQ(50.0f, voice.mfChance);
        EXPECT_EQ(0.0f, voice.mfMinDelay);
        EXPECT_EQ(10.0f, voice.mfMaxDelay);
    }
}

// Edge values of the post-load steps, and the conversions in their order.
TEST_F(AIParamBlocksTest, PostLoadConvertsRangesAnglesAndTimes)
{
    // The inputs are picked so that each step leaves a visible mark: angles with simple cosines,
    // zeros that must be raised, a lunge time above the melee time, and different numbers for the
    // saucer and Gorbo rows.
    CParamBlockAIHuman* block = ReadHuman(0x940000001ull,
                                          PropertyListBuilder()
                                              .Float("Visibility Angle (degrees)", 90)
                                              .Float("Shot Dodge Angle (degrees)", 60)
                                              .Float("Awareness Range", 4)
                                              .Float("Peripheral Range", 0)
                                              .Float("Identify Range", 15)
                                              .Int("Min Consecutive Shots", 0)
                                              .Int("Max Consecutive Shots", 0)
                                              .Float("Aim Inaccuracy Horizontal (degrees)", 10)
                                              .Float("Gorbo Aim Inaccuracy Vertical", 20)
                                              .Float("Saucer Aim Inaccuracy Horizontal (degrees)", 30)
                                              .Float("Saucer Lead Factor", 0.5f),
                                          PropertyListBuilder()
                                              .Float("Melee Time", 1)
                                              .Float("Melee Lunge Time", 2)
                                              .Float("Melee Lunge Distance", 3)
                                              .Float("Melee Turn Rate", 180)
                                              .Float("Dodge Time", 0.5f)
                                              .Float("Dodge Distance", 4)
                                              .Float("Dodge Translate Ratio", 2)
                                              .Float("Death Til Fade:Mind Bullets", 4)
                                              .Float("Mind Bullet Death Run Time", 3)
                                              .Float("Gorbo Safety Distance", 9)
                                              .Float("Saucer Safety Distance", 11));
    ASSERT_NE(nullptr, block);
    // A range of 0 is raised to 0.001 before it is squared, so the square is 0.000001 and never
    // zero.
    EXPECT_FLOAT_EQ(0.001f, block->mfPeripheralRange);
    EXPECT_NEAR(0.000001f, block->mfPeripheralRangeSquared, 1e-12f);
    EXPECT_EQ(16.0f, block->mfAwarenessRangeSquared);
    // The awareness and peripheral ranges have a separate field for the square, but this one is
    // overwritten: 15 becomes 225. Code that uses it must compare it with a squared distance.
    EXPECT_EQ(225.0f, block->mfIdentifyRange) << "replaced by its square";
    EXPECT_NEAR(0.0f, block->mfVisibilityAngle, 1e-6f) << "90 degrees: cosine 0";
    EXPECT_NEAR(0.5f, block->mfShotDodgeAngle, 1e-6f);
    // The minimum is raised from 0 to 1 first and the maximum is then held against it. In the
    // other order the maximum would be compared with 0 and stay 0.
    EXPECT_EQ(1, block->miMinConsecutiveShots);
    EXPECT_EQ(1, block->miMaxConsecutiveShots) << "raised to the minimum once that is 1";
    // The label without a prefix fills row 0. All rows are converted to radians, including the
    // Gorbo value, whose label doesn't mention degrees.
    EXPECT_FLOAT_EQ(10.0f * kDegree, block->mafAimInaccuracyHorizontal[0]);
    EXPECT_FLOAT_EQ(30.0f * kDegree, block->mafAimInaccuracyHorizontal[1]) << "saucer row";
    EXPECT_FLOAT_EQ(20.0f * kDegree, block->mafAimInaccuracyVertical[2]) << "mech row";
    EXPECT_EQ(0.5f, block->mafLeadFactor[1]);
    // Only the saucer's factor was in the record, so the mech row keeps the constructor's 1.
    EXPECT_EQ(1.0f, block->mafLeadFactor[2]);

    EXPECT_EQ(1.0f, block->mfMeleeLungeTime) << "lowered to the melee time";
    EXPECT_EQ(3.0f, block->mfMeleeLungeDistance);
    // Distance over the lowered time: 3 / 1 = 3. Dividing before the time was lowered from 2 would
    // give 1.5.
    EXPECT_EQ(3.0f, block->mfMeleeLungeSpeed);
    EXPECT_FLOAT_EQ(3.14159265f, block->mfMeleeTurnRate);
    EXPECT_EQ(4.0f, block->mfDodgeDistance);
    // 4 / (0.5 x 2) = 4. Leaving out the ratio would give 8.
    EXPECT_EQ(4.0f, block->mfDodgeSpeed) << "distance / (time x ratio)";
    // The run time is added to the fade time, 4 + 3 = 7, and the field below ends with the same
    // sum.
    EXPECT_EQ(7.0f, block->mfDeathTilFadeMindBullets);
    EXPECT_EQ(7.0f, block->mfMindBulletDeathFade);
    // The record has no distance for row 0, so the default of 17 stays.
    EXPECT_EQ(17.0f, block->mafSafetyDistance[0]);
    EXPECT_EQ(11.0f, block->mafSafetyDistance[1]) << "saucer row";
    // Labels and rows are in different orders: Gorbo's label comes first but fills the last row.
    // Filling rows in label order would swap the 9 and the 11.
    EXPECT_EQ(9.0f, block->mafSafetyDistance[2]) << "mech row, listed before the saucer's";

    // A maximum below the minimum is raised; zero times give zero speeds.
    CParamBlockAIHuman* other =
        ReadHuman(0x940000002ull, PropertyListBuilder().Int("Min Consecutive Shots", 3).Int("Max Consecutive Shots", 2),
                  PropertyListBuilder().Float("Dodge Time", 0).Float("Melee Lunge Time", 0));
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(3, other->miMaxConsecutiveShots);
    // This block omits both distances, so it takes the 4 and the 3 staged by the block above. The
    // zero speeds therefore come from the check on the time, not from a zero distance; 4 / 0 would
    // be infinite.
    EXPECT_EQ(0.0f, other->mfDodgeSpeed);
    EXPECT_EQ(0.0f, other->mfMeleeLungeSpeed);
}

// "Count as Enemy", "Melee Lunge Distance" and "Dodge Distance" are read into
// class-wide values: a block that omits one takes the one read before it.
TEST_F(AIParamBlocksTest, OmittedStagedValuesComeFromTheBlockReadBefore)
{
    // Nothing is staged yet after the reset in SetUp, so a block that omits all three values gets
    // zeros.
    CParamBlockAIHuman* fresh = ReadHuman(0x940000010ull, PropertyListBuilder(), PropertyListBuilder());
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(0u, fresh->muCountAsEnemy);
    EXPECT_EQ(0.0f, fresh->mfDodgeDistance);
    EXPECT_EQ(0.0f, fresh->mfMeleeLungeDistance);

    // Leaves true, 6 and 1.5 in the staging values for the next block to pick up.
    CParamBlockAIHuman* first =
        ReadHuman(0x940000011ull, PropertyListBuilder().Bool("Count as Enemy", 1),
                  PropertyListBuilder().Float("Dodge Distance", 6).Float("Melee Lunge Distance", 1.5f));
    // Omits all three staged values but gives a dodge time, so that the speed has to be worked out
    // from a distance the block never listed.
    CParamBlockAIHuman* second = ReadHuman(0x940000012ull, PropertyListBuilder().Float("Max Fear", 50),
                                           PropertyListBuilder().Float("Dodge Time", 0.6f));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(1u, second->muCountAsEnemy);
    EXPECT_EQ(6.0f, second->mfDodgeDistance);
    // The inherited 6 over the block's own 0.6 gives 10, with the translate ratio left at its
    // default of 1.
    EXPECT_FLOAT_EQ(10.0f, second->mfDodgeSpeed);
    EXPECT_EQ(1.5f, second->mfMeleeLungeDistance);
    // The inherited 1.5 over a default lunge time of 0.5 gives 3. The speed is derived after the
    // staged distance has been taken.
    EXPECT_EQ(3.0f, second->mfMeleeLungeSpeed);

    // A plain AI block shares "Count as Enemy" with the human blocks.
    SObjectRecord plain{0x940000013ull, "CParamBlockAI_Base", "PlainAI", {}};
    plain.List("CParamBlockAI_Base", PropertyListBuilder().Bool("Count as Enemy", 0));
    // Only the side effect matters: reading this block stages a 0 over the 1 left by the first
    // human block.
    ASSERT_NE(nullptr, QorvTest::ReadObjectRecordAs<CParamBlockAI_Base>(plain));
    CParamBlockAIHuman* third = ReadHuman(0x940000014ull, PropertyListBuilder(), PropertyListBuilder());
    ASSERT_NE(nullptr, third);
    // With a staging value for each class, this block would still have taken the 1.
    EXPECT_EQ(0u, third->muCountAsEnemy);
}

// A property of the wrong type is skipped: the block keeps its default.
TEST_F(AIParamBlocksTest, AWrongTypedPropertyKeepsTheDefault)
{
    // Two base properties and one human property have the wrong type. "Max Fear" is correct and
    // comes after the bad ones, which shows that the reader carries on past a property it skips.
    CParamBlockAIHuman* block =
        ReadHuman(0x940000020ull,
                  PropertyListBuilder().Int("Peripheral Range", 30).Bool("Awareness Range", 1).Float("Max Fear", 80),
                  PropertyListBuilder().Int("Melee Time", 3));
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(15.0f, block->mfPeripheralRange);
    // The post-load step still runs on the defaults that were kept: 15 squared is 225, and the
    // awareness range of 5 gives 25.
    EXPECT_EQ(225.0f, block->mfPeripheralRangeSquared);
    EXPECT_EQ(25.0f, block->mfAwarenessRangeSquared);
    EXPECT_EQ(1.0f, block->mfMeleeTime);
    EXPECT_EQ(80.0f, block->mfMaxFear);
}

// Every faction means something (0 neutral, 3 the alien's, any two others
// hostile to each other): a block of a faction past 3, or below 0, keeps it,
// and the reader says nothing of it.
TEST_F(AIParamBlocksTest, AnyFactionIsTakenAsRead)
{
    // The capture has to be in place before the first read, since the reads are what might warn.
    QorvTest::LogCapture log;
    uint64_t id = 0x940000030ull;
    // Two values past 3, one below 0, and 3 itself as the last of the named ones. A clamp or a
    // mask would change at least one of them.
    for (int faction : {7, 12, -2, 3})
    {
        CParamBlockAIHuman* block =
            ReadHuman(id++, PropertyListBuilder().Enum("Faction", faction), PropertyListBuilder());
        ASSERT_NE(nullptr, block) << faction;
        EXPECT_EQ(faction, block->miFaction);
    }
    // Looks only for warnings that mention the property, so an unrelated warning doesn't fail the
    // test.
    for (const std::string& line : log.Texts(Qorv::Log::kWarning))
        EXPECT_EQ(std::string::npos, line.find("Faction")) << line;
}

// At link a block without a melee sound takes the whole attacking record.
TEST_F(AIParamBlocksTest, MeleeSpeaksTheAttackingLinesWithoutASoundOfItsOwn)
{
    // Sound archetypes as the references take them; without a bank they stay unread.
    CSoundSingleArchetype yell;
    CSoundSingleArchetype grunt;
    // The records refer to their sounds by id, so both must be registered before the link below.
    // They are locals of the test and outlive that link.
    Qorv::UidRegistry::Register(0x940000030ull, &yell);
    Qorv::UidRegistry::Register(0x940000031ull, &grunt);
    // Both records start from a copy of this list, so they differ only in what they say about
    // melee.
    const PropertyListBuilder attacking = PropertyListBuilder()
                                              .Instance("Attacking Sound Arch", 0x940000030ull)
                                              .Float("Attacking Chance", 75)
                                              .Float("Attacking Min Delay", 2)
                                              .Float("Attacking Max Delay", 4);
    SObjectRecord without{0x940000032ull, "CParamBlockHumanSounds", "Quiet", {}};
    // Gives a melee chance but no melee sound, to show that the fallback overwrites the chance as
    // well.
    without.List("CParamBlockHumanSounds", PropertyListBuilder(attacking).Float("Melee Chance", 10));
    SObjectRecord with{0x940000033ull, "CParamBlockHumanSounds", "Loud", {}};
    with.List("CParamBlockHumanSounds", PropertyListBuilder(attacking).Instance("Melee Sound Arch", 0x940000031ull));
    ASSERT_TRUE(QorvTest::ReadObjectRecord(without));
    ASSERT_TRUE(QorvTest::ReadObjectRecord(with));
    // The fallback happens here and not while reading, so the voices are examined only after this
    // call.
    QorvTest::LinkAndInitPlacedObjects();

    auto* quiet = static_cast<CParamBlockHumanSounds*>(Qorv::UidRegistry::Lookup(0x940000032ull));
    auto* loud = static_cast<CParamBlockHumanSounds*>(Qorv::UidRegistry::Lookup(0x940000033ull));
    ASSERT_NE(nullptr, quiet);
    ASSERT_NE(nullptr, loud);
    const SVoiceSoundData& melee = quiet->GetVoice(CParamBlockHumanSounds::kMelee);
    EXPECT_EQ(Qorv::UidRegistry::Lookup(0x940000030ull), melee.mpSoundArch);
    EXPECT_EQ(75.0f, melee.mfChance) << "its own chance goes with the rest";
    // Melee has no delay labels, so 2 and 4 can only have come from the attacking record.
    EXPECT_EQ(2.0f, melee.mfMinDelay);
    EXPECT_EQ(4.0f, melee.mfMaxDelay);
    EXPECT_EQ(Qorv::UidRegistry::Lookup(0x940000031ull), loud->GetVoice(CParamBlockHumanSounds::kMelee).mpSoundArch);
    // A melee sound of its own keeps the whole record its own: the chance is the constructor's 50,
    // not the attacking 75.
    EXPECT_EQ(50.0f, loud->GetVoice(CParamBlockHumanSounds::kMelee).mfChance);
    EXPECT_EQ(nullptr, loud->GetAs(&CParamBlockAI_Base::s_ClassInfo));
    // The expected pointer is cast to the base first, because the address of a base part can
    // differ from that of the whole object.
    EXPECT_EQ(static_cast<CParamBlockAISounds*>(loud), loud->GetAs(&CParamBlockAISounds::s_ClassInfo));
}

// The default generator's draw picks the first choice below its chance; a
// null choice makes no behaviour.
TEST_F(AIParamBlocksTest, TheRandomBlockDrawsBetweenItsChoices)
{
    CParamBlockBehavior_Wander wander;
    CParamBlockBehavior_Random random;
    // The second choice is left null, so a draw of 0.3 or more must give no behaviour.
    random.mfChoice1Chance = 0.3f;
    random.mpChoice1 = &wander;
    // The default generator is shared by the whole process, so its state is put back after the
    // loop.
    const uint32_t saved = Qorv::gDefaultRandom.GetState();
    bool sawFirst = false;
    bool sawSecond = false;
    // Runs until a draw has fallen on each side of the chance, with 63 seeds at most. The two
    // flags are checked afterwards, so a run that reached only one side fails.
    for (uint32_t i = 1; i < 64 && !(sawFirst && sawSecond); ++i)
    {
        // The product wraps at 32 bits, so 2 gives 0x3C6EF372. The multiplier is odd, so no two of
        // these seeds are equal, and starting from 1 avoids a seed of 0.
        const uint32_t seed = i * 0x9E3779B9u;
        // A private generator with the same seed foretells the draw, so the test knows which
        // choice to expect before the block draws.
        Qorv::Random probe(seed);
        const bool first = probe.frand(1.0f) < 0.3f;
        Qorv::gDefaultRandom.SetSeed(seed);
        B_Base* made = random.MakeBehavior();
        if (first)
        {
            ASSERT_NE(nullptr, made) << seed;
            // The cast is valid because the only block set as a choice is a wander block.
            auto* behavior = static_cast<B_Wander*>(made);
            EXPECT_EQ(&wander, behavior->GetBlock());
            EXPECT_EQ(1, behavior->GetReferenceCount()) << "the creator's reference";
            // The caller owns the reference that MakeBehavior returns and has to give it up.
            behavior->Release();
        }
        else
            EXPECT_EQ(nullptr, made) << seed;
        // Equal states mean the block drew exactly as often as the probe, once, even when the
        // choice was null.
        EXPECT_EQ(probe.GetState(), Qorv::gDefaultRandom.GetState()) << "one draw";
        (first ? sawFirst : sawSecond) = true;
    }
    Qorv::gDefaultRandom.SetSeed(saved);
    EXPECT_TRUE(sawFirst);
    EXPECT_TRUE(sawSecond);

    CParamBlockBehavior_Base base;
    EXPECT_EQ(nullptr, base.MakeBehavior()) << "used directly, the base makes nothing";
    EXPECT_EQ(static_cast<CParamBlockBehavior*>(&base), base.GetAs(&CParamBlockBehavior::s_ClassInfo));
    EXPECT_EQ(&base, base.GetAs(&CParamBlockBehavior_Base::s_ClassInfo));
    // The random block is not a CParamBlockBehavior_Base, so asking for it as one gives null.
    EXPECT_EQ(nullptr, random.GetAs(&CParamBlockBehavior_Base::s_ClassInfo));
}

// The table created last answers; destroying an older one leaves it answering.
TEST_F(AIParamBlocksTest, TheHypnosisTableCreatedLastAnswersUntilItGoes)
{
    // The game may have a table of its own. It is set aside so that the empty case can be tested,
    // and put back at the end.
    CHypnosisBehaviors* const saved = CHypnosisBehaviors::spInstance;
    CHypnosisBehaviors::spInstance = nullptr;
    EXPECT_EQ(nullptr, CHypnosisBehaviors::GetHypnosisBehaviorParams(0, 1)) << "no table";
    CParamBlockBehavior_Wander one;
    CParamBlockBehavior_Wander two;
    auto* older = new CHypnosisBehaviors();
    auto* newer = new CHypnosisBehaviors();
    // Each table gets a different block at the same level, so the pointer returned tells which
    // table answered.
    older->mapLevels[1] = &one;
    newer->mapLevels[1] = &two;
    EXPECT_EQ(&two, CHypnosisBehaviors::GetHypnosisBehaviorParams(7, 1)) << "the kind is not consulted";
    EXPECT_EQ(nullptr, CHypnosisBehaviors::GetHypnosisBehaviorParams(0, 2)) << "an unset level";
    // The table has levels 0 to 3, so 4 is the first index outside it and must give null.
    EXPECT_EQ(nullptr, CHypnosisBehaviors::GetHypnosisBehaviorParams(0, 4)) << "past the table";
    // The destructor may clear the instance pointer only when it points at the table being
    // destroyed. Clearing it regardless would silence the newer table here.
    delete older;
    EXPECT_EQ(newer, CHypnosisBehaviors::spInstance);
    EXPECT_EQ(&two, CHypnosisBehaviors::GetHypnosisBehaviorParams(0, 1));
    delete newer;
    EXPECT_EQ(nullptr, CHypnosisBehaviors::spInstance);
    CHypnosisBehaviors::spInstance = saved;
}

// Each AI block says at link what its actors will see with.
TEST_F(AIParamBlocksTest, TheLinkLogsTheConeAndThePeripheralSquare)
{
    // The lines are compared as text, so the number format counts. A peripheral range of 0 is
    // raised to 0.001 and logs 0.000001, while 15 and 20 log 225 and 400 without decimals.
    const struct
    {
        const char* name;
        float angle;
        float peripheral;
        const char* line;
    } cases[] = {
        {"DummyAI", 30, 0, "AI: DummyAI linked, cone cosine 0.866025, peripheral squared 0.000001"},
        {"CivilianAI", 60, 15, "AI: CivilianAI linked, cone cosine 0.500000, peripheral squared 225"},
        {"SoldierAI", 45, 20, "AI: SoldierAI linked, cone cosine 0.707107, peripheral squared 400"},
    };
    uint64_t id = 0x940000040ull;
    for (const auto& c : cases)
    {
        SObjectRecord record{id++, "CParamBlockAIHuman", c.name, {}};
        record.List(
            "CParamBlockAI_Base",
            PropertyListBuilder().Float("Visibility Angle (degrees)", c.angle).Float("Peripheral Range", c.peripheral));
        ASSERT_TRUE(QorvTest::ReadObjectRecord(record)) << c.name;
    }
    // The lines are logged at debug level, so that level is enabled and the capture started before
    // the link that writes them.
    QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    QorvTest::LinkAndInitPlacedObjects();
    const auto lines = log.Texts(Qorv::Log::kDebug);
    // Each line must match in full, but the order is free and other debug lines may stand between
    // them.
    for (const auto& c : cases)
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), c.line)) << c.line;
}
