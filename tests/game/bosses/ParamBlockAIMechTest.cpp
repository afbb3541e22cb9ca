// The boss mech's tuning block read from a stream record: its 140 rows after
// its bases', the defaults and records, the conversions after loading in
// their order, the checks that fail the load (the jump speed among them) and
// the link's line.
#include <string>
#include <vector>

#include "game/bosses/CParamBlockAIMech.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
using QorvTest::Label;
namespace PropertyType = QorvTest::PropertyType;

// Pi / 180 at float precision; the expected angles below are multiplied by it, so 90 becomes about
// 1.5708 and -10 about -0.1745.
constexpr float kMechDegrees = 0.01745329f;

// The using declarations make the load and link steps callable from a test, so a block can be
// filled by hand and converted without a stream record.
class MechBlockLoadable : public CParamBlockAIMech
{
public:
    using CParamBlockAIMech::_onLink;
    using CParamBlockAIMech::_onPostStuff;

    // Values that pass every check.
    MechBlockLoadable()
    {
        // These six fields are checked for being above zero. Any of them at zero or below makes
        // _onPostStuff return before it counts the stones and spheres.
        mfPrestompAnimScale = 1.0f;
        mfStompAnimScale = 1.0f;
        mfHealingTotalTime = 3.0f;
        mfEMPSlamChargeTime = 1.0f;
        mfEyeBeamFireTime = 0.5f;
        mfJumpSpeed = 10.0f;
    }
};

class ParamBlockAIMechTest : public QorvTest::ObjectRecordTest
{};

TEST_F(ParamBlockAIMechTest, TheRowsFollowTheBasesInRegistrationOrder)
{
    // Rows are compared by position. A row added in one place and removed in another keeps the
    // count at 140 but shifts the rows between the two places, which the samples below are spread
    // out to catch.
    const std::vector<Label> labels = QorvTest::ListedLabels(CParamBlockAIMech::sPropertyList);
    ASSERT_EQ(140u, labels.size());
    EXPECT_EQ(Label("Sprint Speed", PropertyType::kFloat), labels[0]);
    EXPECT_EQ(Label("Mech- Damage Color", PropertyType::kColor), labels[12]);
    EXPECT_EQ(Label("Shield- Damage Release Time", PropertyType::kFloat), labels[19]);
    EXPECT_EQ(Label("Ram Gorbo Camera Shake", PropertyType::kInstance), labels[35]);
    EXPECT_EQ(Label("Rock Summon Num Stomps", PropertyType::kInt), labels[62]);
    EXPECT_EQ(Label("Ram Prepare Voice Chance", PropertyType::kFloat), labels[66]);
    EXPECT_EQ(Label("Cup Of Death Bone Tag", PropertyType::kInt), labels[97]);
    // The twenty stone tags take rows 98 to 117 and the six streak tags end at 123, the same sizes
    // as the two arrays that the capacity test fills.
    EXPECT_EQ(Label("Stone 1 tag", PropertyType::kInt), labels[98]);
    EXPECT_EQ(Label("Stone 20 tag", PropertyType::kInt), labels[117]);
    EXPECT_EQ(Label("Stone 6 Streak tag", PropertyType::kInt), labels[123]);
    EXPECT_EQ(Label("Jump Height", PropertyType::kFloat), labels[124]);
    // Rows 130 to 139 leave two rows, a radius and an offset, for each of the five spheres.
    EXPECT_EQ(Label("Isect Sphere Radius - 1", PropertyType::kFloat), labels[130]);
    EXPECT_EQ(Label("Isect Sphere Offset - 5", PropertyType::kVector), labels[139]);
}

// A record with its bases' lists fills their rows too; the rows of the
// records land in them, and the load converts what it must.
TEST_F(ParamBlockAIMechTest, AStreamRecordFillsTheRecordsAndTheLoadDerivesTheirFields)
{
    SObjectRecord record{0x970000001ull, "CParamBlockAIMech", "BossMechParams", {}};
    // Each list is named after the class whose rows it fills, so the humanoid boss's row goes in a
    // list of its own and not among the mech's.
    record.List("CParamBlockHumanoidBoss", PropertyListBuilder().Float("Melee Zone Offset", 3.0f));
    // All six checked values are given above zero, or the read would return null. The stone tags
    // have a -1 in fifth place with 206 after it, and the radii run 2, 0, 2, so that a count which
    // skipped over the end mark instead of stopping would come out too high.
    record.List("CParamBlockAIMech", PropertyListBuilder()
                                         .Float("MinMin Dist To Zeth", 5.0f)
                                         .Float("MinMin Dist To Gorbo", 8.0f)
                                         .Color("Shield- Damage Color", 255, 40, 40, 255)
                                         .Float("Shield- Damage Sustain Time", 0.4f)
                                         .Float("Prestomp Anim Scale", 1.0f)
                                         .Float("Stomp Anim Scale", 1.0f)
                                         .Float("Ram Turn Rate", 90.0f)
                                         .Float("EMP Slam- Charge Time", 1.0f)
                                         .Float("EMP Slam- Blast Radius", 6.0f)
                                         .Float("Rock Type1 Max Pitch", 45.0f)
                                         .Float("Eye Beam Fire Time", 0.5f)
                                         .Float("Eye Beam Projectile Min Pitch", -10.0f)
                                         .Float("Healing- Life Gain Total", 60.0f)
                                         .Float("Healing- Total Time", 3.0f)
                                         .Float("Ram Prepare Voice Chance", 25.0f)
                                         .Float("Max Shield Health", 100.0f)
                                         .Int("Cup Of Death Bone Tag", 200)
                                         .Int("Stone 1 tag", 201)
                                         .Int("Stone 2 tag", 202)
                                         .Int("Stone 3 tag", 203)
                                         .Int("Stone 4 tag", 204)
                                         .Int("Stone 5 tag", -1)
                                         .Int("Stone 6 tag", 206)
                                         .Int("Stone 1 Streak tag", 201)
                                         .Int("Stone 2 Streak tag", -1)
                                         .Float("Jump Speed", 10.0f)
                                         .Float("Isect Sphere Radius - 1", 2.0f)
                                         .Vector("Isect Sphere Offset - 1", 0.0f, 2.0f, 0.0f)
                                         .Float("Isect Sphere Radius - 2", 0.0f)
                                         .Float("Isect Sphere Radius - 3", 2.0f));
    // The read gives null when the load fails, so the block is tested before its fields are.
    auto* block = QorvTest::ReadObjectRecordAs<CParamBlockAIMech>(record);
    ASSERT_NE(nullptr, block);
    EXPECT_FLOAT_EQ(3.0f, block->mfMeleeZoneOffset) << "the humanoid boss's row";
    // The load squares the distances: 5 becomes 25 and 8 becomes 64. The row labelled for Zeth
    // lands in the entry of the big Gorbo, while the row labelled for Gorbo fills both the Zeth
    // entry and the other one.
    EXPECT_FLOAT_EQ(25.0f, block->mafMinDistSquared[CParamBlockAIMech::kMechTargetBigGorbo]) << "labelled for Zeth";
    EXPECT_FLOAT_EQ(64.0f, block->mafMinDistSquared[CParamBlockAIMech::kMechTargetZeth]);
    EXPECT_FLOAT_EQ(64.0f, block->mafMinDistSquared[CParamBlockAIMech::kMechTargetOther]);
    // The blast radius is kept squared, 6 * 6, so it must be compared with a squared distance.
    EXPECT_FLOAT_EQ(36.0f, block->mfEMPSlamBlastRadius);
    EXPECT_FLOAT_EQ(90.0f * kMechDegrees, block->mfRamTurnRate);
    // The pitch limits inside the nested projectile records are turned to radians too, and a
    // negative limit keeps its sign.
    EXPECT_FLOAT_EQ(45.0f * kMechDegrees, block->mRockProjectile.mfMaxPitch);
    EXPECT_FLOAT_EQ(-10.0f * kMechDegrees, block->mEyeBeamProjectile.mfMinPitch);
    // Life per second: a total of 60 over 3 seconds. The total time is the divisor, which is why
    // it has to pass its check first.
    EXPECT_FLOAT_EQ(20.0f, block->mfHealRate);

    const SShieldParams& shield = block->mShieldParams;
    EXPECT_EQ(4u, shield.muStoneCount) << "the list ends at the first -1";
    EXPECT_EQ(1u, shield.muStreakCount);
    // The maximum is divided by the stones plus one: 100 / (4 + 1) = 20.
    EXPECT_FLOAT_EQ(20.0f, shield.mfHealthPerStone);
    EXPECT_EQ(200, shield.miCupBoneTag);
    // Colour bytes from 0 to 255 become fractions from 0 to 1, so 40 is read as about 0.157.
    EXPECT_FLOAT_EQ(40.0f / 255.0f, shield.mDamageColor.mFlashColor.g);
    EXPECT_FLOAT_EQ(1.0f, shield.mDamageColor.mFlashColor.a);
    EXPECT_FLOAT_EQ(0.4f, shield.mDamageColor.mfSustainTime);
    EXPECT_FLOAT_EQ(0.1f, shield.mDamageColor.mfAttackTime) << "a time the record omits keeps the flash default";
    EXPECT_FLOAT_EQ(0.3f, shield.mDamageColor.mBaseColor.r) << "the base colour keeps its default";
    EXPECT_FLOAT_EQ(1.0f, block->mMechDamageColorParams.mFlashColor.g) << "white by default";

    EXPECT_EQ(1u, block->muSphereCount) << "counting stops at the first radius not above 0";
    EXPECT_FLOAT_EQ(2.0f, block->maSpheres[0].mOffset.y);

    // The record names just the chance, which stays 25 and is not made a fraction; the stream and
    // the delays show the voice's defaults.
    EXPECT_FLOAT_EQ(25.0f, block->mRamPrepareVoice.mfChance);
    EXPECT_EQ(nullptr, block->mRamPrepareVoice.mpRandomStream);
    EXPECT_FLOAT_EQ(0.0f, block->mRamPrepareVoice.mfMinDelay);
    EXPECT_FLOAT_EQ(10.0f, block->mRamPrepareVoice.mfMaxDelay);
}

// Lists without a -1 end at their capacity; five spheres count five; the
// health per stone shares the maximum among the stones and one more share.
TEST_F(ParamBlockAIMechTest, FullListsEndAtTheirCapacity)
{
    MechBlockLoadable block;
    // With no -1 in either array the count has to stop at the array's size and not read on past
    // it.
    for (int32_t& tag : block.mShieldParams.maiStoneTags)
        tag = 7;
    for (int32_t& tag : block.mShieldParams.maiStreakTags)
        tag = 7;
    for (SMechSphereParams& sphere : block.maSpheres)
        sphere.mfRadius = 1.0f;
    // Chosen to divide evenly: 210 / (20 + 1) = 10.
    block.mShieldParams.mfMaxHealth = 210.0f;
    ASSERT_EQ(0u, block._onPostStuff());
    EXPECT_EQ(20u, block.mShieldParams.muStoneCount);
    EXPECT_EQ(6u, block.mShieldParams.muStreakCount);
    EXPECT_EQ(5u, block.muSphereCount);
    EXPECT_FLOAT_EQ(10.0f, block.mShieldParams.mfHealthPerStone);
}

// Each check fails the load in its turn; what follows the failing check is
// left undone (the heal rate after the heal time, the counts after all).
TEST_F(ParamBlockAIMechTest, AValueOfZeroOrBelowFailsTheLoadAndLeavesTheLaterStepsUndone)
{
    // A pointer to member lets one loop spoil a different field in each case. The flag tells
    // whether the failing check comes after the step that derives the heal rate.
    struct SCase
    {
        float MechBlockLoadable::*mpField;
        float mfValue;
        bool mbHealRateSet;
    };
    // The first three cases fail before the heal rate is derived and the other four after it. The
    // heal time is among the first three, so a zero time is never divided by.
    const SCase cases[] = {
        {&MechBlockLoadable::mfPrestompAnimScale, 0.0f, false}, {&MechBlockLoadable::mfStompAnimScale, -1.0f, false},
        {&MechBlockLoadable::mfHealingTotalTime, 0.0f, false},  {&MechBlockLoadable::mfEMPSlamChargeTime, 0.0f, true},
        {&MechBlockLoadable::mfEyeBeamFireTime, -0.5f, true},   {&MechBlockLoadable::mfJumpSpeed, 0.0f, true},
        {&MechBlockLoadable::mfJumpSpeed, -10.0f, true},
    };
    // The block and the log capture are made anew for each case, so neither a derived value nor an
    // error line carries over to the next.
    for (const SCase& c : cases)
    {
        QorvTest::LogCapture log;
        MechBlockLoadable block;
        // The constructor has given the six checked fields passing values, so this one assignment
        // leaves a single check to fail.
        block.*c.mpField = c.mfValue;
        block.mfMinMinDistToZeth = 5.0f;
        block.mfRamTurnRate = 90.0f;
        // Not zero, so a heal rate other than zero means that the step was reached: 60 / 3 = 20.
        block.mfHealingLifeGainTotal = 60.0f;
        // An empty stone list would still give a share of 100 / (0 + 1) = 100, so a share of 0
        // below shows that the step was not reached at all.
        block.mShieldParams.maiStoneTags[0] = -1;
        block.mShieldParams.mfMaxHealth = 100.0f;
        // This sphere would be counted if the load got that far, so a count of 0 also means an
        // early return.
        block.maSpheres[0].mfRadius = 2.0f;
        EXPECT_EQ(static_cast<uint32_t>(-1), block._onPostStuff()) << c.mfValue;
        EXPECT_FLOAT_EQ(25.0f, block.mfMinMinDistToZeth) << "squared before the checks";
        EXPECT_FLOAT_EQ(90.0f * kMechDegrees, block.mfRamTurnRate) << "turned before the checks";
        EXPECT_EQ(c.mbHealRateSet, block.mfHealRate != 0.0f) << c.mfValue;
        EXPECT_FLOAT_EQ(0.0f, block.mShieldParams.mfHealthPerStone) << c.mfValue;
        EXPECT_EQ(0u, block.muSphereCount) << c.mfValue;
        // One error line, because the load returns at the first failing check and doesn't try the
        // others.
        EXPECT_EQ(1u, log.Texts(Qorv::Log::kError).size());
    }

    // Read from a stream, such a block is discarded.
    QorvTest::LogCapture log;
    // The other five checked values pass, so the jump speed left at its default is what fails this
    // load.
    SObjectRecord record{0x970000002ull, "CParamBlockAIMech", "NoJump", {}};
    record.List("CParamBlockAIMech", PropertyListBuilder()
                                         .Float("Prestomp Anim Scale", 1.0f)
                                         .Float("Stomp Anim Scale", 1.0f)
                                         .Float("Healing- Total Time", 3.0f)
                                         .Float("EMP Slam- Charge Time", 1.0f)
                                         .Float("Eye Beam Fire Time", 0.5f));
    EXPECT_EQ(nullptr, QorvTest::ReadObjectRecordAs<CParamBlockAIMech>(record)) << "no jump speed";
}

TEST_F(ParamBlockAIMechTest, TheLinkTellsTheStonesTheirShareAndTheSpheres)
{
    MechBlockLoadable block;
    // The -1 ends the list after four stones, so each gets 100 / (4 + 1) = 20.
    const int32_t tags[] = {201, 202, 203, 204, -1};
    for (unsigned int i = 0; i < 5; ++i)
        block.mShieldParams.maiStoneTags[i] = tags[i];
    block.mShieldParams.mfMaxHealth = 100.0f;
    block.maSpheres[0].mfRadius = 2.0f;
    block.maSpheres[1].mfRadius = 2.0f;
    // The link line prints the counts and the share that this step derives, so it has to run
    // before the link.
    ASSERT_EQ(0u, block._onPostStuff());
    // The link line is logged at debug level, so that level is let through before the capture
    // starts.
    QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    ASSERT_EQ(0u, block._onLink());
    // A block made by hand may have no name, and a std::string must not be built from a null
    // pointer.
    const std::string name = block.GetName() ? block.GetName() : "";
    const std::vector<std::string> lines = log.Texts(Qorv::Log::kDebug);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("Bosses: " + name + " linked, 4 stones, 20 per stone, 2 spheres", lines.back()) << "after its bases'";
}

} // namespace
