// The solo leg of the demo (Solo on the front end, data/demo_solo.input): on
// UFOPad1 the alien summons the saucer from its entry menu, opens the menu
// again in the saucer's zone and flies in, leaves, summons the mech and
// climbs into it; the README shows the run's lines. The two-player run
// summons nothing: the vehicles take only one player.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QORV_DEMO_STOPS(QorvTest::DemoSoloOptions(), QorvTest::kSoloFrames);
QORV_DEMO_STOPS("", QorvTest::kReadmeFrames);

const QorvTest::SDemoRun& soloRun()
{
    return QorvTest::DemoRun(QorvTest::kSoloFrames, QorvTest::DemoSoloOptions());
}

TEST(DemoSolo, TheLonePlayerSummonsTheSaucerFliesInAndOutThenTakesTheMech)
{
    const QorvTest::SDemoRun& run = soloRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog,
                            {"Lua: SHELL_WII_WIDE.STREAM: Solo", "ReadIniFile: demo_solo.ini read",
                             "Lua: Level2.stream: Zeth waits on UFOPad1", "Shell: UFOEntryShell on page ufo_empty",
                             "UFO: summoned to UFOPad1", "Shell: UFOEntryShell on page ufo_entry",
                             "UFO: taken by player 0", "UFO: player 0 left", "Gorbo: summoned to GorboPad1",
                             "Lua: Level2.stream: GBL_OnGorboEntered Gorbo"});
    // Each summons once: the saucer's second opening takes Zeth aboard.
    EXPECT_EQ(run.mLog.find("UFO: summoned"), run.mLog.rfind("UFO: summoned")) << run.mLog;
    EXPECT_EQ(std::string::npos, run.mLog.find("Players: player 1")) << run.mLog;
}

TEST(DemoSolo, TheReadmesSoloLinesComeInOrder)
{
    const std::vector<std::string> expected = QorvTest::ReadmeRunLines(QorvTest::kSoloFrames, "data/demo_solo.input");
    ASSERT_GT(expected.size(), 5u);
    const QorvTest::SDemoRun& run = soloRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, expected);
}

TEST(DemoSolo, TheTwoPlayerRunSummonsNothing)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kReadmeFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    EXPECT_EQ(std::string::npos, run.mLog.find("summoned")) << run.mLog;
    EXPECT_EQ(std::string::npos, run.mLog.find("UFOEntryShell on page")) << "the menu never opens";
}

} // namespace
