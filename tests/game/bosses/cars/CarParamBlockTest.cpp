// The car blocks read from stream records are AI blocks: they take the AI
// block's values, its post-load step and its class-wide "Count as Enemy".
#include <string>

#include "engine/core/asset/UidRegistry.h"
#include "engine/core/math/Scalar.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/bosses/cars/CParamBlockAICar.h"
#include "game/bosses/cars/CParamBlockAICarArmed.h"
#include "game/bosses/cars/CParamBlockAITank.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

// Builds block records in memory, reads them through the stream reader and checks the values held
// by the car, armed car and tank blocks that come out. The reading tests share one path: a record
// gets property lists named after the classes that own them, is read into an object, and the
// object's fields are compared with what was entered. The last test goes on to link the blocks and
// looks them up in the registry afterwards. Because the staged "Count as Enemy" outlives a single
// block, the fixture resets it around each test, so no test depends on which ran before.
class CarParamBlockTest : public QorvTest::ObjectRecordTest
{
protected:
    void SetUp() override
    {
        ObjectRecordTest::SetUp();
        // Staging is class-wide, so a value left by a test outside this fixture would otherwise
        // become the starting value here.
        CParamBlockAI_Base::ResetStaging();
    }
    void TearDown() override
    {
        ObjectRecordTest::TearDown();
        // Reset again on the way out, so that a 1 staged by these tests does not reach blocks read
        // by later ones.
        CParamBlockAI_Base::ResetStaging();
    }
};

// One record carries a list for the AI base and one for the car class, which shows that both
// levels of the class read their own rows. Several entered values come back in another form, so
// the expectations compare the held value and not the entered one.
TEST_F(CarParamBlockTest, ACarBlockIsAnAIBlockAndRunsItsPostLoadStep)
{
    SObjectRecord record{0x950000001ull, "CParamBlockAICar", "Cab", {}};
    record
        .List("CParamBlockAI_Base", PropertyListBuilder()
                                        .Bool("Count as Enemy", 1)
                                        .Float("Visibility Angle (degrees)", 60)
                                        .Float("Peripheral Range", 0)
                                        .Enum("Faction", 2))
        .List("CParamBlockAICar", PropertyListBuilder().Float("Car Turn Rate (deg/sec)", 90));
    auto* cab = QorvTest::ReadObjectRecordAs<CParamBlockAICar>(record);
    ASSERT_NE(nullptr, cab);
    // The cast must hand back the same object, as callers that hold a car block use it as a plain
    // AI block.
    EXPECT_EQ(cab, cab->GetAs(&CParamBlockAI_Base::s_ClassInfo));
    EXPECT_EQ(1u, cab->muCountAsEnemy);
    EXPECT_EQ(2, cab->miFaction);
    // The cosine of 60 degrees is 0.5; the tolerance allows for rounding in the conversion.
    EXPECT_NEAR(0.5f, cab->mfVisibilityAngle, 1e-6f) << "held as its cosine";
    // The record enters 0 and the block holds 0.001, so an entered zero range does not stay zero.
    EXPECT_FLOAT_EQ(0.001f, cab->mfPeripheralRange);
    // 90 degrees a second is half of pi radians a second, about 1.571.
    EXPECT_NEAR(0.5f * Qorv::kPi, cab->mfCarTurnRate, 1e-6f) << "held in radians per second";

    // A car block lacking a list keeps the defaults, the turn rate converted
    // back to exactly the default rate.
    SObjectRecord bare{0x950000002ull, "CParamBlockAICar", "Van", {}};
    auto* van = QorvTest::ReadObjectRecordAs<CParamBlockAICar>(bare);
    ASSERT_NE(nullptr, van);
    // 130 degrees a second is about 2.269 radians a second. This pins the constant itself, so that
    // the next check is not merely comparing two equally wrong values.
    EXPECT_NEAR(130.0f * Qorv::kPi / 180.0f, CParamBlockAICar::kDefaultTurnRate, 1e-6f);
    // Compared exactly: a default taken through degrees and back could differ in its last bit, and
    // a tolerance would hide that.
    EXPECT_EQ(CParamBlockAICar::kDefaultTurnRate, van->mfCarTurnRate);
    EXPECT_EQ(10.0f, van->mfMaxSpeed);
}

// "Count as Enemy" is staged class-wide across every AI block: a car block
// lacking it takes the value read last, from a car block or a human's, and
// one that has it passes it on to the next human block.
TEST_F(CarParamBlockTest, CountAsEnemyIsStagedAcrossCarAndHumanBlocks)
{
    // With no list and nothing staged since the reset in SetUp, the block must hold 0. This is the
    // baseline for the steps below, whose order matters as each depends on the value staged before
    // it.
    SObjectRecord fresh{0x950000010ull, "CParamBlockAICar", "Fresh", {}};
    auto* first = QorvTest::ReadObjectRecordAs<CParamBlockAICar>(fresh);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0u, first->muCountAsEnemy);

    // Stages 1 from a human block; the tank after it has no list and so must pick that 1 up.
    SObjectRecord human{0x950000011ull, "CParamBlockAIHuman", "Soldier", {}};
    human.List("CParamBlockAI_Base", PropertyListBuilder().Bool("Count as Enemy", 1));
    ASSERT_NE(nullptr, QorvTest::ReadObjectRecordAs<CParamBlockAIHuman>(human));
    SObjectRecord tank{0x950000012ull, "CParamBlockAITank", "Tank", {}};
    auto* tankBlock = QorvTest::ReadObjectRecordAs<CParamBlockAITank>(tank);
    ASSERT_NE(nullptr, tankBlock);
    EXPECT_EQ(1u, tankBlock->muCountAsEnemy) << "taken from the human block read before";

    // An entered 0 counts as a value and replaces the staged 1. If it were treated as absent, the
    // civilian block below would still read 1.
    SObjectRecord police{0x950000013ull, "CParamBlockAICar", "Police", {}};
    police.List("CParamBlockAI_Base", PropertyListBuilder().Bool("Count as Enemy", 0));
    ASSERT_NE(nullptr, QorvTest::ReadObjectRecordAs<CParamBlockAICar>(police));
    SObjectRecord civilian{0x950000014ull, "CParamBlockAIHuman", "Civilian", {}};
    auto* after = QorvTest::ReadObjectRecordAs<CParamBlockAIHuman>(civilian);
    ASSERT_NE(nullptr, after);
    EXPECT_EQ(0u, after->muCountAsEnemy);
}

// Each car block answers for its own class and every base up to the AI block.
TEST_F(CarParamBlockTest, CarBlocksAnswerForTheirBases)
{
    // Built directly and not from records, since the class queries need no loaded data.
    CParamBlockAICar car;
    CParamBlockAICarArmed armed;
    CParamBlockAITank tank;
    // Walks the tank's chain from the armed car down to the named object; a broken parent link at
    // one level would fail that level and those beyond it.
    const CRuntimeTypeInfo* const bases[] = {&CParamBlockAICarArmed::s_ClassInfo, &CParamBlockAICar::s_ClassInfo,
                                             &CParamBlockAI_Base::s_ClassInfo, &CNamedObject::s_ClassInfo};
    for (const CRuntimeTypeInfo* base : bases)
        EXPECT_EQ(&tank, tank.GetAs(base)) << base->GetName();
    EXPECT_EQ(&armed, armed.GetAs(&CParamBlockAI_Base::s_ClassInfo));
    EXPECT_EQ(&car, car.GetAs(&CParamBlockAI_Base::s_ClassInfo));
    // A plain car is neither the class derived from it nor its sibling under the AI block, so both
    // queries give null and not a wrongly typed pointer.
    EXPECT_EQ(nullptr, car.GetAs(&CParamBlockAICarArmed::s_ClassInfo));
    EXPECT_EQ(nullptr, car.GetAs(&CParamBlockAIHuman::s_ClassInfo));
}

// Every row of the car block lands in its field; a block without rows holds
// the defaults.
TEST_F(CarParamBlockTest, TheCarBlockReadsEveryRowAndKeepsItsDefaults)
{
    SObjectRecord bare{0x950000020ull, "CParamBlockAICar", "Bare", {}};
    auto* defaults = QorvTest::ReadObjectRecordAs<CParamBlockAICar>(bare);
    ASSERT_NE(nullptr, defaults);
    EXPECT_EQ(5.0f, defaults->mfHeatDestroyed);
    EXPECT_EQ(Qorv::Vector3(0.0f, 0.0f, 0.0f), defaults->mDetectionZoneSize);
    EXPECT_EQ(6.0f, defaults->mfDriveSlowSpeed);
    EXPECT_EQ(15.0f, defaults->mfDriveFastSpeed);
    EXPECT_EQ(15.0f, defaults->mfTireFriction);
    EXPECT_FALSE(defaults->mbSuperStickyTires);
    EXPECT_EQ(5, defaults->miDestroyPriority);
    EXPECT_TRUE(defaults->mbRidable);
    EXPECT_TRUE(defaults->mbCanBumpZeth);
    EXPECT_EQ(nullptr, defaults->GetSirenArchetype(0));
    // Index 2 is one past the last siren, and the getter answers null for it instead of reading
    // beyond the slots.
    EXPECT_EQ(nullptr, defaults->GetSirenArchetype(2)) << "two sirens at most";
    EXPECT_EQ(nullptr, defaults->GetTrailEffectArchetype());

    // Where a default is checked above, the value entered here differs from it, such as 12 against
    // 5 or false against true, so a row that was skipped would show.
    SObjectRecord full{0x950000021ull, "CParamBlockAICar", "Full", {}};
    full.List("CParamBlockAICar", PropertyListBuilder()
                                      .Float("Heat Addition: Destroyed", 2)
                                      .Vector("Detection Zone Size", 2, 1.5f, 3)
                                      .Float("Detection Zone Offset", 1)
                                      .Float("Drive Slow Speed", 10)
                                      .Float("Drive Fast Speed", 20)
                                      .Float("Tire Friction (meters/s^2)", 9)
                                      .Float("Car Turn Rate (deg/sec)", 180)
                                      .Bool("Super Sticky Tires", 1)
                                      .Vector("Siren local Offset 0", 0.5f, 1.5f, 0)
                                      .Vector("Siren local Offset 1", -0.5f, 1.5f, 0)
                                      .Int("Destroy Priority", 12)
                                      .Bool("Is Ridable", 0)
                                      .Bool("Can Bump Zeth", 0)
                                      .Vector("Effect Trail Offset", 0, 0, -2));
    auto* block = QorvTest::ReadObjectRecordAs<CParamBlockAICar>(full);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(2.0f, block->mfHeatDestroyed);
    EXPECT_EQ(Qorv::Vector3(2.0f, 1.5f, 3.0f), block->mDetectionZoneSize);
    EXPECT_EQ(1.0f, block->mfDetectionZoneOffset);
    EXPECT_EQ(10.0f, block->mfDriveSlowSpeed);
    EXPECT_EQ(20.0f, block->mfDriveFastSpeed);
    EXPECT_EQ(9.0f, block->mfTireFriction);
    EXPECT_NEAR(Qorv::kPi, block->mfCarTurnRate, 1e-6f);
    EXPECT_TRUE(block->mbSuperStickyTires);
    // The two offsets differ in the sign of x, so swapped siren slots would fail.
    EXPECT_EQ(Qorv::Vector3(0.5f, 1.5f, 0.0f), block->mSirenOffset[0]);
    EXPECT_EQ(Qorv::Vector3(-0.5f, 1.5f, 0.0f), block->mSirenOffset[1]);
    EXPECT_EQ(12, block->miDestroyPriority);
    EXPECT_FALSE(block->mbRidable);
    EXPECT_FALSE(block->mbCanBumpZeth);
    EXPECT_EQ(Qorv::Vector3(0.0f, 0.0f, -2.0f), block->mTrailEffectOffset);
}

// The tank's degrees become radians once: turn speeds as they are (270
// degrees a second is three quarter turns a second, not a quarter turn
// backwards), angles and limits into -pi..pi, the aim spreads unwrapped and
// the barrel's acceleration as entered.
TEST_F(CarParamBlockTest, TheTankHoldsRadiansWrappingAnglesButNotTurnSpeeds)
{
    struct SCase
    {
        const char* label;
        float degrees;
        // A pointer to member lets one loop check a different field for each row.
        float CParamBlockAITank::*field;
        float expected;
    };
    // Worked through: a speed of 270 stays 1.5 pi, while an angle of 270 becomes 270 - 360 = -90
    // degrees, or -pi/2, and -270 becomes +90. An angle of 180 lies on the edge and must stay +pi.
    // The 400 row would come out as 40 degrees if speeds were wrapped.
    const SCase cases[] = {
        {"Barrel Yaw Speed (deg/s)", 270, &CParamBlockAITank::mfBarrelYawSpeed, 1.5f * Qorv::kPi},
        {"Barrel Pitch Speed (deg/s)", 400, &CParamBlockAITank::mfBarrelPitchSpeed, 400.0f * Qorv::kPi / 180.0f},
        {"Secondary Weapon Yaw Speed (deg/s)", 270, &CParamBlockAITank::mfSecondaryWeaponYawSpeed, 1.5f * Qorv::kPi},
        {"Secondary Weapon Pitch Speed (deg/s)", 90, &CParamBlockAITank::mfSecondaryWeaponPitchSpeed,
         0.5f * Qorv::kPi},
        {"Turret Min Yaw (degrees)", 270, &CParamBlockAITank::mfTurretMinYaw, -0.5f * Qorv::kPi},
        {"Turret Max Yaw (degrees)", 180, &CParamBlockAITank::mfTurretMaxYaw, Qorv::kPi},
        {"Secondary Turret Min Yaw (degrees)", -270, &CParamBlockAITank::mfSecondaryTurretMinYaw, 0.5f * Qorv::kPi},
        {"Secondary Turret Max Yaw (degrees)", 45, &CParamBlockAITank::mfSecondaryTurretMaxYaw, 0.25f * Qorv::kPi},
        {"Secondary Aim Inaccuracy Horizontal (degrees)", 270,
         &CParamBlockAITank::mfSecondaryAimInaccuracyHorizontal, 1.5f * Qorv::kPi},
        {"Secondary Aim Inaccuracy Vertical (degrees)", 10, &CParamBlockAITank::mfSecondaryAimInaccuracyVertical,
         10.0f * Qorv::kPi / 180.0f},
        {"Main Weapon Max Pitch", 270, &CParamBlockAITank::mfMainWeaponMaxPitch, -0.5f * Qorv::kPi},
        {"Weapon Fire Angle Allowance", 5, &CParamBlockAITank::mfWeaponFireAngleAllowance, 5.0f * Qorv::kPi / 180.0f},
        {"Barrel Acceleration (deg/s/s)", 270, &CParamBlockAITank::mfBarrelAcceleration, 270.0f},
        {"Secondary Reload Time", 2.5f, &CParamBlockAITank::mfSecondaryReloadTime, 2.5f},
    };
    // Incremented before each use, so every record has its own id: the 14 rows take 0x950000031 to
    // 0x95000003e and the bare tank the one after.
    uint64_t id = 0x950000030ull;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        SObjectRecord record{++id, "CParamBlockAITank", "Tank", {}};
        // One row per record, so a failure points to a single label and field.
        record.List("CParamBlockAITank", PropertyListBuilder().Float(c.label, c.degrees));
        auto* tank = QorvTest::ReadObjectRecordAs<CParamBlockAITank>(record);
        ASSERT_NE(nullptr, tank);
        EXPECT_NEAR(c.expected, tank->*c.field, 1e-5f);
    }
    SObjectRecord bare{++id, "CParamBlockAITank", "Bare", {}};
    auto* tank = QorvTest::ReadObjectRecordAs<CParamBlockAITank>(bare);
    ASSERT_NE(nullptr, tank);
    EXPECT_TRUE(tank->mbCanTurnInPlace);
    EXPECT_FALSE(tank->mbTurret);
    EXPECT_EQ(nullptr, tank->GetSecondaryWeaponParams());
}

// An armed car's block, a tank's too, links only with a weapon block to fire.
TEST_F(CarParamBlockTest, AnArmedBlockWithoutAWeaponBlockFailsItsLink)
{
    // Must exist before the blocks are read and linked, or the warnings counted at the end would
    // be missed.
    QorvTest::LogCapture log;
    ASSERT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{0x950000057ull, "CProjectileArchetype", "Shell", {}}));
    SObjectRecord gun{0x950000050ull, "CParamBlockWeaponGenericGun", "Gun", {}};
    gun.List("CParamBlockWeaponGenericGun", PropertyListBuilder().Instance("Projectile Archetype Ref", 0x950000057ull));
    ASSERT_TRUE(QorvTest::ReadObjectRecord(gun));
    // A block that exists but is of the wrong kind, used as the target of the last case.
    ASSERT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{0x950000056ull, "CParamBlockAICar", "NoGun", {}}));
    struct SCase
    {
        uint64_t id;
        const char* block;
        // 0 means that the property is left out of the list altogether, not that a zero id is
        // written.
        uint64_t weapon;
        bool links;
    };
    const SCase cases[] = {
        {0x950000051ull, "CParamBlockAICarArmed", 0x950000050ull, true},
        {0x950000052ull, "CParamBlockAICarArmed", 0, false},
        {0x950000053ull, "CParamBlockAITank", 0x950000050ull, true},
        {0x950000054ull, "CParamBlockAITank", 0, false},
        {0x950000055ull, "CParamBlockAICarArmed", 0x950000056ull, false}, // names no weapon block
    };
    for (const SCase& c : cases)
    {
        SObjectRecord record{c.id, c.block, "Armed", {}};
        PropertyListBuilder weapon;
        if (c.weapon)
            weapon.Instance("Weapon Params", c.weapon);
        record.List("CParamBlockAICarArmed", weapon);
        // Reading succeeds for every case, even those without a usable weapon; the refusal comes
        // only when linking.
        ASSERT_TRUE(QorvTest::ReadObjectRecord(record));
    }
    QorvTest::LinkAndInitPlacedObjects();
    // If the gun itself failed, the cases expected to link would fail for a reason unrelated to
    // their own blocks.
    ASSERT_NE(nullptr, Qorv::UidRegistry::Lookup(0x950000050ull)) << "the gun links";
    // A block that failed its link can no longer be found by its id, which is how the outcome is
    // seen here.
    for (const SCase& c : cases)
        EXPECT_EQ(c.links, Qorv::UidRegistry::Lookup(c.id) != nullptr) << c.block << " " << std::hex << c.id;
    size_t told = 0;
    for (const std::string& text : log.Texts(Qorv::Log::kWarning))
        told += text.find("\"Weapon Params\" names no weapon block") != std::string::npos ? 1 : 0;
    // One warning for each of the three failing cases: two without the property and one naming a
    // car block. The exact count also shows that the two armed blocks with a gun raise none.
    EXPECT_EQ(3u, told);
}

} // namespace
