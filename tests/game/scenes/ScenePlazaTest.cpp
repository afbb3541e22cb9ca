// The plaza south-west of TargetBarrel, each story a scene
// of Level2.stream with demo.ini that wakes the plaza as the open world does
// after the mission ("the plaza wakes"):
// - plaza: the three placed locals are handed over to stroll "PlazaNav", the
//   locator "Lookout" sends Local4 to "GateWP", whence it tails Zeth2, the
//   controller "Plaza" fills its three spots by the Bench and the group
//   "Crowd" adds three strollers. They chat, a local takes the Bench, and
//   TargetBarrel's blast sends them running, each placed local farther from
//   the barrel 2 s after its flight than at the wake.
//
// The humans' strolls draw on the run's random numbers, which any change to
// the AI moves: the checks hold orders, counts and bounds, not who does what when.
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using QorvTest::CountInLog;
using QorvTest::SceneRun;
using QorvTest::SSceneRun;

const std::string kLevelLine = "Lua: Level2.stream: ";
const std::string kWake = kLevelLine + "the plaza wakes";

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

// The number after `prefix` on its line, which must end in `unit`.
void expectNumberAfter(const std::string& log, const std::string& prefix, const std::string& unit, double& number)
{
    const size_t at = log.find(prefix);
    ASSERT_NE(std::string::npos, at) << log;
    const char* begin = log.c_str() + at + prefix.size();
    char* end = nullptr;
    number = std::strtod(begin, &end);
    ASSERT_NE(begin, end) << log.substr(at, 60);
    EXPECT_EQ(0, log.compare(size_t(end - log.c_str()), unit.size(), unit)) << log.substr(at, 60);
}

const SSceneRun& plazaRun()
{
    return SceneRun("plaza");
}

TEST(ScenePlazaLocals, ThePlazaWakesOnce)
{
    const SSceneRun& run = plazaRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t wake = log.find(kWake + "\n");
    ASSERT_NE(std::string::npos, wake) << log;
    const std::string before = log.substr(0, wake);
    EXPECT_EQ(std::string::npos, before.find("AISpawn: ")) << "nothing of the plaza before the wake";
    for (const char* name : {"Local1", "Local2", "Local3", "Local4", "@LocalStandType"})
        EXPECT_EQ(std::string::npos, before.find(name)) << name << " acts before the wake";

    for (const char* name : kPlaced)
    {
        const std::string handed = std::string("AISpawn: ") + name + " handed over\n";
        EXPECT_EQ(1u, CountInLog(log, handed)) << name;
        EXPECT_EQ(1u, distancesOf(log, name, wake).size() - distancesOf(log, name, log.find(kBlast + "\n")).size())
            << name << " reports once at the wake";
        EXPECT_LT(log.find(kLevelLine + name + " is ", wake), log.find(handed, wake))
            << name << " reports where it stands before it is handed over";
    }
    EXPECT_EQ(1u, CountInLog(log, "AISpawn: Lookout triggered\n"));
    EXPECT_EQ(1u, CountInLog(log, "AISpawn: Plaza spawned")) << "the controller spawns once";
    EXPECT_EQ(1u, CountInLog(log, "AISpawn: Plaza spawned 3\n")) << log.substr(wake);
    QorvTest::ExpectInOrder(log, {kWake, "AISpawn: Lookout triggered", "AISpawn: Plaza spawned 3", kBlast});
}

TEST(ScenePlazaLocals, TheyChatAndALocalTakesTheBenchBeforeTheBlast)
{
    const SSceneRun& run = plazaRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t wake = log.find(kWake + "\n");
    const size_t blast = log.find(kBlast + "\n");
    ASSERT_NE(std::string::npos, wake) << log;
    ASSERT_NE(std::string::npos, blast) << log.substr(wake);

    size_t chats = 0;
    for (const char* a : kStrollers)
        for (const char* b : kStrollers)
            chats += CountInLog(log, std::string("AIHuman: ") + a + " chats with " + b + "\n");
    // Any local of the plaza may take it, a placed one or one of the
    // controller's; never one of the crowd, whose archetype does not interact.
    const std::string bench = " interacts with Bench\n";
    const size_t firstBench = log.find(bench, wake);
    ASSERT_NE(std::string::npos, firstBench) << log.substr(wake);
    const size_t line = log.rfind("\nAIHuman: ", firstBench) + 1;
    EXPECT_EQ(std::string::npos, log.substr(line, firstBench - line).find("@CrowdType_"))
        << log.substr(line, firstBench + bench.size() - line);
    EXPECT_GE(chats, 1u) << log.substr(wake);
    EXPECT_LT(firstBench, blast) << "the Bench is taken before TargetBarrel blows up";
}

TEST(ScenePlazaLocals, TargetBarrelsBlastSendsThePlacedLocalsRunningFartherAway)
{
    const SSceneRun& run = plazaRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t wake = log.find(kWake + "\n");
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

// A second into the wake the group "Crowd" adds three strollers of their own
// archetype, which neither chat nor take the Bench, though they have strolled
// the 20 s after which a local looks for it: the locals keep it.
TEST(ScenePlazaLocals, TheCrowdJoinsOnceAfterTheWakeAndLeavesTheBenchToTheLocals)
{
    const SSceneRun& run = plazaRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const std::string spawned = kLevelLine + "Crowd spawned 3";
    EXPECT_EQ(1u, CountInLog(log, kLevelLine + "Crowd spawned"));
    EXPECT_EQ(1u, CountInLog(log, spawned + "\n"));
    QorvTest::ExpectInOrder(log, {kWake, spawned, kBlast});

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
        EXPECT_EQ(0u, CountInLog(log, "AIHuman: " + name + " chats with ")) << name;
        EXPECT_EQ(0u, CountInLog(log, "AIHuman: " + name + " interacts with ")) << name;
        EXPECT_EQ(0u, CountInLog(log, " chats with " + name + "\n")) << name;
    }
}

// Zeth2, put at "TailSpot" at the wake, is tailed by the lookout from
// "GateWP" on, within 3 m of it 5 s later.
TEST(ScenePlazaLocals, TheLookoutTailsZeth2FromTheGate)
{
    const SSceneRun& run = plazaRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const std::string follows = kLevelLine + "Lookout follows Zeth2";
    EXPECT_EQ(1u, CountInLog(log, follows + "\n")) << "only the first arrival counts";
    EXPECT_EQ(1u, CountInLog(log, kLevelLine + "Lookout is "));
    QorvTest::ExpectInOrder(log, {kWake, "AISpawn: Lookout triggered", follows});
    EXPECT_GT(log.find(kLevelLine + "Lookout is "), log.find(follows + "\n"));
    double metres = -1.0;
    expectNumberAfter(log, kLevelLine + "Lookout is ", " m from Zeth2\n", metres);
    EXPECT_GE(metres, 0.0);
    EXPECT_LE(metres, 3.0) << "the lookout keeps close behind Zeth2";
}

} // namespace
