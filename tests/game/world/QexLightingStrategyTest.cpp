// The game's lighting strategy read from its record: it becomes the current
// strategy, chooses the world's lights by category and is destroyed by the
// level flush.
#include "engine/gfx/render/LightList.h"
#include "framework/visual/CLight.h"
#include "game/world/CQexLightingStrategy.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
using namespace QorvTest::PropertyType;

class QexLightingStrategyTest : public QorvTest::ObjectModelTest
{
protected:
    // The lights' shared properties are static and would carry over from an earlier test, so they
    // are reset before any light is read.
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        CLight::sShared = CLight::SSharedProperties();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
    }
    // Frees the strategy and purges dead objects while the object model is still up; the record
    // support is stopped last. FreeCurrent also runs when a test has already freed the strategy.
    void TearDown() override
    {
        CLightingStrategy::FreeCurrent();
        CGameObject::PurgeDeadObjects();
        ObjectModelTest::TearDown();
        QorvTest::StopObjectRecords();
    }
    // Reads a light from a record and enables it. The matrix is three identity rows followed by a
    // translation row, so the light stands at (x, 0, 0). The deferred object lists are brought up
    // to date before returning, so a search straight afterwards sees the light.
    CLight* Place(int type, bool high, float x)
    {
        const float rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {x, 0, 0}};
        SObjectRecord record{++muNextId, "CLight", "", {}};
        record.List("CPlacedLocatable", PropertyListBuilder().Matrix("Matrix", rows));
        record.List("CLight", PropertyListBuilder().Enum("Light Type", type).Bool("High Priority", high ? 1 : 0));
        CLight* light = QorvTest::ReadObjectRecordAs<CLight>(record);
        if (light)
            light->Enable();
        CGameObject::MaintainDefferedLists();
        return light;
    }
    // Incremented before use, so the lights of a test have distinct ids, starting at 0x5001.
    uint64_t muNextId = 0x5000;
};

TEST_F(QexLightingStrategyTest, RecordBecomesTheCurrentStrategyAndTheFlushDeletesIt)
{
    const std::vector<QorvTest::Label> labels = {
        {"Object Lighting Enabled", kBool}, {"World Lighting Enabled", kBool}, {"Building Lighting Enabled", kBool}};
    EXPECT_EQ(labels, QorvTest::ListedLabels(CQexLightingStrategy::sPropertyList));

    SObjectRecord record{0x77, "CQexLightingStrategy", "", {}};
    // Only one of the three flags is given; the object flag checked below must then read false.
    record.List("CQexLightingStrategy", PropertyListBuilder().Bool("World Lighting Enabled", 1));
    auto* strategy = QorvTest::ReadObjectRecordAs<CQexLightingStrategy>(record);
    ASSERT_NE(strategy, nullptr);
    // The cast to the base gives the pointer the current strategy is kept as, and the class lookup
    // further down must produce that same pointer.
    ASSERT_EQ(CLightingStrategy::GetCurrent(), static_cast<CLightingStrategy*>(strategy));
    EXPECT_TRUE(CLightingStrategy::GetCurrent()->IsWorldLightingEnabled());
    EXPECT_FALSE(CLightingStrategy::GetCurrent()->IsObjectLightingEnabled());
    EXPECT_EQ(strategy->GetAs(&CLightingStrategy::s_ClassInfo), static_cast<CLightingStrategy*>(strategy));

    // A second strategy does not take over.
    SObjectRecord other{0x78, "CQexLightingStrategy", "", {}};
    auto* second = QorvTest::ReadObjectRecordAs<CQexLightingStrategy>(other);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CLightingStrategy::GetCurrent(), static_cast<CLightingStrategy*>(strategy));

    // Freeing the current strategy leaves none: the second one, though still alive, does not move
    // up.
    CLightingStrategy::FreeCurrent();
    EXPECT_EQ(CLightingStrategy::GetCurrent(), nullptr);
    CGameObject::PurgeDeadObjects(); // the placed-object lists no longer hold the deleted one
}

TEST_F(QexLightingStrategyTest, WorldTakesFourOfEachGroupHighPriorityBeforeOrdinary)
{
    CQexLightingStrategy strategy;
    Qorv::LightList list;
    // Finding no lights still counts as success, with an empty list.
    EXPECT_TRUE(strategy.FindLightsForWorld(list));
    EXPECT_EQ(list.GetCount(), 0u);

    // Six high-priority lights go to x = 0 to 5 and three ordinary ones to x = -1, all of the same
    // type, so both kinds compete for the same four places.
    std::vector<Qorv::Light*> high;
    for (int i = 0; i < 6; ++i)
        high.push_back(Place(3, true, float(i))->GetLight());
    for (int i = 0; i < 3; ++i)
        Place(3, false, -1.0f);
    EXPECT_TRUE(strategy.FindLightsForWorld(list));
    EXPECT_EQ(list.GetCount(), 4u);
    // The first four high-priority lights are taken in the order they were placed, and no ordinary
    // light gets in because the group is already full.
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        EXPECT_EQ(list.GetLight(i), high[i]) << i;

    // The position query is the nearest-light search: the high-priority
    // lights fill the table, nearer ones replacing the farthest in place.
    EXPECT_TRUE(strategy.FindLightsAtPosition(Qorv::Vector3(5, 0, 0), list));
    // The list still held four lights from the world query, so a count of four shows that a search
    // starts the list afresh.
    EXPECT_EQ(list.GetCount(), 4u);
    // From x = 5, lights 0 to 3 fill the table at distances 5, 4, 3 and 2. Light 4, at distance 1,
    // replaces light 0 in the first slot; light 5, at distance 0, replaces light 1 in the second.
    // The result is 4, 5, 2, 3: slot order, not sorted by distance.
    const std::vector<Qorv::Light*> expected{high[4], high[5], high[2], high[3]};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(list.GetLight(i), expected[i]) << i;
}

} // namespace
