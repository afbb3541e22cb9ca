// Level2's spawners in the two players' open world: "CivilianPoint" keeps two
// passers-by about the square from the level's start, one every 2 s, each
// sitting on a seat by it ("PasserBySeat2", then "PasserBySeat"); they flee with the square's people once
// Zeth stands by it. "ReinforceArea", a spawn area on the square's far side,
// stays disabled and sends nobody.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

QORV_DEMO_STOPS("", QorvTest::kSquareCalmFrames);

using QorvTest::kLevelLine;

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
    // The area is never enabled here: its row sends nobody.
    EXPECT_EQ(0u, QorvTest::CountInLog(log, "@ReinforceArea_"));
}

} // namespace
