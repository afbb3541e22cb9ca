// Buildings: fires lit as health falls below the steps' thresholds, the red
// flash, the collapse (sinking and pitching, rubble rising, state 2 when the
// rise ends), the script callback and the heat, hits ignored once destroyed, and a
// building without an intact body that stays inert.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/CollisionObjectList.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/QuatMath.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CPersistEffectBundle.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CSpacialManager.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/state/CInventoryManager.h"
#include "game/world/CBuilding.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/collision/CollisionWriter.h"

#include <gtest/gtest.h>

namespace {

// Drives buildings through damage, fire and collapse with hand-made hits and fixed time steps.
// Each test builds a tower through the fixture, changes the parameters it cares about before
// loading, then hits it and advances it with PreCollideUpdate. Hits change health and fires at
// once, while the flash and the collapse move only with those updates. Results are read from the
// building's intact and rubble parts, the recorded script calls, the inventory statistics and the
// heat manager. Buildings point at shared collision lists, fire bundles and a flame archetype, so
// they are deleted before these.
constexpr float kDegree = 0.017453292f;

// Opens up the protected link step, so a bundle built in code can be linked without the loader.
class FireArchetype : public CPersistEffectBundleArchetype
{
public:
    uint32_t Link() { return _onLink(); }
};

class BuildingTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CInventoryManager::Instance()->Reset();
        mpFlame = QorvTest::TestEffectArchetype::Make("Flame", 1.0f);
        // The intact and rubble bodies have different boxes, both resting their centres above the
        // ground by their own vertical extent. The fixture owns them and buildings only point at
        // them.
        mpBody = QorvTest::MakeCollisionList(
            {QorvTest::BoxObject(Qorv::Vector3(0.0f, 5.0f, 0.0f), Qorv::Vector3(2.0f, 5.0f, 3.0f), false)});
        mpRubbleBody = QorvTest::MakeCollisionList(
            {QorvTest::BoxObject(Qorv::Vector3(0.0f, 1.0f, 0.0f), Qorv::Vector3(3.0f, 1.0f, 3.0f), false)});
    }
    void TearDown() override
    {
        // Deletion follows the references: buildings use the fire bundles, and the bundles use the
        // flame, so the flame goes last. Effects still running are purged before it too.
        for (CBuilding* building : mBuildings)
            delete building;
        mBuildings.clear();
        mFires.clear();
        CEffect::PurgeFireAndForgets();
        CGameObject::PurgeDeadObjects();
        delete mpFlame;
        CInventoryManager::Instance()->Reset();
        PhysicsObjectTest::TearDown();
    }
    // Makes a linked bundle whose parts stand one unit apart along x and share one flame. The
    // parts are set before linking. The fixture owns the bundle through a pointer, so the address
    // returned stays good when the list grows.
    FireArchetype* Fires(unsigned int parts)
    {
        auto fires = std::make_unique<FireArchetype>();
        fires->SetName("Fires");
        for (unsigned int i = 0; i < parts; ++i)
            fires->SetPart(i, Qorv::Vector3(static_cast<float>(i), 0.0f, 0.0f), mpFlame);
        EXPECT_EQ(0u, fires->Link());
        mFires.push_back(std::move(fires));
        return mFires.back().get();
    }
    // Placed at (10, 0, 5) like a streamed building: params set, then loaded, initialised and enabled.
    CBuilding* Make(float health = 100.0f, bool withBody = true,
                    const std::function<void(CBuilding::SBuildingParams&)>& tune = nullptr)
    {
        // The order matters here: defaults first, then the test's own changes, then loading, which
        // works from the finished parameters. A value changed after PostStuff would come too late
        // for the parts built from it.
        auto* building = new CBuilding();
        CBuilding::SBuildingParams& p = building->mParams;
        p.mfHealth = health;
        p.mpIntactModel = mModel.Get();
        p.mpRubbleModel = mModel.Get();
        p.mpIntactCollision = withBody ? mpBody.get() : nullptr;
        p.mpRubbleCollision = mpRubbleBody.get();
        // Puts the waiting rubble 3 below the ground, the depth the collapse test starts from.
        p.mfStartingDepthOffset = 3.0f;
        if (tune)
            tune(p);
        // The placement is handed over through this shared matrix, so it has to be set before
        // PostStuff. The pitch test later finds the x of 10 in the intact part.
        Qorv::MatrixTranslate(CPlacedLocatable::sMatrix, 10.0f, 0.0f, 5.0f);
        EXPECT_EQ(0u, building->PostStuff());
        building->SetName("Tower"); // the load step names an object from its stream record
        EXPECT_EQ(0u, building->Init());
        building->Enable();
        mBuildings.push_back(building);
        return building;
    }
    // Deals plain standard damage. Without an inflictor the hit still costs health but does not
    // count as damage dealt by the player.
    static void Hit(CBuilding* building, float amount, EInflictorType inflictor = kInflictorNone)
    {
        building->TakeDamage(amount, kDamageActionPlain, kDamageStandard, Qorv::Vector3(0.0f, 0.0f, 0.0f), inflictor);
    }
    // Counts the recorded script calls of one name, so a test can tell a callback sent once from
    // one repeated.
    static int Callbacks(const char* name)
    {
        int count = 0;
        for (const auto& call : QorvTest::ScriptCalls())
            count += call.name == name ? 1 : 0;
        return count;
    }

    QorvTest::TestEffectArchetype* mpFlame = nullptr;
    std::unique_ptr<Qorv::CollisionObjectList> mpBody;
    std::unique_ptr<Qorv::CollisionObjectList> mpRubbleBody;
    std::vector<std::unique_ptr<FireArchetype>> mFires;
    std::vector<CBuilding*> mBuildings;
};

TEST_F(BuildingTest, FiresStartAsHealthFallsStrictlyBelowEachStepsThreshold)
{
    // The thresholds split 100 evenly among the steps: with four they are 100, 75, 50 and 25.
    // Health 70 is below two of them, so two steps of 8 / 4 = 2 parts give 4 fires. Health of
    // exactly 100 is not below the first and lights none. Ten parts still give 10 / 4 = 2 a step,
    // and the fourth step adds the remaining four.
    const struct
    {
        unsigned int parts;
        uint32_t steps;
        float healthLeft;
        uint32_t fires;
    } cases[] = {
        {8, 4, 100.0f, 0},   {8, 4, 99.0f, 2},  {8, 4, 70.0f, 4},   {8, 4, 40.0f, 6},
        {8, 4, 10.0f, 8},    {10, 4, 70.0f, 4}, {10, 4, 10.0f, 10}, // two a step, and the last step lights every part
        {8, 0, 10.0f, 0},                                           // no steps, no fire
        {16, 12, 10.0f, 16},                                        // 12 steps work as 8
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.parts << " parts, " << c.steps << " steps, health " << c.healthLeft);
        FireArchetype* fires = Fires(c.parts);
        // Health starts at 120, above the first threshold, so even the case left at 100 takes a
        // real hit of 20.
        CBuilding* building = Make(120.0f, true, [&](CBuilding::SBuildingParams& p) {
            p.mpFireBundle = fires;
            p.mfStartFireHealthThreshold = 100.0f;
            p.muDamageSteps = c.steps;
        });
        ASSERT_NE(nullptr, building->GetFireBundle());
        EXPECT_EQ(c.parts, building->GetFirePartCount());
        // One hit may cross several thresholds; going from 120 to 10 lights all the steps
        // together.
        Hit(building, 120.0f - c.healthLeft);
        EXPECT_EQ(c.fires, building->GetFiresStarted());
    }
    // The first building has four steps and the last one asked for twelve. Both are still alive,
    // as buildings are kept until teardown.
    CBuilding* eight = mBuildings[0];
    const float thresholds[] = {100.0f, 75.0f, 50.0f, 25.0f};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(thresholds[i], eight->GetFireThreshold(i));
    // The limit is written back into the building's own parameters. With 8 steps the spacing is
    // 100 / 8 = 12.5, so the second threshold is 87.5.
    EXPECT_EQ(8u, mBuildings.back()->GetParams().muDamageSteps);
    EXPECT_EQ(87.5f, mBuildings.back()->GetFireThreshold(1));
}

TEST_F(BuildingTest, AHitFlashesRedOnTheNextUpdateAndFadesBackWhenTheHitsStop)
{
    CBuilding* building = Make();
    Hit(building, 10.0f, kInflictorPlayer1);
    Hit(building, 2.7f, kInflictorPlayer1);
    Hit(building, 5.0f); // nobody's
    // The player's hits add up to 12.7 and the statistic shows 12, not the nearest whole number
    // 13. Health loses all three hits: 100 - 17.7 = 82.3.
    EXPECT_EQ(12u, CInventoryManager::Instance()->GetItemCount(
                       CInventoryManager::InventoryItemSpec(CInventoryManager::kItemDamageDealt)));
    EXPECT_FLOAT_EQ(82.3f, building->GetHealth());
    // An update looks at whether a hit came since the one before. Red is a target the colour fades
    // towards, so green is checked on the target and not on the current colour.
    building->PreCollideUpdate(0.1f);
    EXPECT_EQ(0.0f, building->GetIntact().mColour.GetTarget().g) << "towards red";
    EXPECT_TRUE(building->GetIntact().mColour.IsActive());
    Hit(building, 1.0f);
    building->PreCollideUpdate(0.1f);
    EXPECT_EQ(0.0f, building->GetIntact().mColour.GetTarget().g) << "still hit: still red";
    // The first update with no new hit turns the fade round.
    building->PreCollideUpdate(0.1f);
    const Qorv::FloatColor& target = building->GetIntact().mColour.GetTarget();
    EXPECT_EQ(1.0f, target.g) << "the hits stopped: back to white";
    EXPECT_LT(building->GetIntact().mColour.GetCurrent().g, 1.0f) << "from the colour reached";
}

TEST_F(BuildingTest, TheCollapseSinksAndPitchesTheBuildingWhileTheRubbleRisesUntilState2)
{
    // The rubble rises from 0.75 s to 1.75 s. The orientation is given 5 s, so it is still under
    // way when the collapse ends, which shows that the end of the rise decides it. Steps of 0.25 s
    // add up exactly in floating point, so the last tick lands on 1.75.
    CBuilding* building = Make(100.0f, true, [](CBuilding::SBuildingParams& p) {
        p.mfFallRate = 0.5f;
        p.mfPitchRate = 20.0f;
        p.mfRollRate = 0.0f;
        p.mfOrientationDuration = 5.0f;
        p.mfRiseDelay = 0.75f;
        p.mfRiseDuration = 1.0f;
    });
    // Row 3 of the matrix holds the position, and column 1 is the height.
    EXPECT_FLOAT_EQ(-3.0f, building->GetRubble().mMatrix(3, 1)) << "the rubble waits below the ground";
    EXPECT_EQ(nullptr, building->GetRubble().mpBody) << "made when the collapse starts";
    Hit(building, 100.0f, kInflictorPlayer1);
    ASSERT_EQ(CBuilding::kStateCollapsing, building->GetState());
    ASSERT_EQ(1, Callbacks("GBL_OnBuildingDestroyed"));
    for (const auto& call : QorvTest::ScriptCalls())
        if (call.name == "GBL_OnBuildingDestroyed")
        {
            // The call records plain addresses, so the building is cast to the base it is passed
            // as; a base can lie at a different address from the whole object.
            EXPECT_EQ(std::vector<const void*>{static_cast<CGameObject*>(building)}, call.objects);
            EXPECT_EQ(std::vector<std::string>{"Tower"}, call.strings);
        }

    building->PreCollideUpdate(0.25f);
    EXPECT_EQ(255, building->GetRubble().mRGBA.a) << "the rubble is opaque at once";
    EXPECT_FLOAT_EQ(-3.0f, building->GetRubble().mMatrix(3, 1));
    // Five more ticks reach 1.5 s. The rise has then run (1.5 - 0.75) / 1 = 0.75 of its way,
    // leaving a quarter of the depth, -0.75.
    for (int tick = 2; tick <= 6; ++tick)
        building->PreCollideUpdate(0.25f);
    EXPECT_EQ(CBuilding::kStateCollapsing, building->GetState()) << "1.5 s";
    EXPECT_FLOAT_EQ(-3.0f * (1.0f - 0.75f), building->GetRubble().mMatrix(3, 1));
    building->PreCollideUpdate(0.25f);
    EXPECT_EQ(CBuilding::kStateCollapsed, building->GetState()) << "1.75 s";
    EXPECT_FLOAT_EQ(0.0f, building->GetRubble().mMatrix(3, 1));
    EXPECT_FALSE(building->GetIntact().mbEnabled);
    EXPECT_TRUE(building->GetRubble().mbEnabled);
    EXPECT_EQ(nullptr, building->GetIntact().mpBody) << "standing is over for good";
    ASSERT_NE(nullptr, building->GetRubble().mpBody);
    EXPECT_TRUE(building->GetRubble().mpBody->IsAdded());

    // Neither call may leave a trace: no callback, no hit flag, and damage dealt stays at the 100
    // of the killing hit.
    Hit(building, 50.0f, kInflictorPlayer1);
    building->Kill();
    EXPECT_EQ(1, Callbacks("GBL_OnBuildingDestroyed")) << "a destroyed building ignores hits";
    EXPECT_EQ(0u, building->GetFlags() & CBuilding::kFlagHit);
    EXPECT_EQ(100u, CInventoryManager::Instance()->GetItemCount(
                        CInventoryManager::InventoryItemSpec(CInventoryManager::kItemDamageDealt)));
    // Die is called directly here, past the check that makes TakeDamage and Kill ignore a
    // destroyed building.
    building->Die(kInflictorNone);
    EXPECT_EQ(2, Callbacks("GBL_OnBuildingDestroyed")) << "a second death only tells the script";
    EXPECT_EQ(CBuilding::kStateCollapsed, building->GetState());
}

TEST_F(BuildingTest, FiveSecondsIntoTheCollapseTheBuildingIsPitchedByThePitchRate)
{
    CBuilding* building = Make(100.0f, true, [](CBuilding::SBuildingParams& p) {
        p.mfFallRate = 0.5f;
        p.mfPitchRate = 20.0f;
        p.mfRollRate = 0.0f;
        p.mfOrientationDuration = 5.0f;
        // A delay beyond the 5 s tested keeps the rubble down and the state collapsing, so the
        // intact part is still moving when it is measured.
        p.mfRiseDelay = 10.0f;
    });
    building->Kill();
    // Twenty ticks of 0.25 s make 5 s, the whole orientation duration.
    for (int tick = 0; tick < 20; ++tick)
        building->PreCollideUpdate(0.25f);
    ASSERT_EQ(CBuilding::kStateCollapsing, building->GetState());
    Qorv::Quat rot;
    Qorv::QuatFromMatrix(rot, building->GetIntact().mMatrix);
    Qorv::Vector3 hpr;
    // Gives heading, pitch and roll in x, y and z, in radians. The pitch is 20 degrees in total
    // after the full duration, not 20 for each second. Its size alone is checked, so the direction
    // of the lean is left open.
    muQuatToHeadingPitchRoll(hpr, rot);
    EXPECT_NEAR(20.0f * kDegree, std::fabs(hpr.y), 1e-4f);
    EXPECT_NEAR(0.0f, hpr.z, 1e-4f);
    // The drop is 0.5 * 5 * 5 = 12.5, and the x below shows that the building sinks without
    // drifting sideways.
    EXPECT_FLOAT_EQ(-0.5f * 25.0f, building->GetIntact().mMatrix(3, 1)) << "sunk by the fall rate times t squared";
    EXPECT_FLOAT_EQ(10.0f, building->GetIntact().mMatrix(3, 0));
}

TEST_F(BuildingTest, TheCollapseAddsTheBuildingsHeatOnce)
{
    // The building is not handed this manager, yet its heat arrives here, so the manager has to
    // exist before the collapse.
    CHeatManager heat;
    CBuilding* building = Make(100.0f, true, [](CBuilding::SBuildingParams& p) { p.mfHeatAdditionDestroyed = 7.5f; });
    // 60 and then 40 use up the 100 health, so the heat comes with the hit that destroys and not
    // with damage as such.
    Hit(building, 60.0f);
    EXPECT_FLOAT_EQ(0.0f, heat.GetHeatValue()) << "standing";
    Hit(building, 40.0f);
    ASSERT_EQ(CBuilding::kStateCollapsing, building->GetState());
    EXPECT_FLOAT_EQ(7.5f, heat.GetHeatValue());
    building->Kill();
    EXPECT_FLOAT_EQ(7.5f, heat.GetHeatValue()) << "rubble adds nothing";
    // The default differs from the 7.5 set above, so the value seen there came from this
    // building's parameters.
    EXPECT_FLOAT_EQ(20.0f, CBuilding::SBuildingParams().mfHeatAdditionDestroyed);
}

TEST_F(BuildingTest, ABuildingWithoutAnIntactBodyStaysInertAndSaysSo)
{
    // Both the capture and the grid have to exist before the building, because the message and the
    // grid entry are decided while it is made.
    QorvTest::LogCapture log;
    CSpacialManager* grid = CSpacialManager::CreateInstance();
    ASSERT_TRUE(grid->Init(Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::Vector3(8.0f, 100.0f, 8.0f), 8, 8));
    // Free records are compared with this count: an inert building takes none, and a working one
    // takes one and gives it back when deleted.
    const uint32_t freeRecords = grid->GetFreeRecordCount();
    CBuilding* building = Make(100.0f, false);
    EXPECT_TRUE(building->IsInert());
    bool logged = false;
    for (const auto& line : log.Lines())
    {
        logged |= line.mChannel == "CBuilding" && line.mMessage.find("Tower") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    EXPECT_EQ(freeRecords, grid->GetFreeRecordCount()) << "not in the grid";
    // Damage, a kill and an update all pass an inert building by, leaving health, state and script
    // calls untouched.
    Hit(building, 30.0f);
    building->Kill();
    building->PreCollideUpdate(0.1f);
    EXPECT_EQ(100.0f, building->GetHealth());
    EXPECT_EQ(CBuilding::kStateStanding, building->GetState());
    EXPECT_EQ(0, Callbacks("GBL_OnBuildingDestroyed"));

    // The same steps with a body give a building that does enter the grid, so the missing body is
    // what made the first one inert.
    CBuilding* sound = Make();
    EXPECT_FALSE(sound->IsInert());
    EXPECT_EQ(freeRecords - 1, grid->GetFreeRecordCount());
    // Deleted by hand while the grid still exists, to see its record returned. The entry is then
    // dropped from the list, or teardown would delete the building twice.
    delete sound;
    mBuildings.pop_back();
    EXPECT_EQ(freeRecords, grid->GetFreeRecordCount());
    CSpacialManager::DestroyInstance();
}

} // namespace
