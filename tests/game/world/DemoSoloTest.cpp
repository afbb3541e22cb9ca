// The solo leg of the demo (Solo on the front end, data/demo_solo.input): on
// UFOPad1 the alien summons the saucer from its entry menu, opens the menu
// again in the saucer's zone and flies in, leaves, summons the mech and
// climbs into it; the README shows the run's lines. The two-player run
// summons nothing: the vehicles take only one player.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const QorvTest::SDemoRun& soloRun()
{
    return QorvTest::DemoRun(QorvTest::kSoloFrames, "--input " + QorvTest::DemoSoloInputPath());
}

// Each line is found after the one before it.
void expectInOrder(const std::string& log, const std::vector<std::string>& lines)
{
    size_t from = 0;
    for (const std::string& line : lines)
    {
        const size_t at = log.find(line + "\n", from);
        ASSERT_NE(std::string::npos, at) << "\"" << line << "\" missing or out of order in\n" << log;
        from = at + line.size();
    }
}

// The indented lines under the README's solo command.
std::vector<std::string> readmeSoloLines()
{
    std::ifstream in(std::filesystem::path(QORV_FUZZ_SEEDS).parent_path().parent_path() / "README.md");
    const std::string command = "    $ build/debug/app/qorv --headless --frames " +
                                std::to_string(QorvTest::kSoloFrames) + " --input data/demo_solo.input";
    std::vector<std::string> lines;
    std::string line;
    bool inside = false;
    while (std::getline(in, line))
    {
        if (line == command)
        {
            inside = true;
            continue;
        }
        if (!inside)
            continue;
        if (line.rfind("    ", 0) != 0)
            break;
        lines.push_back(line.substr(4));
    }
    return lines;
}

TEST(DemoSolo, TheLonePlayerSummonsTheSaucerFliesInAndOutThenTakesTheMech)
{
    const QorvTest::SDemoRun& run = soloRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    expectInOrder(run.mLog, {"Lua: SHELL_WII_WIDE.STREAM: Solo", "ReadIniFile: demo_solo.ini read",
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
    const std::vector<std::string> expected = readmeSoloLines();
    ASSERT_GT(expected.size(), 5u);
    const QorvTest::SDemoRun& run = soloRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    expectInOrder(run.mLog, expected);
}

TEST(DemoSolo, TheTwoPlayerRunSummonsNothing)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kReadmeFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    EXPECT_EQ(std::string::npos, run.mLog.find("summoned")) << run.mLog;
    EXPECT_EQ(std::string::npos, run.mLog.find("UFOEntryShell on page")) << "the menu never opens";
}

} // namespace
