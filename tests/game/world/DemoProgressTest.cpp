// The demo's progress with two players: the level places its initial
// unlocks, mission totals and the abduction ray's first requirement without
// a complaint, and the inventory keeps nothing the players do: after
// TargetBarrel's death the damage they dealt (item 4) still reads 0.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

QORV_DEMO_STOPS("", QorvTest::kReadmeFrames);

TEST(DemoProgress, TwoPlayersKeepNoProgressTheDamageDealtReadsZero)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kReadmeFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const size_t death = run.mLog.find("Lua: Level2.stream: TargetBarrel died, Type_None, DISINTEGRATOR\n");
    ASSERT_NE(std::string::npos, death) << run.mLog;
    const size_t read = run.mLog.find("Lua: Level2.stream: damage dealt ", death);
    ASSERT_NE(std::string::npos, read) << run.mLog;
    EXPECT_EQ("Lua: Level2.stream: damage dealt 0\n", run.mLog.substr(read, run.mLog.find('\n', read) + 1 - read));
    for (const char* block : {"DemoUnlocks", "DemoTotals", "AbductDrain1"})
        EXPECT_EQ(std::string::npos, run.mLog.find(block)) << block << " loads without a word";
    EXPECT_EQ(std::string::npos, run.mLog.find("Inventory: ")) << "no requirement rejected or saturated";
}

} // namespace
