// The demo's least AI humans on the AI schedule: each perceives and acts
// once in every three polls at a phase of its own, and the body Zeth wears is
// off the schedule while it wears it. The run's debug output lists the
// schedule as the run ends.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

using QorvTest::SDemoRun;

// The level's humans; each stands from the level's load to the end of the run.
const std::vector<std::string> kDummies = {"Dummy1", "Dummy2", "Dummy3", "Dummy4", "Civ1",
                                           "Civ2",   "Civ3",   "Soldier1", "Soldier2"};

struct SEntry
{
    unsigned long frequency = 0;
    unsigned long phase = 0;
    unsigned long long lastRan = 0;
};

struct SAgent
{
    SEntry perceive;
    SEntry behaviour;
};

struct SSchedule
{
    unsigned long long poll = 0;
    std::map<std::string, SAgent> agents;
};

// The schedule the run's debug output lists at its end.
SSchedule scheduleAtEnd(const std::string& log)
{
    SSchedule schedule;
    std::smatch match;
    if (std::regex_search(log, match, std::regex("AI: schedule at poll (\\d+)\n")))
        schedule.poll = std::stoull(match[1]);
    const std::regex line("AI: (\\w+): perceive every (\\d+), phase (\\d+), last ran at poll (\\d+); behaviour "
                          "every (\\d+), phase (\\d+), last ran at poll (\\d+)\n");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
    {
        SAgent& agent = schedule.agents[(*it)[1]];
        agent.perceive = {std::stoul((*it)[2]), std::stoul((*it)[3]), std::stoull((*it)[4])};
        agent.behaviour = {std::stoul((*it)[5]), std::stoul((*it)[6]), std::stoull((*it)[7])};
    }
    return schedule;
}

// Every third poll, in the polls whose count leaves the phase: the last run
// is one of the last three polls, and the one the phase names.
void expectEveryThirdPoll(const SEntry& entry, unsigned long long poll, const std::string& what)
{
    EXPECT_EQ(3u, entry.frequency) << what;
    EXPECT_LT(entry.phase, 3u) << what;
    EXPECT_GT(entry.lastRan + 3, poll) << what;
    EXPECT_LE(entry.lastRan, poll) << what;
    EXPECT_EQ(entry.phase, entry.lastRan % 3) << what;
}

QORV_DEMO_STOPS("--log-level debug", QorvTest::kBrainBattleFrames, QorvTest::kBodySnatchWalkFrames);

TEST(DemoAISchedule, EachHumanPerceivesAndActsInOneOfEveryThreePolls)
{
    const SDemoRun& run = QorvTest::DemoRun(QorvTest::kBrainBattleFrames, "--log-level debug");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const SSchedule schedule = scheduleAtEnd(run.mLog);
    ASSERT_GT(schedule.poll, 3u) << run.mLog;
    EXPECT_EQ(kDummies.size(), schedule.agents.size()) << run.mLog;
    for (const std::string& dummy : kDummies)
    {
        const auto found = schedule.agents.find(dummy);
        ASSERT_NE(schedule.agents.end(), found) << dummy << " is on the schedule\n" << run.mLog;
        expectEveryThirdPoll(found->second.perceive, schedule.poll, dummy + " perceives");
        expectEveryThirdPoll(found->second.behaviour, schedule.poll, dummy + " acts");
    }
}

TEST(DemoAISchedule, TheBodyZethWearsIsOffTheScheduleTheOthersStayOn)
{
    const SDemoRun& run = QorvTest::DemoRun(QorvTest::kBodySnatchWalkFrames, "--log-level debug");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    ASSERT_NE(std::string::npos, run.mLog.find("Lua: Level2.stream: Zeth took over Dummy1\n")) << run.mLog;
    ASSERT_EQ(std::string::npos, run.mLog.find("Zeth left Dummy1")) << "still worn";
    const SSchedule schedule = scheduleAtEnd(run.mLog);
    EXPECT_EQ(0u, schedule.agents.count("Dummy1")) << run.mLog;
    for (const std::string& dummy : kDummies)
        if (dummy != "Dummy1")
        {
            const auto found = schedule.agents.find(dummy);
            ASSERT_NE(schedule.agents.end(), found) << dummy << "\n" << run.mLog;
            expectEveryThirdPoll(found->second.perceive, schedule.poll, dummy + " perceives");
            expectEveryThirdPoll(found->second.behaviour, schedule.poll, dummy + " acts");
        }
}

} // namespace
