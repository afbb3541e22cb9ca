// The alien's powers on the plaza after the mission: Zeth hypnotises Local1
// through the psychokinesis menu and its daze spreads to the locals about it.
//
// The locals' strolls draw on the run's random numbers, which move with any
// change to the story before them: the checks hold orders, counts and bounds.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

QORV_DEMO_STOPS("", QorvTest::kPlazaDazeFrames, QorvTest::kPlazaFrames);

using QorvTest::kLevelLine;

const std::string kPowersWake = kLevelLine + "back in the open world\n";
const std::string kHypnotised = "AIHuman: Local1 hypnotised, level 0\n";
const std::string kDistracted = " distracted by Local1, depth 0\n";

// The names before " distracted by Local1, depth 0" from `from` on.
std::multiset<std::string> distractedFrom(const std::string& log, size_t from)
{
    std::multiset<std::string> names;
    for (size_t at = log.find(kDistracted, from); at != std::string::npos; at = log.find(kDistracted, at + 1))
    {
        const size_t line = log.rfind('\n', at) + 1;
        const std::string prefix = "AIHuman: ";
        if (log.compare(line, prefix.size(), prefix) == 0)
            names.insert(log.substr(line + prefix.size(), at - line - prefix.size()));
    }
    return names;
}

TEST(DemoPlazaPowers, ZethHypnotisesLocal1ThroughTheMenuAndTheScriptHearsIt)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kPlazaFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t wake = log.find(kPowersWake);
    ASSERT_NE(std::string::npos, wake) << log;
    EXPECT_EQ(std::string::npos, log.substr(0, wake).find(" hypnotised")) << "nobody is hypnotised before the plaza";
    QorvTest::ExpectInOrder(log.substr(wake),
                            {kPowersWake.substr(0, kPowersWake.size() - 1), kLevelLine + "Zeth faces Local1",
                             kLevelLine + "GBL_PKPickupAttempted Local1", "Shell: ZethMenus on page pk_human",
                             "BrainBattle: engaged, hypnotise, 3 targets", kHypnotised.substr(0, kHypnotised.size() - 1),
                             kLevelLine + "Local1 hypnotized true", kLevelLine + "Zeth back by the square"});
    EXPECT_EQ(1u, QorvTest::CountInLog(log, " hypnotised, level ")) << "one hypnosis";
    EXPECT_EQ(1u, QorvTest::CountInLog(log, kLevelLine + "Local1 hypnotized true\n"));
    EXPECT_EQ(0u, QorvTest::CountInLog(log, " hypnotized false")) << "the event reads its own hypnosis";
}

// Local1's daze (depth 1) spreads at depth 0 to locals within its 5 m, each
// once within 2 s; they spread it no further, and it never comes back to
// Local1.
TEST(DemoPlazaPowers, TheDazeSpreadsOnceToTheLocalsAboutLocal1WithinTwoSeconds)
{
    const QorvTest::SDemoRun& daze = QorvTest::DemoRun(QorvTest::kPlazaDazeFrames);
    ASSERT_EQ(0, daze.miStatus) << daze.mLog;
    const size_t hypnotised = daze.mLog.find(kHypnotised);
    ASSERT_NE(std::string::npos, hypnotised) << daze.mLog.substr(daze.mLog.find(kPowersWake));
    const std::multiset<std::string> early = distractedFrom(daze.mLog, hypnotised);
    EXPECT_GE(early.size(), 1u) << daze.mLog.substr(hypnotised);
    EXPECT_EQ(0u, early.count("Local1")) << "the source is not distracted by itself";
    // Any human about Local1 catches it: a local, one of the crowd, a passer-by.
    for (const std::string& name : early)
        EXPECT_EQ(1u, early.count(name)) << name << " is distracted once";
    EXPECT_EQ(std::string::npos, daze.mLog.substr(0, hypnotised).find(kDistracted)) << "nothing before the hypnosis";

    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kPlazaFrames);
    ASSERT_EQ(0, run.miStatus);
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "AIHuman: Local1 distracted by ")) << "the source never catches its own";
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, ", depth 1\n")) << "depth 0 spreads no further";
}

} // namespace
