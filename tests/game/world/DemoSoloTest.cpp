// The solo leg of the demo (Solo on the front end, data/demo_solo.input): on
// UFOPad1 the alien summons the saucer from its entry menu, opens the menu
// again in the saucer's zone and flies in, leaves, summons the mech and
// climbs into it, taking two of the three energy cells on its walk to the
// mech; the README shows the run's lines. The two-player run summons
// nothing: the vehicles take only one player.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Zeth walks from UFOPad1 toward the mech from frame 1290 and touches Cell1
// at about frame 1294, Cell2 ten frames later.
constexpr long kSoloBeforeCellsFrames = 1290;
constexpr long kSoloCellTextFrames = 1312;

QORV_DEMO_STOPS(QorvTest::DemoSoloOptions(), kSoloBeforeCellsFrames, kSoloCellTextFrames, QorvTest::kSoloFrames);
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

// Cell1 and Cell2 lie on the walk and are taken, Cell3 lies aside and stays.
// The item window "TextWindow_ItemAcquired" shows "Energy cell acquired".
TEST(DemoSolo, TheWalkToTheMechTakesTwoEnergyCellsAndShowsTheirText)
{
    const QorvTest::SDemoRun& run = soloRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string line = "Lua: Level2.stream: GBL_OnPickupObtained Cell 6";
    const std::string cell = line + "\n";
    QorvTest::ExpectInOrder(run.mLog,
                            {"UFO: player 0 left", line, line, "Lua: Level2.stream: GBL_OnGorboEntered Gorbo"});
    size_t cells = 0;
    for (size_t at = run.mLog.find(cell); at != std::string::npos; at = run.mLog.find(cell, at + 1))
        ++cells;
    EXPECT_EQ(2u, cells) << run.mLog;

    const QorvTest::SDemoRun& before = QorvTest::DemoRun(kSoloBeforeCellsFrames, QorvTest::DemoSoloOptions());
    const QorvTest::SDemoRun& shown = QorvTest::DemoRun(kSoloCellTextFrames, QorvTest::DemoSoloOptions());
    ASSERT_EQ(0, before.miStatus) << before.mLog;
    ASSERT_EQ(0, shown.miStatus) << shown.mLog;
    EXPECT_EQ(std::string::npos, before.mLog.find(cell)) << before.mLog;
    ASSERT_NE(std::string::npos, shown.mLog.find(cell)) << shown.mLog;
    // The window's translucent dark box and the tops of its glyphs, above
    // the notifier's box.
    const auto dark = [](int r, int g, int b) { return std::max({r, g, b}) <= 95 && std::min({r, g, b}) >= 30; };
    const auto white = [](int r, int g, int b) { return r >= 230 && g >= 230 && b >= 230; };
    const QorvTest::SViewRect band{180, 80, 120, 20};
    EXPECT_GE(shown.Count(band, dark), 1000u) << "the window's box";
    EXPECT_GE(shown.Count(band, white), 30u) << "the glyphs of \"Energy cell acquired\"";
    EXPECT_LT(before.Count(band, dark), 100u) << "no box before the cell";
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
