// Level2's spawners in the two players' open world: "CivilianPoint" keeps two
// passers-by about the square from the level's start, one every 2 s, each
// sitting on a seat by it ("PasserBySeat2", then "PasserBySeat"); they flee with the square's people once
// Zeth stands by it. "ReinforceArea", a spawn area on the square's far side,
// is enabled as Zeth comes to the square: once the heat is up to 3 its row
// sends two soldiers, who fight beside the placed two until Zeth zaps them,
// and the heat's drop to 0 follows their deaths.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

QORV_DEMO_STOPS("", QorvTest::kSquareStopFrames, QorvTest::kSquareBoltFrames, QorvTest::kSquareCalmFrames,
                QorvTest::kReadmeFrames);
QORV_DEMO_STOPS("--log-level debug", QorvTest::kSquareFledFrames);

using QorvTest::kLevelLine;

// The soldiers' olive in the sun's shade (as the fight's tests find it).
bool isReinforcementOlive(uint8_t r, uint8_t g, uint8_t b)
{
    return g >= 8 && g <= 45 && g * 100 >= r * 110 && b * 100 <= g * 60;
}

TEST(DemoSpawn, ThePassersByComeAtTheStartSitAndFleeWithTheSquare)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kSquareCalmFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    // Each is made at a free seat within 5 m of the point and sits on it,
    // the second 2 s after the first.
    QorvTest::ExpectInOrder(log, {"Interactables: PasserBySeat in grid", "Interactables: PasserBySeat2 in grid",
                                  "Heat: @CivilianPoint_0 spawned at 15.5 0.0 7.5, type 0",
                                  "AIHuman: @CivilianPoint_0 interacts with PasserBySeat2",
                                  kLevelLine + "the opening wipe is done",
                                  "Heat: @CivilianPoint_1 spawned at 12.5 0.0 8.0, type 0",
                                  "AIHuman: @CivilianPoint_1 interacts with PasserBySeat",
                                  kLevelLine + "GBL_OnBuildingDestroyed Tower", kLevelLine + "Zeth by the square"});
    for (const char* name : {"@CivilianPoint_0", "@CivilianPoint_1"})
    {
        QorvTest::ExpectInOrder(log, {kLevelLine + "Zeth by the square", kLevelLine + name + " flees"});
        EXPECT_EQ(1u, QorvTest::CountInLog(log, kLevelLine + name + " flees\n")) << name;
    }
    // Two alive is the point's number: none follows while both live.
    EXPECT_EQ(2u, QorvTest::CountInLog(log, "Heat: @CivilianPoint_"));
    EXPECT_EQ(1u, QorvTest::CountInLog(log, "AIHuman: @CivilianPoint_0 interacts with "));
    EXPECT_EQ(1u, QorvTest::CountInLog(log, "AIHuman: @CivilianPoint_1 interacts with "));
}

// The area's row (soldiers, heat 3 to 4, two alive) sends its two once the
// heat is up to 3; both fight, Zeth zaps both, and only then does the heat
// drop to 0. At 0 the row is out of its range: nobody follows, to the end of
// the README's run.
TEST(DemoSpawn, TheReinforcementsComeAtHeatThreeFightAndDieBeforeTheHeatDrops)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kSquareCalmFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const std::string spawned2 = "Heat: @ReinforceArea_2 spawned at 8.1 -0.0 14.7, type 1";
    const std::string spawned3 = "Heat: @ReinforceArea_3 spawned at 9.9 -0.0 9.1, type 1";
    for (const char* name : {"@ReinforceArea_2", "@ReinforceArea_3"})
    {
        QorvTest::ExpectInOrder(log, {kLevelLine + "Zeth by the square", kLevelLine + "heat up to 3", spawned2,
                                      spawned3, kLevelLine + name + " fights",
                                      kLevelLine + name + " died, Type_Soldier, ZAPPER",
                                      kLevelLine + "heat down to 0"});
        EXPECT_EQ(1u, QorvTest::CountInLog(log, kLevelLine + name + " fights\n")) << name;
        EXPECT_EQ(1u, QorvTest::CountInLog(log, kLevelLine + name + " died, ")) << name;
    }
    // The drop follows the last of the four deaths, the reinforcements' after the placed soldiers'.
    for (const char* name : {"Soldier1", "Soldier2"})
        QorvTest::ExpectInOrder(log, {kLevelLine + name + " died, Type_Soldier, ZAPPER",
                                      kLevelLine + "@ReinforceArea_2 died, Type_Soldier, ZAPPER",
                                      kLevelLine + "heat down to 0"});
    EXPECT_EQ(0u, QorvTest::CountInLog(log, "Type_Civilian, ZAPPER")) << "the zaps spare the civilians";

    const QorvTest::SDemoRun& whole = QorvTest::DemoRun(QorvTest::kReadmeFrames);
    ASSERT_EQ(0, whole.miStatus) << whole.mLog;
    EXPECT_EQ(2u, QorvTest::CountInLog(whole.mLog, "Heat: @ReinforceArea_")) << "the row spawns no more";
}

// The area's union stands in the spawn grid as client type 1 at its centre
// (the game's debug listing at the end of a run mid-fight).
TEST(DemoSpawn, TheAreasUnionIsInTheGridAsTypeOne)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kSquareFledFrames, "--log-level debug");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog,
                                       "Heat: player 0: union ReinforceArea in the grid as type 1, 1 area, at 9.0 0.9 "
                                       "10.0\n"))
        << run.mLog;
}

// View 0 looks past Zeth at the square: the reinforcement right of its middle
// stands in olive where, before the heat rose, nothing olive stood.
TEST(DemoSpawn, AReinforcementsOliveShowsInViewZeroWhileItFights)
{
    const QorvTest::SDemoRun& before = QorvTest::DemoRun(QorvTest::kSquareStopFrames);
    const QorvTest::SDemoRun& fight = QorvTest::DemoRun(QorvTest::kSquareBoltFrames);
    ASSERT_EQ(0, fight.miStatus) << fight.mLog;
    const QorvTest::SViewRect view = fight.View(0);
    ASSERT_GT(view.w, 0u) << fight.mLog;
    // The right part of the view, clear of the placed soldiers on the left.
    const QorvTest::SViewRect right{view.x + view.w * 3 / 5, view.y, view.w * 2 / 5, view.h};
    EXPECT_EQ(0u, before.Count(right, isReinforcementOlive)) << "nobody sent yet";
    EXPECT_GE(fight.Count(right, isReinforcementOlive), 20u) << "the reinforcement";
}

} // namespace
