// The plaza south-west of TargetBarrel and its vehicles, each story a scene
// of Level2.stream with demo.ini that wakes the plaza as the open world does
// after the mission ("the plaza wakes"):
// - plaza: the three placed locals are handed over to stroll "PlazaNav", the
//   locator "Lookout" sends Local4 to "GateWP", whence it tails Zeth2, the
//   controller "Plaza" fills its three spots by the Bench and the group
//   "Crowd" adds three strollers. They chat, a local takes the Bench, and
//   TargetBarrel's blast sends them running, each placed local farther from
//   the barrel 2 s after its flight than at the wake.
// - hypnosis: Zeth hypnotises Local1 through the psychokinesis menu and its
//   daze spreads to the humans about it.
// - zombie: the zombie gun turns Dummy4 by the lookout, and its bite turns a
//   placed local.
// - cabs: Cab1 and Cab2 wander the road round the plaza and honk.
// - vehicles: the van lets out its passengers, the bomber plants its bomb and
//   Tank1 sweeps its gun.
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

const std::string kHypnotised = "AIHuman: Local1 hypnotised, level 0\n";
const std::string kDistracted = " distracted by Local1, depth 0\n";

// The names before " distracted by Local1, depth 0" from `from` to `to`.
std::multiset<std::string> distracted(const std::string& log, size_t from, size_t to)
{
    std::multiset<std::string> names;
    for (size_t at = log.find(kDistracted, from); at < to; at = log.find(kDistracted, at + 1))
    {
        const size_t line = log.rfind('\n', at) + 1;
        const std::string prefix = "AIHuman: ";
        if (log.compare(line, prefix.size(), prefix) == 0)
            names.insert(log.substr(line + prefix.size(), at - line - prefix.size()));
    }
    return names;
}

TEST(ScenePlazaHypnosis, ZethHypnotisesLocal1ThroughTheMenuAndTheScriptHearsIt)
{
    const SSceneRun& run = SceneRun("hypnosis");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    QorvTest::ExpectInOrder(log, {kWake, kLevelLine + "Zeth faces Local1", kLevelLine + "GBL_PKPickupAttempted Local1",
                                  "Shell: ZethMenus on page pk_human", "BrainBattle: engaged, hypnotise, 3 targets",
                                  kHypnotised.substr(0, kHypnotised.size() - 1), kLevelLine + "Local1 hypnotized true",
                                  kLevelLine + "Zeth back by the square"});
    EXPECT_EQ(1u, CountInLog(log, " hypnotised, level ")) << "one hypnosis";
    EXPECT_EQ(1u, CountInLog(log, kLevelLine + "Local1 hypnotized true\n"));
    EXPECT_EQ(0u, CountInLog(log, " hypnotized false")) << "the event reads its own hypnosis";
    // Back by the square the mission has left the guards dead: no fight.
    EXPECT_EQ(0u, CountInLog(log, " fights\n")) << log;
}

// Local1's daze (depth 1) spreads at depth 0 to humans within its 5 m, each
// once within 2 s (the mark "dazed"); they spread it no further, and it never
// comes back to Local1 while the daze lasts (6 s, to the scene's end).
TEST(ScenePlazaHypnosis, TheDazeSpreadsOnceToTheHumansAboutLocal1WithinTwoSeconds)
{
    const SSceneRun& run = SceneRun("hypnosis");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t hypnotised = log.find(kHypnotised);
    const size_t dazed = log.find("qorv: mark dazed\n");
    ASSERT_NE(std::string::npos, hypnotised) << log;
    ASSERT_NE(std::string::npos, dazed) << log;
    ASSERT_LT(hypnotised, dazed);
    const std::multiset<std::string> early = distracted(log, hypnotised, dazed);
    EXPECT_GE(early.size(), 1u) << log.substr(hypnotised);
    EXPECT_EQ(0u, early.count("Local1")) << "the source is not distracted by itself";
    // Any human about Local1 catches it: a local, one of the controller's.
    for (const std::string& name : early)
        EXPECT_EQ(1u, early.count(name)) << name << " is distracted once";
    EXPECT_EQ(std::string::npos, log.substr(0, hypnotised).find(kDistracted)) << "nothing before the hypnosis";
    EXPECT_EQ(0u, CountInLog(log, "AIHuman: Local1 distracted by ")) << "the source never catches its own";
    EXPECT_EQ(0u, CountInLog(log, ", depth 1\n")) << "depth 0 spreads no further";
}

// Zeth's violet (the figure's lit side).
bool isZethViolet(uint8_t r, uint8_t g, uint8_t b)
{
    return b >= 60 && r > g + 12 && b > r;
}

// Just after the hypnosis (mark "daze") view 0 looks from the side at
// Local1, dazed in the middle, its gold before the humans about it.
TEST(ScenePlazaHypnosis, View0SeesTheDazedLocalFromTheSide)
{
    const SSceneRun& run = SceneRun("hypnosis");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"AIHuman: Local1 hypnotised, level 0", "qorv: mark daze",
                                       kLevelLine + "Zeth back by the square", "qorv: mark dazed"});
    const QorvTest::SViewRect middle = run.View(0).Percent(35, 45, 30, 30);
    const auto localGold = [](uint8_t r, uint8_t g, uint8_t b) { return r >= 120 && g >= 90 && b < 80 && r > b + 60; };
    EXPECT_GE(run.Mark("daze").Count(middle, localGold), 1500u) << "Local1 in view";
}

// Zeth, sent back by the square a second after the hypnosis, stands in the
// middle of view 0 at the mark "dazed": the view cuts to it there rather
// than trailing from the plaza behind the Tower.
TEST(ScenePlazaHypnosis, ViewZeroShowsZethBackByTheSquare)
{
    const SSceneRun& run = SceneRun("hypnosis");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {kLevelLine + "Zeth back by the square", "qorv: mark dazed"});
    const QorvTest::SViewRect view = run.View(0);
    const QorvTest::SViewRect middle = view.Percent(40, 54, 41, 42);
    EXPECT_GE(run.Mark("dazed").Count(middle, isZethViolet), 1000u);
}

const std::string kZombieStaged = kLevelLine + "Zeth faces Dummy4 by the lookout\n";
const std::string kDummy4Turned = "AIHuman: Dummy4 turned into a zombie\n";

// The world's zombie tint (40, 255, 40) added to the figure's grey and lit:
// green with little red and less blue. The ground's green checker has more of both.
bool isZombieGreen(uint8_t r, uint8_t g, uint8_t b)
{
    return g >= 40 && 3 * b < g && 10 * r < 7 * g;
}

// Free on the plaza the zombie fights the nearest human, the lookout, and its
// bite turns a placed local.
TEST(ScenePlazaZombie, Dummy4TurnsByTheLookoutAndItsBiteTurnsTheNearestLocal)
{
    const SSceneRun& run = SceneRun("zombie");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t staged = log.find(kZombieStaged);
    ASSERT_NE(std::string::npos, staged) << log;
    QorvTest::ExpectInOrder(log, {kWake, "AISpawn: Lookout triggered", kLevelLine + "Lookout follows Zeth2",
                                  kZombieStaged.substr(0, kZombieStaged.size() - 1)});
    EXPECT_EQ(1u, CountInLog(log, kDummy4Turned)) << "one turn";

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
    EXPECT_EQ(1u, CountInLog(log, prefix + name + suffix)) << "one bite turns it";
}

// Just before the shot (mark "aim") Dummy4 stands in view 0 as it always
// looks; 2 s after its turn, before its bite (mark "zombie"), it runs in view
// 0 in the zombie's colour, the one zombie there.
TEST(ScenePlazaZombie, TwoSecondsAfterItsTurnDummy4ShowsTheZombieColourInViewZero)
{
    const SSceneRun& run = SceneRun("zombie");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t aim = log.find("qorv: mark aim\n");
    const size_t zombie = log.find("qorv: mark zombie\n");
    const size_t turned = log.find(kDummy4Turned);
    ASSERT_NE(std::string::npos, aim) << log;
    ASSERT_NE(std::string::npos, zombie) << log;
    ASSERT_NE(std::string::npos, turned) << log;
    EXPECT_GT(aim, log.find(kZombieStaged));
    EXPECT_LT(aim, turned) << "not shot yet";
    EXPECT_LT(turned, zombie);
    EXPECT_EQ(std::string::npos, log.substr(0, zombie).find(" turned into a zombie\n", turned + kDummy4Turned.size()))
        << "no bite yet";

    // Between the HUD's green energy meter under the view's top row and its
    // green health bar along the view's bottom.
    const QorvTest::SViewRect view = run.View(0).Percent(0, 10, 100, 80);
    ASSERT_GT(view.h, 48u) << log;
    const QorvTest::SShot& before = run.Mark("aim");
    const QorvTest::SShot& after = run.Mark("zombie");
    ASSERT_EQ(640u, before.muWidth);
    ASSERT_EQ(640u, after.muWidth);
    EXPECT_EQ(0u, before.Count(view, isZombieGreen)) << "no zombie in view before the shot";
    EXPECT_GE(after.Count(view, isZombieGreen), 10u) << "Dummy4 in the zombie's colour";
    // Seen from the side, Dummy4 stands right of the middle, clear of Zeth's body.
    EXPECT_GE(after.Count(view.Percent(50, 50, 25, 25), isZombieGreen), 25u) << "Dummy4 beside the lookout";
}

// After the shot (mark "arc", before view 0 turns to the side) the reticle's
// health arc shows the zombie, healed past its
// most, as full: a red arc beside the ring (the pointer rests up on the wall),
// never the dark block of the sprite bank's other images turned into view.
TEST(ScenePlazaZombie, TheReticlesArcShowsTheZombieFullWithoutADarkBlock)
{
    const SSceneRun& run = SceneRun("zombie");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& shot = run.Mark("arc");
    ASSERT_EQ(640u, shot.muWidth);
    const QorvTest::SViewRect reticle = {130, 110, 110, 70};
    const auto arcRed = [](uint8_t r, uint8_t g, uint8_t b) { return r >= 200 && g < 50 && b < 50; };
    const auto dark = [](uint8_t r, uint8_t g, uint8_t b) { return r < 60 && g < 25 && b < 25; };
    EXPECT_GE(shot.Count(reticle, arcRed), 40u) << "the full arc";
    EXPECT_LT(shot.Count(reticle, dark), 20u) << "no dark block by the ring";
}

// Made at the wake, Cab1 and Cab2 of "CabType" wander the road graph
// "RoadNav" on their tyres' springs (through the Pond's shallows, which drag
// them); 10 s on the script tells how far Cab1 has driven.
TEST(ScenePlazaCabs, TheCabsAreMadeAtTheWakeAndCab1Drives10MetresIn10Seconds)
{
    const SSceneRun& run = SceneRun("cabs");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t wake = log.find(kWake + "\n");
    ASSERT_NE(std::string::npos, wake) << log;
    EXPECT_EQ(std::string::npos, log.substr(0, wake).find("Cab")) << "no cab before the wake";

    const std::string drove = kLevelLine + "Cab1 drove ";
    ASSERT_EQ(1u, CountInLog(log, drove)) << log.substr(wake);
    EXPECT_GT(log.find(drove), wake);
    double metres = -1.0;
    expectNumberAfter(log, drove, " m\n", metres);
    EXPECT_GE(metres, 10.0);
    EXPECT_LT(metres, 10.0 * 6.0) << "no faster than the cab block's drive speed";
    EXPECT_EQ(std::string::npos, log.find("spawn_car:")) << "both cabs are made";
}

// The horn ("Honk", the bank's 450 Hz tone) plays at the locals who cross
// the cabs' way, after the wake and never before it.
TEST(ScenePlazaCabs, TheHornSoundsOnlyAfterTheWake)
{
    const SSceneRun& run = SceneRun("cabs");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t wake = log.find(kWake + "\n");
    ASSERT_NE(std::string::npos, wake) << log;
    const std::string honk = "Sound: Honk pan ";
    EXPECT_EQ(std::string::npos, log.substr(0, wake).find(honk));
    EXPECT_GE(CountInLog(log, honk), 1u) << log.substr(wake);
}

// The cabs are yellow (240, 200, 0) boxes: at the mark "cab" the second
// player, at "TailSpot", looks along the plaza's road, where a cab shows in
// its view. Lit or shaded, the cab keeps green near red and next to no blue
// (the locals' yellow has a quarter of its red in blue, the bricks too much red).
TEST(ScenePlazaCabs, ACabsYellowShowsInTheSecondView)
{
    const SSceneRun& run = SceneRun("cabs");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(1);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const QorvTest::SShot& shot = run.Mark("cab");
    ASSERT_EQ(640u, shot.muWidth);
    const auto cabYellow = [](uint8_t r, uint8_t g, uint8_t b) {
        return r > 90 && b * 8 < r && g * 10 >= r * 7 && g * 20 < r * 19;
    };
    EXPECT_GT(shot.Count(view, cabYellow), 100u);
}

// The vehicles wake with the scene: Tank1 sweeps its gun from the wake; 5 s
// later the script pushes "VanDrop" on the van, which drives towards
// "DropSpot" and lets out its passengers, and "BombRun" on the bomber, which
// plants its bomb at "BombSpot", where it goes off.
const std::string kVehiclesWake = kLevelLine + "the vehicles wake";
const std::string kSetOff = kLevelLine + "Van1 and Bomber1 set off\n";

TEST(ScenePlazaVehicles, TheVanAndTheBomberSetOffAfterTheWakeAndDoTheirJobsOnce)
{
    const SSceneRun& run = SceneRun("vehicles");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t wake = log.find(kVehiclesWake + "\n");
    ASSERT_NE(std::string::npos, wake) << log;
    const std::string before = log.substr(0, wake);
    for (const char* name : {"Van1", "Bomber1", "Tank1:", "@BombType"})
        EXPECT_EQ(std::string::npos, before.find(name)) << name << " acts before the wake";

    const size_t setOff = log.find(kSetOff, wake);
    ASSERT_NE(std::string::npos, setOff) << log.substr(wake);
    EXPECT_EQ(1u, CountInLog(log, kSetOff));
    const std::string letOut = "AICar: Van1 lets out its passengers\n";
    const std::string drops = kLevelLine + "Bomber1 drops its bomb\n";
    EXPECT_EQ(1u, CountInLog(log, letOut));
    EXPECT_EQ(1u, CountInLog(log, drops)) << "one bomb";
    EXPECT_GT(log.find(letOut, setOff), setOff);
    const size_t dropped = log.find(drops, setOff);
    ASSERT_NE(std::string::npos, dropped) << log.substr(setOff);
    const size_t blast = log.find(kLevelLine + "@BombType_", dropped);
    ASSERT_NE(std::string::npos, blast) << "the bomb goes off\n" << log.substr(dropped);
    EXPECT_NE(std::string::npos, log.find(" died, Type_None, STANDARD\n", blast));
    EXPECT_EQ(std::string::npos, log.find(kLevelLine + "Bomber1 died"));
}

// View 0 looks west at the tank and the van as it sets off, the two dark
// hulls across the view's middle; then at BombSpot, the bomber's gold and its
// bomb's blue left of the middle.
TEST(ScenePlazaVehicles, View0SeesTheTankAndTheVanThenTheBomberByItsBomb)
{
    const SSceneRun& run = SceneRun("vehicles");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const auto hull = [](uint8_t r, uint8_t g, uint8_t b) { return r < 45 && g < 45 && b < 45; };
    const auto bomberGold = [](uint8_t r, uint8_t g, uint8_t b) { return r >= 140 && g >= 110 && b < 80 && r > b + 70; };
    const auto bombBlue = [](uint8_t r, uint8_t g, uint8_t b) { return b >= 120 && b > r + 60 && b > g + 30; };
    const QorvTest::SViewRect middle = view.Percent(0, 50, 100, 25);
    EXPECT_GT(run.Mark("tank").Count(middle, hull), 4000u) << "the tank and the van";
    const QorvTest::SShot& bomb = run.Mark("bomb");
    EXPECT_LT(bomb.Count(middle, hull), 1500u) << "the camera moved on";
    const QorvTest::SViewRect bomber = view.Percent(40, 50, 20, 25);
    EXPECT_GT(bomb.Count(bomber, bomberGold), 100u) << "the bomber";
    EXPECT_GT(bomb.Count(bomber, bombBlue), 80u) << "its bomb";
}

// The tank sweeps from the wake on: its shells keep their warnings, one every
// time its gun is ready (about one a second).
TEST(ScenePlazaVehicles, Tank1SweepsFromTheWakeAndKeepsFiring)
{
    const SSceneRun& run = SceneRun("vehicles");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t wake = log.find(kVehiclesWake + "\n");
    ASSERT_NE(std::string::npos, wake) << log;
    const std::string after = log.substr(wake);
    EXPECT_GE(CountInLog(after, "Sound: MissileWarn pan"), 10u) << after;
}

} // namespace
