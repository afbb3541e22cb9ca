// The saucer's tuning block read from a stream record: its rows and
// defaults, the conversions after loading, the guards on the flight model's
// divisors, and the link's order (required blocks, the sonic-boom mark, the
// cloak ranges squared last) with its load line. The saucer camera block's
// defaults.
#include <string>
#include <vector>

#include "framework/physics/CPhysicsParams.h"
#include "game/vehicles/CParamBlockCameraUfo.h"
#include "game/vehicles/CParamBlockUfo.h"
#include "game/vehicles/ufo/CParamBlockWeaponSplitter.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

// Radians per degree, used to work out the expected angles: 20 degrees become about 0.349.
constexpr float kBlockDegrees = 0.01745329f;

// Opens the load and link steps to direct calls, so each can be tested alone on a block built in
// code.
class UfoBlockLinkable : public CParamBlockUfo
{
public:
    using CParamBlockUfo::_onLink;
    using CParamBlockUfo::_onPostStuff;
};

class UfoParamBlockTest : public QorvTest::ObjectRecordTest
{
};

TEST_F(UfoParamBlockTest, AStreamRecordFillsTheRowsAndTheLoadConvertsThemOnce)
{
    // The count and the fixed positions pin the order of the rows as well as their number. Adding,
    // removing or moving a row means updating the figures here.
    const std::vector<QorvTest::Label> labels = QorvTest::ListedLabels(CParamBlockUfo::sPropertyList);
    ASSERT_EQ(127u, labels.size()) << "every row is registered";
    EXPECT_EQ(QorvTest::Label("Physics Param Block", QorvTest::PropertyType::kInstance), labels.front());
    EXPECT_EQ(QorvTest::Label("Phase 3 Frequency", QorvTest::PropertyType::kInt), labels[44]);
    EXPECT_EQ(QorvTest::Label("Death Ray Color", QorvTest::PropertyType::kColor), labels[120]);
    EXPECT_EQ(QorvTest::Label("Far Fade Distance", QorvTest::PropertyType::kFloat), labels.back());

    // Only nine rows are given, so the checks below cover both values read from the record and
    // defaults left in place.
    SObjectRecord record{0x960000001ull, "CParamBlockUfo", "UFOParams", {}};
    record.List("CParamBlockUfo", PropertyListBuilder()
                                      .Float("Acceleration Time Factor", 3.333333f)
                                      .Float("Landing Zone Radius", 4.5f)
                                      .Float("Max Roll", 20.0f)
                                      .Float("Max Health Level 2", 250.0f)
                                      .Float("Cloak Regen Delay Lv. 1", 2.5f)
                                      .Int("Phase 3 Frequency", 4)
                                      .Vector("Legs Offset", 0.0f, -1.0f, 0.5f)
                                      .Color("Death Ray Color", 255, 60, 60, 255)
                                      .Float("Inactive Cloak Trigger Range", 20.0f));
    auto* block = QorvTest::ReadObjectRecordAs<CParamBlockUfo>(record);
    ASSERT_NE(nullptr, block);
    // 1 / 3.333333 is about 0.3.
    EXPECT_NEAR(0.3f, block->mfAccelTimeFactor, 1e-6f) << "held as its reciprocal";
    // Held squared: 4.5 * 4.5 = 20.25. The forgiveness below likewise comes from a default of
    // 0.25.
    EXPECT_FLOAT_EQ(20.25f, block->mfLandingZoneRadius);
    EXPECT_FLOAT_EQ(0.0625f, block->mfLandedZoneForgiveness) << "the default squared too";
    EXPECT_FLOAT_EQ(20.0f * kBlockDegrees, block->mfMaxRoll);
    EXPECT_FLOAT_EQ(30.0f * kBlockDegrees, block->mfMaxPitch);
    EXPECT_FLOAT_EQ(45.0f * kBlockDegrees, block->mfMaxPitchOnHit);
    // 26 degrees are about 0.454 radians; a second conversion would leave about 0.008.
    EXPECT_FLOAT_EQ(26.0f * kBlockDegrees, block->mfAimPitchDownAngle) << "the default is converted once";
    EXPECT_FLOAT_EQ(100.0f, block->GetMaxHealth(0));
    EXPECT_FLOAT_EQ(250.0f, block->GetMaxHealth(2));
    // Level 7 lies past the table and gives the same row as level 2, so a level that is too high
    // reads nothing out of range.
    EXPECT_FLOAT_EQ(250.0f, block->GetMaxHealth(7)) << "levels past the table take its last row";
    EXPECT_FLOAT_EQ(2.5f, block->GetCloakRegenDelay(1));
    EXPECT_FLOAT_EQ(45.0f, block->GetCloakDuration(1));
    EXPECT_EQ(4, block->miPhase3Frequency);
    EXPECT_FLOAT_EQ(-1.0f, block->mLegsOffset.y);
    EXPECT_EQ(Qorv::Color(255, 60, 60, 255), block->GetWeaponColor(0));
    // The record sets only the first weapon's colour, so types 1 to 4 show the default.
    for (int type = 1; type < 5; ++type)
        EXPECT_EQ(Qorv::Color(255, 255, 255, 255), block->GetWeaponColor(type)) << "white by default, type " << type;
    EXPECT_FLOAT_EQ(20.0f, block->mfInactiveCloakRange) << "squared only at link";
    EXPECT_FLOAT_EQ(4.5f, block->mfNearFadeDistance);
    EXPECT_FLOAT_EQ(7.0f, block->mfFarFadeDistance);

    SObjectRecord camera{0x960000002ull, "CParamBlockCameraUfo", "UFOCamera", {}};
    // Only the radius is given; the other three values checked are the block's own defaults.
    camera.List("CParamBlockCameraUfo", PropertyListBuilder().Float("Camera Radius", 8.0f));
    auto* cameraBlock = QorvTest::ReadObjectRecordAs<CParamBlockCameraUfo>(camera);
    ASSERT_NE(nullptr, cameraBlock);
    EXPECT_FLOAT_EQ(8.0f, cameraBlock->mfCameraRadius);
    EXPECT_FLOAT_EQ(1.85f, cameraBlock->mfCameraVerticalOffset);
    EXPECT_FLOAT_EQ(1.0f, cameraBlock->mfCameraLookAtOffset);
    EXPECT_FLOAT_EQ(1.5f, cameraBlock->mfCameraRotateSpeed);
}

// The flight model divides by the acceleration time factor, "Normal Speed"
// and the band between the two spheres: a value that would divide by zero
// fails the load, logged, with nothing converted.
TEST_F(UfoParamBlockTest, DivisorsThatWouldDivideByZeroFailTheLoad)
{
    struct SCase
    {
        float mfFactor;
        float mfSpeed;
        float mfInner;
        float mfOuter;
        bool mbLoads;
    };
    // After the row that loads, each row spoils one condition: a factor of 0, a speed of 0, a
    // negative speed, a band of 10 - 10 = 0 and a band of 10 - 11 = -1. Negative values are
    // refused as well as zero.
    const SCase cases[] = {
        {3.333333f, 6.0f, 1.0f, 10.0f, true}, {0.0f, 6.0f, 1.0f, 10.0f, false},  {3.333333f, 0.0f, 1.0f, 10.0f, false},
        {3.333333f, -2.0f, 1.0f, 10.0f, false}, {3.333333f, 6.0f, 10.0f, 10.0f, false},
        {3.333333f, 6.0f, 11.0f, 10.0f, false},
    };
    for (const SCase& c : cases)
    {
        QorvTest::LogCapture log;
        // Each case needs a fresh block, because a successful load converts the values in place.
        UfoBlockLinkable block;
        block.mfAccelTimeFactor = c.mfFactor;
        block.mfNormalSpeed = c.mfSpeed;
        block.mfCollideSphereRadius = c.mfInner;
        block.mfOuterCollideRadius = c.mfOuter;
        const bool loads = block._onPostStuff() == 0u;
        EXPECT_EQ(c.mbLoads, loads) << c.mfFactor << " " << c.mfSpeed << " " << c.mfInner << " " << c.mfOuter;
        // Compares with the unconverted defaults, 4.5 m and 30 degrees: a refused load must leave
        // both as they were. These literals have to follow any change of the defaults.
        EXPECT_EQ(c.mbLoads, block.mfLandingZoneRadius != 4.5f) << "converted only when loaded";
        EXPECT_EQ(c.mbLoads, block.mfMaxPitch != 30.0f);
        EXPECT_EQ(c.mbLoads, log.Texts(Qorv::Log::kError).empty());
    }
}

// Supplies a block with all six required blocks in place, so that linking it succeeds.
class UfoBlockLinkTest : public UfoParamBlockTest
{
protected:
    void SetUp() override
    {
        UfoParamBlockTest::SetUp();
        mBlock.mpPhysicsParams = &mBody;
        mBlock.mpDeathRayParams = &mPlain[0];
        mBlock.mpAbductionRayParams = &mPlain[1];
        mBlock.mpPhaseSplitterParams = &mSplitter[0];
        mBlock.mpSonicBoomParams = &mSplitter[1];
        mBlock.mpElectroConeParams = &mPlain[2];
        mBlock.mfInactiveCloakRange = 20.0f;
        mBlock.mfInactiveUncloakRange = 15.0f;
        // The splitter starts with the wrong mark on purpose, so the test can see the link clear
        // it.
        mSplitter[0].SetSonicBoom(true);
    }

    // The block keeps plain pointers to these, so they are declared before it and destroyed after
    // it.
    CPhysicsParams mBody;
    CParamBlockWeapon mPlain[3];
    CParamBlockWeaponSplitter mSplitter[2];
    UfoBlockLinkable mBlock;
};

TEST_F(UfoBlockLinkTest, ALinkedBlockSquaresTheCloakRangesAndSaysSo)
{
    // The load line is logged at debug level, so that level has to be on before the link runs.
    QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    // The load runs before the link, as the logged line shows the factor and the landing zone
    // already converted.
    ASSERT_EQ(0u, mBlock._onPostStuff());
    ASSERT_EQ(0u, mBlock._onLink());
    // 20 * 20 = 400 and 15 * 15 = 225.
    EXPECT_FLOAT_EQ(400.0f, mBlock.mfInactiveCloakRange);
    EXPECT_FLOAT_EQ(225.0f, mBlock.mfInactiveUncloakRange);
    EXPECT_FALSE(mSplitter[0].IsSonicBoom());
    EXPECT_TRUE(mSplitter[1].IsSonicBoom());
    // The name may be null, and a std::string must not be built from a null pointer.
    const std::string name = mBlock.GetName() ? mBlock.GetName() : "";
    // Comparing the whole list also requires that this is the only debug line from the load and
    // the link.
    EXPECT_EQ(std::vector<std::string>{"UFO: " + name +
                                       " linked, accel factor 0.3, landing zone 20.25, cloak at 400, uncloak at 225"},
              log.Texts(Qorv::Log::kDebug));
}

// Each required block is checked in the link's order: the splitter's mark is
// cleared before the sonic boom's block is asked for, the sonic boom's set
// before the electro cone's; a failed link squares no range.
TEST_F(UfoBlockLinkTest, TheLinkStopsAtTheFirstMissingBlockInItsOrder)
{
    struct SCase
    {
        // A pointer to member lets each row name the field to clear. It works because all six
        // fields have the same type, void*.
        void* UfoBlockLinkable::*mpField;
        bool mbSplitterCleared;
        bool mbBoomMarked;
    };
    // The rows follow the link's order. With the sonic boom's block gone, the splitter is already
    // cleared but nothing is marked; with the electro cone's gone, both marks have been changed.
    const SCase cases[] = {
        {&UfoBlockLinkable::mpPhysicsParams, false, false},
        {&UfoBlockLinkable::mpDeathRayParams, false, false},
        {&UfoBlockLinkable::mpAbductionRayParams, false, false},
        {&UfoBlockLinkable::mpPhaseSplitterParams, false, false},
        {&UfoBlockLinkable::mpSonicBoomParams, true, false},
        {&UfoBlockLinkable::mpElectroConeParams, true, true},
    };
    for (const SCase& c : cases)
    {
        // The weapon blocks are shared by all cases, so both marks are put back to the opposite of
        // what a full link leaves.
        mSplitter[0].SetSonicBoom(true);
        mSplitter[1].SetSonicBoom(false);
        UfoBlockLinkable block;
        block.mpPhysicsParams = &mBody;
        block.mpDeathRayParams = &mPlain[0];
        block.mpAbductionRayParams = &mPlain[1];
        block.mpPhaseSplitterParams = &mSplitter[0];
        block.mpSonicBoomParams = &mSplitter[1];
        block.mpElectroConeParams = &mPlain[2];
        // Takes one block away from an otherwise complete set, so the failure can only come from
        // that one.
        block.*c.mpField = nullptr;
        QorvTest::LogCapture log;
        EXPECT_NE(0u, block._onLink());
        EXPECT_EQ(c.mbSplitterCleared, !mSplitter[0].IsSonicBoom());
        EXPECT_EQ(c.mbBoomMarked, mSplitter[1].IsSonicBoom());
        // This block is not the fixture's, so 20 is its own default; had the range been squared it
        // would read 400.
        EXPECT_FLOAT_EQ(20.0f, block.mfInactiveCloakRange);
        // Exactly one error shows that the link stops at the missing block and does not go on to
        // report others.
        EXPECT_EQ(1u, log.Texts(Qorv::Log::kError).size());
    }
}

} // namespace
