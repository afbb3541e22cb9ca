// The demo's brain battle: Zeth transmogrifies MogBarrel. Mid-battle its
// three flat magenta targets swarm before the barrel in view 0, drawn over
// the scene; before Zeth chooses the power there are none.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using QorvTest::SDemoRun;

// The targets' flat (255, 0, 255), lit or not: strong red and blue, next to no green.
bool isTargetMagenta(int r, int g, int b)
{
    return r >= 150 && b >= 150 && g <= 80 && r - g >= 120 && b - g >= 120;
}

QORV_DEMO_STOPS("", QorvTest::kBrainBattleMenuFrames, QorvTest::kBrainBattleFrames);

TEST(DemoBrainBattle, MidBattleTheTargetsShowMagentaInViewZero)
{
    const SDemoRun& before = QorvTest::DemoRun(QorvTest::kBrainBattleMenuFrames);
    const SDemoRun& battle = QorvTest::DemoRun(QorvTest::kBrainBattleFrames);
    for (const SDemoRun* shot : {&before, &battle})
    {
        ASSERT_EQ(0, shot->miStatus) << shot->mLog;
        ASSERT_GT(shot->View(0).w, 0u) << shot->mLog;
    }
    EXPECT_EQ(std::string::npos, before.mLog.find("BrainBattle: engaged")) << "the menu is still open";
    EXPECT_NE(std::string::npos, battle.mLog.find("BrainBattle: engaged, transmogrify, 3 targets\n")) << battle.mLog;
    EXPECT_EQ(std::string::npos, battle.mLog.find("MogBarrel died")) << "mid-battle, the barrel stands";

    EXPECT_LT(before.Count(before.View(0), isTargetMagenta), 20u) << "no targets before the battle";
    // The swarming targets may overlap: at least most of one's worth shows.
    EXPECT_GE(battle.Count(battle.View(0), isTargetMagenta), 80u) << "the targets in view 0";
    EXPECT_LT(battle.Count(battle.View(1), isTargetMagenta), 20u) << "only player 0 battles";
}

} // namespace
