// The alien's powers on the plaza after the mission: Zeth hypnotises Local1
// through the psychokinesis menu and its daze spreads to the locals about it;
// then the zombie gun turns Dummy4 by the lookout, and the zombie's bite turns
// the nearest local.
//
// The locals' strolls draw on the run's random numbers, which move with any
// change to the story before them: the checks hold orders, counts and bounds.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

QORV_DEMO_STOPS("", QorvTest::kPlazaDazeFrames, QorvTest::kPlazaZombieAimFrames, QorvTest::kPlazaZombieFrames,
                QorvTest::kPlazaFrames);

using QorvTest::kLevelLine;

const std::string kHypnotised = "AIHuman: Local1 hypnotised, level 0\n";
const std::string kDistracted = " distracted by Local1, depth 0\n";
const std::string kZombieStaged = kLevelLine + "Zeth faces Dummy4 by the lookout\n";
const std::string kDummy4Turned = "AIHuman: Dummy4 turned into a zombie\n";

// The world's zombie tint (40, 255, 40) added to the figure's grey and lit:
// green with little red and less blue. The ground's green checker has more of both.
bool isZombieGreen(int r, int g, int b)
{
    return g >= 40 && 3 * b < g && 10 * r < 7 * g;
}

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
    const size_t wake = log.find(QorvTest::kPlazaWakeLine + "\n");
    ASSERT_NE(std::string::npos, wake) << log;
    EXPECT_EQ(std::string::npos, log.substr(0, wake).find(" hypnotised")) << "nobody is hypnotised before the plaza";
    QorvTest::ExpectInOrder(log.substr(wake),
                            {QorvTest::kPlazaWakeLine, kLevelLine + "Zeth faces Local1",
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
    ASSERT_NE(std::string::npos, hypnotised) << daze.mLog.substr(daze.mLog.find(QorvTest::kPlazaWakeLine + "\n"));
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

// The zombie gun's target at StageB is held where it turns until the
// mission's reload; on the plaza Dummy4 turns again and goes free: it fights
// the nearest human, the lookout, and its bite turns a placed local.
TEST(DemoPlazaPowers, Dummy4TurnsByTheLookoutAndItsBiteTurnsTheNearestLocal)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kPlazaFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t staged = log.find(kZombieStaged);
    ASSERT_NE(std::string::npos, staged) << log.substr(log.find(QorvTest::kPlazaWakeLine + "\n"));
    EXPECT_LT(log.find(kLevelLine + "Zeth back by the square"), staged);
    EXPECT_EQ(1u, QorvTest::CountInLog(log.substr(0, staged), kDummy4Turned)) << "StageB's turn";
    EXPECT_EQ(0u, QorvTest::CountInLog(log.substr(0, staged), kLevelLine + "Dummy4 fights")) << "held at StageB";

    const size_t turned = log.find(kDummy4Turned, staged);
    ASSERT_NE(std::string::npos, turned) << log.substr(staged);
    const size_t fights = log.find(kLevelLine + "Dummy4 fights\n", turned);
    ASSERT_NE(std::string::npos, fights) << log.substr(turned);
    // The first turn after Dummy4's is its bite's.
    const std::string suffix = " turned into a zombie\n";
    const size_t bite = log.find(suffix, fights);
    ASSERT_NE(std::string::npos, bite) << log.substr(turned);
    const size_t line = log.rfind('\n', bite) + 1;
    const std::string prefix = "AIHuman: ";
    ASSERT_EQ(0, log.compare(line, prefix.size(), prefix)) << log.substr(line, bite - line);
    const std::string name = log.substr(line + prefix.size(), bite - line - prefix.size());
    const std::set<std::string> locals = {"Local1", "Local2", "Local3", "Local4"};
    EXPECT_EQ(1u, locals.count(name)) << name << " is no placed local of the plaza";
    EXPECT_EQ(1u, QorvTest::CountInLog(log, prefix + name + suffix)) << "one bite turns it";
}

// Just before the shot Dummy4 stands in view 0 as it always looks; 2 s after
// its turn, before its bite, it runs in view 0 in the zombie's colour, the one
// zombie there.
TEST(DemoPlazaPowers, TwoSecondsAfterItsTurnDummy4ShowsTheZombieColourInViewZero)
{
    const QorvTest::SDemoRun& aim = QorvTest::DemoRun(QorvTest::kPlazaZombieAimFrames);
    const QorvTest::SDemoRun& zombie = QorvTest::DemoRun(QorvTest::kPlazaZombieFrames);
    for (const QorvTest::SDemoRun* shot : {&aim, &zombie})
    {
        ASSERT_EQ(0, shot->miStatus) << shot->mLog;
        ASSERT_GT(shot->View(0).w, 0u) << shot->mLog;
    }
    const size_t staged = aim.mLog.find(kZombieStaged);
    ASSERT_NE(std::string::npos, staged) << aim.mLog.substr(aim.mLog.find(QorvTest::kPlazaWakeLine + "\n"));
    EXPECT_EQ(std::string::npos, aim.mLog.find(kDummy4Turned, staged)) << "not shot yet";
    const size_t turned = zombie.mLog.find(kDummy4Turned, zombie.mLog.find(kZombieStaged));
    ASSERT_NE(std::string::npos, turned) << zombie.mLog.substr(staged);
    EXPECT_EQ(std::string::npos, zombie.mLog.find(" turned into a zombie\n", turned + kDummy4Turned.size()))
        << "no bite yet";

    EXPECT_EQ(0u, aim.Count(aim.View(0), isZombieGreen)) << "no zombie in view before the shot";
    EXPECT_GE(zombie.Count(zombie.View(0), isZombieGreen), 10u) << "Dummy4 in the zombie's colour";
}

} // namespace
