// The demo's least AI humans on the AI schedule: they stand from the second
// level's first tick, so the first poll that finds agents counts them all.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

using QorvTest::SDemoRun;

// The level's humans; each stands from the level's load to the end of the run.
const std::vector<std::string> kDummies = {"Dummy1", "Dummy2", "Dummy3", "Dummy4", "Civ1",
                                           "Civ2",   "Civ3",   "Soldier1", "Soldier2"};

QORV_DEMO_STOPS("", QorvTest::kSquareCalmFrames);

TEST(DemoAISchedule, TheFirstPollWithAgentsCountsEveryHumanOfTheLevel)
{
    const SDemoRun& run = QorvTest::DemoRun(QorvTest::kSquareCalmFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    // The spawn point's first passer-by comes in the same first tick.
    const std::string line = "AI: " + std::to_string(kDummies.size() + 1) +
                             " agents on the schedule, perceive and behaviour every 3 ticks\n";
    const size_t loaded = run.mLog.find("Game: level \"Level2.stream\" loaded");
    ASSERT_NE(std::string::npos, loaded) << run.mLog;
    const size_t counted = run.mLog.find(line);
    ASSERT_NE(std::string::npos, counted) << run.mLog;
    EXPECT_GT(counted, loaded);
    const std::regex report("AI: \\d+ agents? on the schedule");
    EXPECT_EQ(1, std::distance(std::sregex_iterator(run.mLog.begin(), run.mLog.end(), report), std::sregex_iterator()))
        << "once per level load";
    for (const std::string& dummy : kDummies)
        EXPECT_LT(run.mLog.find("Props: " + dummy + " spawned at "), counted) << dummy << " stands by then";
    EXPECT_LT(run.mLog.find("Heat: @CivilianPoint_0 spawned at "), counted) << "the first passer-by stands by then";
}

} // namespace
