// The car blocks read from stream records are AI blocks: they take the AI
// block's values, its post-load step and its class-wide "Count as Enemy".
#include "engine/core/math/Scalar.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/bosses/CParamBlockAICar.h"
#include "game/bosses/CParamBlockAICarArmed.h"
#include "game/bosses/CParamBlockAITank.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

class CarParamBlockTest : public QorvTest::ObjectRecordTest
{
protected:
    void SetUp() override
    {
        ObjectRecordTest::SetUp();
        CParamBlockAI_Base::ResetStaging();
    }
    void TearDown() override
    {
        ObjectRecordTest::TearDown();
        CParamBlockAI_Base::ResetStaging();
    }
};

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
    EXPECT_EQ(cab, cab->GetAs(&CParamBlockAI_Base::s_ClassInfo));
    EXPECT_EQ(1u, cab->muCountAsEnemy);
    EXPECT_EQ(2, cab->miFaction);
    EXPECT_NEAR(0.5f, cab->mfVisibilityAngle, 1e-6f) << "held as its cosine";
    EXPECT_FLOAT_EQ(0.001f, cab->mfPeripheralRange);
    EXPECT_NEAR(0.5f * Qorv::kPi, cab->mfCarTurnRate, 1e-6f) << "held in radians per second";

    // A car block lacking a list keeps the defaults, the turn rate converted
    // back to exactly the default rate.
    SObjectRecord bare{0x950000002ull, "CParamBlockAICar", "Van", {}};
    auto* van = QorvTest::ReadObjectRecordAs<CParamBlockAICar>(bare);
    ASSERT_NE(nullptr, van);
    EXPECT_EQ(2.0f, CParamBlockAICar::kDefaultTurnRate);
    EXPECT_EQ(CParamBlockAICar::kDefaultTurnRate, van->mfCarTurnRate);
    EXPECT_EQ(10.0f, van->mfMaxSpeed);
}

// "Count as Enemy" is staged class-wide across every AI block: a car block
// lacking it takes the value read last, from a car block or a human's, and
// one that has it passes it on to the next human block.
TEST_F(CarParamBlockTest, CountAsEnemyIsStagedAcrossCarAndHumanBlocks)
{
    SObjectRecord fresh{0x950000010ull, "CParamBlockAICar", "Fresh", {}};
    auto* first = QorvTest::ReadObjectRecordAs<CParamBlockAICar>(fresh);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0u, first->muCountAsEnemy);

    SObjectRecord human{0x950000011ull, "CParamBlockAIHuman", "Soldier", {}};
    human.List("CParamBlockAI_Base", PropertyListBuilder().Bool("Count as Enemy", 1));
    ASSERT_NE(nullptr, QorvTest::ReadObjectRecordAs<CParamBlockAIHuman>(human));
    SObjectRecord tank{0x950000012ull, "CParamBlockAITank", "Tank", {}};
    auto* tankBlock = QorvTest::ReadObjectRecordAs<CParamBlockAITank>(tank);
    ASSERT_NE(nullptr, tankBlock);
    EXPECT_EQ(1u, tankBlock->muCountAsEnemy) << "taken from the human block read before";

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
    CParamBlockAICar car;
    CParamBlockAICarArmed armed;
    CParamBlockAITank tank;
    const CRuntimeTypeInfo* const bases[] = {&CParamBlockAICarArmed::s_ClassInfo, &CParamBlockAICar::s_ClassInfo,
                                             &CParamBlockAI_Base::s_ClassInfo, &CNamedObject::s_ClassInfo};
    for (const CRuntimeTypeInfo* base : bases)
        EXPECT_EQ(&tank, tank.GetAs(base)) << base->GetName();
    EXPECT_EQ(&armed, armed.GetAs(&CParamBlockAI_Base::s_ClassInfo));
    EXPECT_EQ(&car, car.GetAs(&CParamBlockAI_Base::s_ClassInfo));
    EXPECT_EQ(nullptr, car.GetAs(&CParamBlockAICarArmed::s_ClassInfo));
    EXPECT_EQ(nullptr, car.GetAs(&CParamBlockAIHuman::s_ClassInfo));
}

} // namespace
