// The plaza's locals: asleep through the story and the mission, they wake
// when play is back in the open world. The three placed ones are handed over
// to stroll "PlazaNav", the locator "Lookout" sends Local4 to "GateWP" and the
// controller "Plaza" fills its three spots by the Bench; 10 s later the group
// "Crowd" adds three strollers. They chat, one takes the Bench, and
// TargetBarrel's blast sends them running, each placed local farther from the
// barrel 2 s after its flight than at the wake.
//
// The random draws after the wake move with any change to the story before
// it, so the checks hold orders, counts and bounds, not who does what when.
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

QORV_DEMO_STOPS("", QorvTest::kPlazaFrames);

using QorvTest::kLevelLine;

const char* const kPlaced[] = {"Local1", "Local2", "Local3"};
const char* const kStrollers[] = {"Local1", "Local2", "Local3", "Local4"};

// Whole lines, as ExpectInOrder takes them; found with their newline.
const std::string kBlast = kLevelLine + "TargetBarrel blows up by the plaza";

// The distances "<name> is N m from TargetBarrel" reports from `from` on, in log order.
std::vector<double> distancesOf(const std::string& log, const std::string& name, size_t from)
{
    std::vector<double> found;
    const std::string line = kLevelLine + name + " is ";
    for (size_t at = log.find(line, from); at != std::string::npos; at = log.find(line, at + 1))
        found.push_back(std::strtod(log.c_str() + at + line.size(), nullptr));
    return found;
}

const QorvTest::SDemoRun& plazaRun()
{
    return QorvTest::DemoRun(QorvTest::kPlazaFrames);
}

TEST(DemoLocals, ThePlazaSleepsUntilTheMissionIsOverAndThenWakesOnce)
{
    const QorvTest::SDemoRun& run = plazaRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t wake = log.find(QorvTest::kPlazaWakeLine + "\n");
    ASSERT_NE(std::string::npos, wake) << log;
    const std::string before = log.substr(0, wake);
    EXPECT_EQ(std::string::npos, before.find("AISpawn: ")) << "nothing of the plaza before the wake";
    for (const char* name : {"Local1", "Local2", "Local3", "Local4", "@LocalStandType"})
        EXPECT_EQ(std::string::npos, before.find(name)) << name << " acts before the wake";

    for (const char* name : kPlaced)
    {
        const std::string handed = std::string("AISpawn: ") + name + " handed over\n";
        EXPECT_EQ(1u, QorvTest::CountInLog(log, handed)) << name;
        EXPECT_EQ(1u, distancesOf(log, name, wake).size() - distancesOf(log, name, log.find(kBlast + "\n")).size())
            << name << " reports once at the wake";
        EXPECT_LT(log.find(kLevelLine + name + " is ", wake), log.find(handed, wake))
            << name << " reports where it stands before it is handed over";
    }
    EXPECT_EQ(1u, QorvTest::CountInLog(log, "AISpawn: Lookout triggered\n"));
    EXPECT_EQ(1u, QorvTest::CountInLog(log, "AISpawn: Plaza spawned")) << "the controller spawns once";
    EXPECT_EQ(1u, QorvTest::CountInLog(log, "AISpawn: Plaza spawned 3\n")) << log.substr(wake);
    QorvTest::ExpectInOrder(log, {QorvTest::kPlazaWakeLine, "AISpawn: Lookout triggered", "AISpawn: Plaza spawned 3", kBlast});
}

TEST(DemoLocals, TheyChatAndOneTakesTheBenchBeforeTheBlast)
{
    const QorvTest::SDemoRun& run = plazaRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t wake = log.find(QorvTest::kPlazaWakeLine + "\n");
    const size_t blast = log.find(kBlast + "\n");
    ASSERT_NE(std::string::npos, wake) << log;
    ASSERT_NE(std::string::npos, blast) << log.substr(wake);

    size_t chats = 0;
    for (const char* a : kStrollers)
        for (const char* b : kStrollers)
            chats += QorvTest::CountInLog(log, std::string("AIHuman: ") + a + " chats with " + b + "\n");
    // Any local of the plaza may take it: a placed one, one of the controller's
    // or of the van's; never one of the crowd, whose archetype does not interact.
    const std::string bench = " interacts with Bench\n";
    const size_t firstBench = log.find(bench, wake);
    ASSERT_NE(std::string::npos, firstBench) << log.substr(wake);
    const size_t line = log.rfind("\nAIHuman: ", firstBench) + 1;
    EXPECT_EQ(std::string::npos, log.substr(line, firstBench - line).find("@CrowdType_"))
        << log.substr(line, firstBench + bench.size() - line);
    EXPECT_GE(chats, 1u) << log.substr(wake);
    EXPECT_LT(firstBench, blast) << "the Bench is taken before TargetBarrel blows up";
}

TEST(DemoLocals, TargetBarrelsBlastSendsThePlacedLocalsRunningFartherAway)
{
    const QorvTest::SDemoRun& run = plazaRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t wake = log.find(QorvTest::kPlazaWakeLine + "\n");
    const size_t blast = log.find(kBlast + "\n");
    ASSERT_NE(std::string::npos, blast) << log;
    ASSERT_NE(std::string::npos, log.find(kLevelLine + "TargetBarrel died, ", blast)) << log.substr(blast);
    for (const char* name : kPlaced)
    {
        const std::string flees = kLevelLine + name + " flees\n";
        EXPECT_EQ(std::string::npos, log.substr(0, blast).find(flees)) << name << " ran before the blast";
        const size_t fled = log.find(flees, blast);
        ASSERT_NE(std::string::npos, fled) << name << "\n" << log.substr(blast);
        const std::vector<double> atWake = distancesOf(log, name, wake);
        const std::vector<double> after = distancesOf(log, name, fled);
        ASSERT_FALSE(atWake.empty()) << name;
        ASSERT_EQ(1u, after.size()) << name << " reports once, 2 s after its first flight";
        EXPECT_GT(after.front(), atWake.front()) << name;
    }
}

// 10 s into the wake the group "Crowd" adds three strollers of their own
// archetype, which neither chat nor take the Bench: the locals keep it.
TEST(DemoLocals, TheCrowdJoinsOnceAfterTheWakeAndLeavesTheBenchToTheLocals)
{
    const QorvTest::SDemoRun& run = plazaRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const std::string spawned = kLevelLine + "Crowd spawned 3";
    EXPECT_EQ(1u, QorvTest::CountInLog(log, kLevelLine + "Crowd spawned"));
    EXPECT_EQ(1u, QorvTest::CountInLog(log, spawned + "\n"));
    QorvTest::ExpectInOrder(log, {QorvTest::kPlazaWakeLine, spawned, kBlast});

    const size_t at = log.find(spawned + "\n");
    ASSERT_NE(std::string::npos, at) << log;
    const std::string member = "@CrowdType_";
    EXPECT_EQ(std::string::npos, log.substr(0, at).find(member)) << "no crowd before the spawn";
    std::set<std::string> names;
    for (size_t found = log.find(member); found != std::string::npos; found = log.find(member, found + 1))
        names.insert(log.substr(found, log.find_first_not_of("0123456789abcdef", found + member.size()) - found));
    EXPECT_FALSE(names.empty()) << "the crowd takes fright at the blast\n" << log.substr(at);
    EXPECT_LE(names.size(), 3u) << log.substr(at);
    for (const std::string& name : names)
    {
        EXPECT_EQ(0u, QorvTest::CountInLog(log, "AIHuman: " + name + " chats with ")) << name;
        EXPECT_EQ(0u, QorvTest::CountInLog(log, "AIHuman: " + name + " interacts with ")) << name;
        EXPECT_EQ(0u, QorvTest::CountInLog(log, " chats with " + name + "\n")) << name;
    }
}

// Zeth2, put by the plaza at the wake, is tailed by the lookout from
// "GateWP" on, within 3 m of it 5 s later.
TEST(DemoLocals, TheLookoutTailsZeth2FromTheGate)
{
    const QorvTest::SDemoRun& run = plazaRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t wake = log.find(QorvTest::kPlazaWakeLine + "\n");
    const size_t blast = log.find(kBlast + "\n");
    ASSERT_NE(std::string::npos, wake) << log;
    ASSERT_NE(std::string::npos, blast) << log.substr(wake);

    const std::string follows = kLevelLine + "Lookout follows Zeth2\n";
    const std::string tails = kLevelLine + "Lookout is ";
    EXPECT_EQ(1u, QorvTest::CountInLog(log, follows)) << "only the first arrival counts";
    EXPECT_EQ(1u, QorvTest::CountInLog(log, tails));
    QorvTest::ExpectInOrder(log, {QorvTest::kPlazaWakeLine, "AISpawn: Lookout triggered", follows.substr(0, follows.size() - 1)});
    const size_t at = log.find(tails);
    ASSERT_NE(std::string::npos, at) << log.substr(wake);
    ASSERT_GT(at, log.find(follows));
    const char* number = log.c_str() + at + tails.size();
    char* end = nullptr;
    const double metres = std::strtod(number, &end);
    ASSERT_NE(number, end) << log.substr(at, 60);
    const std::string unit = " m from Zeth2\n";
    EXPECT_EQ(0, log.compare(size_t(end - log.c_str()), unit.size(), unit)) << log.substr(at, 60);
    EXPECT_GE(metres, 0.0);
    EXPECT_LE(metres, 3.0) << "the lookout keeps close behind Zeth2";
}

} // namespace
