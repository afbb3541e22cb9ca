// Progress with two players as a scene ("progress"): the level places its
// initial unlocks, mission totals and the abduction ray's first requirement
// without a complaint, and the inventory keeps nothing the players do: after
// Zeth's disintegrator kills TargetBarrel the damage they dealt (item 4)
// still reads 0.
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SceneShellProgress, TwoPlayersKeepNoProgressTheDamageDealtReadsZero)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("progress");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"qorv: scene progress starts",
                                       "Lua: Level2.stream: TargetBarrel died, Type_None, DISINTEGRATOR",
                                       "Lua: Level2.stream: damage dealt 0"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Lua: Level2.stream: damage dealt ")) << run.mLog;
    for (const char* block : {"DemoUnlocks", "DemoTotals", "AbductDrain1"})
        EXPECT_EQ(std::string::npos, run.mLog.find(block)) << block << " loads without a word";
    EXPECT_EQ(std::string::npos, run.mLog.find("Inventory: ")) << "no requirement rejected or saturated";
}

} // namespace
