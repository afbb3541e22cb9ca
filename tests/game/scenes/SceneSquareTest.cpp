// The square (Level2.stream with demo.ini, two players).
//
// Scene "square_patrol": a tick into the level Soldier2 walks over
// "SquareNav" to WP_Well and back to its post by WP_Square.
//
// Scene "square_fight": the spawn point's two passers-by take their seats,
// the Tower falls and raises the heat to 1 and, 3 s later, 2; then Zeth
// stands by the square (frame 195). Its people notice him: the civilians
// flee screaming, the soldiers fire pink bolts at him (each a 4 kHz "Bang"),
// one strikes his shield, and the surprises raise the heat to 3, which sends
// "ReinforceArea"'s two soldiers, and 4. The zapper held on the soldiers
// kills both, then the two reinforcements; 3 s after the last death the heat
// drops to 0 (an 800 Hz "HeatFall"; each rise is a 2.75 kHz "HeatRise") and
// the calm square starts the mission.
#include "tests/game/GameBuildPaths.h"
#include "tests/game/scenes/SceneRun.h"

#include "engine/core/math/Scalar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::string kLevel = "Lua: Level2.stream: ";
const std::vector<std::string> kCivilians = {"Civ1", "Civ2", "Civ3"};
const std::vector<std::string> kSoldiers = {"Soldier1", "Soldier2"};
const std::vector<std::string> kAllSoldiers = {"Soldier1", "Soldier2", "@ReinforceArea_2", "@ReinforceArea_3"};

// The debug listings of the fight's first frames: two frames after Zeth
// stands by the square (everyone has noticed him, nobody has moved), and 3 s
// after (the "fled" mark).
const char* const kNoticedDebug = "--log-level debug --frames 197";
const char* const kFledDebug = "--log-level debug --frames 283";

const QorvTest::SSceneRun& fight()
{
    return QorvTest::SceneRun("square_fight");
}

// Where the run-end listing "AI: <name>: focus ..., at x y z" puts the actor
// on the ground; false without that line.
bool actorAt(const std::string& log, const std::string& name, double& x, double& z)
{
    const size_t line = log.rfind("AI: " + name + ": focus ");
    const size_t at = line == std::string::npos ? line : log.find(", at ", line);
    double y = 0.0;
    return at != std::string::npos && std::sscanf(log.c_str() + at + 5, "%lf %lf %lf", &x, &y, &z) == 3;
}

// The actor's distance on the ground from (x, z); negative without its line.
double distanceFrom(const std::string& log, const std::string& name, double x, double z)
{
    double px = 0.0, pz = 0.0;
    return actorAt(log, name, px, pz) ? std::hypot(px - x, pz - z) : -1.0;
}

// Where the script puts Zeth by the square (SquareView), on the ground plane.
double distanceFromZeth(const std::string& log, const std::string& name)
{
    return distanceFrom(log, name, 18.0, 12.0);
}

// The seconds, from the capture's start, at which the tone starts sounding in
// blocks of 1/blocksPerSecond s (Hann-windowed, both channels): rising above
// a tenth of the peak over the capture.
std::vector<double> toneOnsets(const SWavData& wav, double frequency, size_t blocksPerSecond, double& peak)
{
    const size_t block = wav.muRate / blocksPerSecond;
    std::vector<double> energies;
    for (size_t from = 0; from + block <= wav.Frames(); from += block)
        energies.push_back(WindowedToneEnergy(wav, from, from + block, frequency));
    std::vector<double> onsets;
    peak = energies.empty() ? 0.0 : *std::max_element(energies.begin(), energies.end());
    bool sounding = false;
    for (size_t i = 0; i < energies.size() && peak >= 1e-5; ++i)
    {
        const bool loud = energies[i] > 0.1 * peak;
        if (loud && !sounding)
            onsets.push_back(double(i) / double(blocksPerSecond));
        sounding = loud;
    }
    return onsets;
}

// The largest 10 ms block energy of the tone, channel 0.
double loudestBlock(const SWavData& wav, double frequency)
{
    const size_t block = wav.muRate / 100;
    double loudest = 0.0;
    for (size_t at = 0; at + block <= wav.Frames(); at += block)
    {
        std::vector<float> samples = WavChannel(wav.maSamples, wav.muChannels, 0, at, at + block);
        const size_t n = samples.size();
        for (size_t i = 0; n > 1 && i < n; ++i)
            samples[i] *= float(0.5 - 0.5 * std::cos(2.0 * Qorv::kPiDouble * double(i) / double(n - 1)));
        loudest = std::max(loudest, GoertzelEnergy(samples, frequency, wav.muRate));
    }
    return loudest;
}

double markSeconds(const QorvTest::SSceneRun& run, const std::string& mark)
{
    const auto found = run.mMarkFrames.find(mark);
    return found == run.mMarkFrames.end() ? -1.0 : double(found->second) / 30.0;
}

// The soldiers' olive in the sun's shade (view 0 sees their unlit side).
bool isOlive(int r, int g, int b)
{
    return g >= 8 && g <= 45 && g * 100 >= r * 110 && b * 100 <= g * 60;
}

// The civilians' sand yellow in the shade: the ground's brown checks have
// more blue, its green checks and the fire far behind are brighter.
bool isCivilianYellow(int r, int g, int b)
{
    return r >= 30 && r <= 150 && g * 10 >= r * 6 && g <= r + 10 && b * 100 <= r * 45;
}

// The pink (255, 80, 170) of the soldiers' bolts, lit or not.
bool isBoltPink(int r, int g, int b)
{
    return r > 180 && g < 150 && b > 100 && r > b + 20 && b > g + 30;
}

// Opaque white over Zeth, which a see-through flash never leaves.
bool isWhiteOut(int r, int g, int b)
{
    return r > 200 && g > 200 && b > 150;
}

// The shield's pale blue shell over the ground: grey-blue where the ground
// itself is green or brown, never blue over red.
bool isShieldShell(int r, int g, int b)
{
    return b >= r && b + 10 >= g && r >= 80 && b < 235;
}

// Zeth's violet, bare or seen through the shell.
bool isZethViolet(int r, int g, int b)
{
    return b >= 60 && b > r + 25 && b > g + 30 && r + g + b < 330;
}

// The right part of view 0, clear of the placed soldiers on the left: the
// reinforcement right of the square's middle stands there.
QorvTest::SViewRect rightPart(const QorvTest::SViewRect& view)
{
    return {view.x + view.w * 3 / 5, view.y, view.w * 2 / 5, view.h};
}

// The mean x of the pixels of the rectangle that pass the test, and the least; -1 without any.
template <class Test>
void pixelsX(const QorvTest::SShot& shot, const QorvTest::SViewRect& view, Test test, double& mean, double& least)
{
    double sum = 0.0;
    unsigned int n = 0;
    least = -1.0;
    for (unsigned int y = view.y; y < view.y + view.h && y < shot.muHeight; ++y)
        for (unsigned int x = view.x; x < view.x + view.w && x < shot.muWidth; ++x)
        {
            const uint8_t* p = shot.Pixel(x, y);
            if (!test(p[0], p[1], p[2]))
                continue;
            sum += x;
            ++n;
            if (least < 0.0 || x < least)
                least = x;
        }
    mean = n ? sum / n : -1.0;
}

// ---- square_patrol ----

const std::string kReachedWell = kLevel + "Soldier2 reached WP_Well";
const std::string kReachedSquare = kLevel + "Soldier2 reached WP_Square";

// Each leg ends in its script line, once. Just after the first Soldier2
// stands by WP_Well (16.5, 9.5), 7 m from its post, and not yet back; at the
// scene's end it is back at its post by WP_Square (13.5, 15.5), within the
// guard block's "Distance Allowance" of 1.
TEST(SceneSquarePatrol, Soldier2WalksToTheWellAndBackToHisPostOnce)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("square_patrol", "--log-level debug");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"qorv: scene square_patrol starts", kReachedWell, "qorv: mark well",
                                       kReachedSquare});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, kReachedWell + "\n"));
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, kReachedSquare + "\n")) << "sent back once, and no further";
    const double fromPost = distanceFrom(run.mLog, "Soldier2", 13.5, 15.5);
    ASSERT_GE(fromPost, 0.0) << run.mLog;
    EXPECT_LE(fromPost, 1.0);

    const QorvTest::SSceneRun& well = QorvTest::SceneRun("square_patrol", "--log-level debug --frames 112");
    ASSERT_EQ(0, well.miStatus) << well.mLog;
    EXPECT_EQ(1u, QorvTest::CountInLog(well.mLog, kReachedWell + "\n")) << well.mLog;
    EXPECT_EQ(0u, QorvTest::CountInLog(well.mLog, kReachedSquare));
    const double fromWell = distanceFrom(well.mLog, "Soldier2", 16.5, 9.5);
    ASSERT_GE(fromWell, 0.0) << well.mLog;
    EXPECT_LE(fromWell, 1.2) << "reached within 1.05 units, a step on at most";
}

// ---- square_fight: the square's people ----

// Nobody in the square reacts before Zeth stands by it; then each civilian
// (the passer-by facing him too) flees and each soldier fights, once.
TEST(SceneSquareFight, AsZethStopsTheCiviliansFleeAndTheSoldiersFight)
{
    const QorvTest::SSceneRun& run = fight();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const size_t placed = run.mLog.find(kLevel + "Zeth by the square\n");
    ASSERT_NE(std::string::npos, placed) << run.mLog;
    for (const char* name : {"Civ1", "Civ2", "Civ3", "@CivilianPoint_1"})
    {
        const std::string line = kLevel + name + " flees\n";
        EXPECT_LT(placed, run.mLog.find(line)) << name;
        EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, line)) << name << " flees once, after Zeth stops";
        EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, kLevel + name + " investigates")) << name;
    }
    for (const std::string& name : kAllSoldiers)
    {
        const std::string line = kLevel + name + " fights\n";
        EXPECT_LT(placed, run.mLog.find(line)) << name;
        EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, line)) << name << " fights once, after Zeth stops";
        EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, kLevel + name + " flees")) << name;
        EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, kLevel + name + " investigates")) << name;
    }
}

// As the square notices him, view 0 looks over Zeth's shoulder at its
// people: his violet and the soldiers' olive, where the camera once swung
// for over a second across the open ground from Zeth's start.
TEST(SceneSquareFight, ViewZeroSeesTheSoldiersNoticeZeth)
{
    const QorvTest::SSceneRun& run = fight();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const QorvTest::SShot& noticed = run.Mark("noticed");
    const auto zethViolet = [](int r, int g, int b) { return b >= 90 && r >= 40 && g * 2 < r && b > r; };
    EXPECT_GE(noticed.Count(view, zethViolet), 100u) << "Zeth";
    EXPECT_GE(noticed.Count(view, isOlive), 300u) << "the soldiers";
}

// The square's blocks link at the level's load, after the Dummies' one. Its
// people notice Zeth as he stands by it: Civ1 turns on him as a hostile of
// priority 2, at "Max Fear", with him in sight (flag 0x08) before it runs.
// The blind Dummies notice nobody, Dummy5, which spawns beside him a few
// ticks after his move, neither.
TEST(SceneSquareFight, ByTheSquareCiv1AttendsToZethInSightAtFullFearAndTheDummiesNoticeNobody)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("square_fight", kNoticedDebug);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"AI: DummyAI linked, cone cosine 0.866025, peripheral squared 0.000001",
                                       "AI: CivilianAI linked, cone cosine 0.500000, peripheral squared 100",
                                       "AI: SoldierAI linked, cone cosine 0.707107, peripheral squared 121",
                                       "Game: level \"Level2.stream\" loaded (full load)",
                                       kLevel + "Zeth by the square"});
    const size_t placed = run.mLog.find(kLevel + "Zeth by the square\n");
    ASSERT_NE(std::string::npos, placed) << run.mLog;
    EXPECT_NE(std::string::npos, run.mLog.find("AI: Civ1 attends to Zeth: type 0, priority 2, at ", placed))
        << "turns on him by the square";
    const std::string civ1 = "AI: Civ1: focus Zeth (type 0, priority 2), fear 100, flags 0x";
    const size_t at = run.mLog.find(civ1, placed);
    ASSERT_NE(std::string::npos, at) << run.mLog;
    unsigned int flags = 0;
    ASSERT_EQ(1, std::sscanf(run.mLog.c_str() + at + civ1.size(), "%x", &flags));
    EXPECT_NE(0u, flags & 0x08u) << "Zeth in sight";

    const QorvTest::SSceneRun& later = QorvTest::SceneRun("square_fight", kFledDebug);
    ASSERT_EQ(0, later.miStatus) << later.mLog;
    QorvTest::ExpectInOrder(later.mLog, {kLevel + "Zeth by the square", "Props: Dummy5 spawned at 16.2 0.9 12.6"});
    for (const char* dummy : {"Dummy1", "Dummy2", "Dummy3", "Dummy4", "Dummy5"})
        EXPECT_NE(std::string::npos, later.mLog.find(std::string("AI: ") + dummy + ": focus none (type -1, priority 0)"))
            << dummy << " notices nobody";
    EXPECT_EQ(std::string::npos, later.mLog.find("AI: Dummy5 attends to")) << "blind by Zeth's side";
    EXPECT_EQ(std::string::npos, later.mLog.find(kLevel + "Dummy4 fights"));
}

// The level's humans stand from its first tick, the spawn point's first
// passer-by with them: the first poll that finds agents counts all ten, once
// for the level's load.
TEST(SceneSquareFight, TheFirstPollWithAgentsCountsEveryHumanOfTheLevel)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("square_fight", kNoticedDebug);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string line = "AI: 10 agents on the schedule, perceive and behaviour every 3 ticks\n";
    const size_t loaded = run.mLog.find("Game: level \"Level2.stream\" loaded");
    ASSERT_NE(std::string::npos, loaded) << run.mLog;
    const size_t counted = run.mLog.find(line);
    ASSERT_NE(std::string::npos, counted) << run.mLog;
    EXPECT_GT(counted, loaded);
    const std::regex report("AI: \\d+ agents? on the schedule");
    EXPECT_EQ(1, std::distance(std::sregex_iterator(run.mLog.begin(), run.mLog.end(), report), std::sregex_iterator()))
        << "once per level load";
    for (const char* human : {"Dummy1", "Dummy2", "Dummy3", "Dummy4", "Civ1", "Civ2", "Civ3", "Soldier1", "Soldier2"})
        EXPECT_LT(run.mLog.find(std::string("Props: ") + human + " spawned at "), counted) << human << " stands by then";
    EXPECT_LT(run.mLog.find("Heat: @CivilianPoint_0 spawned at "), counted) << "the first passer-by stands by then";
}

// 3 s after Zeth stops no civilian is nearer him than it stood and one has
// run off, while the soldiers, within shooting distance of him ("Min Shoot
// Distance" 5 to "Max Shoot Distance" 16), hold their ground to fire; view 0,
// behind him, shows the civilians' yellow and the soldiers' olive.
TEST(SceneSquareFight, ThreeSecondsLaterTheCiviliansHaveRunAndTheSoldiersStandToFire)
{
    const QorvTest::SSceneRun& stop = QorvTest::SceneRun("square_fight", kNoticedDebug);
    const QorvTest::SSceneRun& later = QorvTest::SceneRun("square_fight", kFledDebug);
    ASSERT_EQ(0, later.miStatus) << later.mLog;
    double farthestRun = 0.0;
    for (const std::string& name : kCivilians)
    {
        const double before = distanceFromZeth(stop.mLog, name);
        const double after = distanceFromZeth(later.mLog, name);
        ASSERT_GE(before, 0.0) << name << "\n" << stop.mLog;
        // One that keeps its place may shift a little as it turns and cowers.
        EXPECT_GE(after, before - 0.3) << name << " does not come nearer";
        farthestRun = std::max(farthestRun, after - before);
    }
    EXPECT_GT(farthestRun, 3.0) << "a civilian runs from him";
    for (const std::string& name : kSoldiers)
    {
        const double before = distanceFromZeth(stop.mLog, name);
        const double after = distanceFromZeth(later.mLog, name);
        ASSERT_GE(before, 0.0) << name << "\n" << stop.mLog;
        EXPECT_GT(after, 5.0) << name;
        EXPECT_LT(after, 16.0) << name;
        EXPECT_NEAR(before, after, 1.5) << name << " stands to fire";
    }

    const QorvTest::SSceneRun& run = fight();
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const QorvTest::SShot& fled = run.Mark("fled");
    EXPECT_GE(fled.Count(view, isCivilianYellow), 30u) << "the fleeing civilians";
    EXPECT_GE(fled.Count(view, isOlive), 200u) << "the soldiers facing him";
}

// The civilians' 1.45 kHz scream and the runners' 2.3 kHz steps sound only
// once the square comes alive (the 3 s before Zeth stops against the 3 s
// after). The floor is a lone scream from a fleeing civilian some metres off.
TEST(SceneSquareFight, TheCiviliansScreamAndTheirStepsPatOnlyAfterZethStops)
{
    const QorvTest::SSceneRun& run = fight();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    EXPECT_NE(std::string::npos, run.mLog.find("Sound: Scream pan ")) << run.mLog;
    EXPECT_NE(std::string::npos, run.mLog.find("Sound: Pat pan ")) << run.mLog;
    const SWavData before = QorvTest::WavBetweenMarks(run, "quiet", "before");
    const SWavData after = QorvTest::WavBetweenMarks(run, "before", "fled");
    for (double tone : {1450.0, 2300.0})
    {
        const double quiet = loudestBlock(before, tone);
        const double loud = loudestBlock(after, tone);
        EXPECT_GT(loud, 0.002) << tone << " Hz";
        EXPECT_GT(loud, 10.0 * quiet + 1e-4) << tone << " Hz";
    }
}

// The navigation switch "debugdrawnavmeshes" on, view 0 past Zeth shows the
// red spheres and green lines of the square's three waypoints; without it
// there is no such red, and far less green.
TEST(SceneSquareFight, TheDebugSwitchDrawsTheSquaresWaypointsInViewZero)
{
    const QorvTest::SSceneRun& drawn =
        QorvTest::SceneRun("square_fight", std::string("--frames 283 --disc ") + QorvTest::NavDebugDisc());
    ASSERT_EQ(0, drawn.miStatus) << drawn.mLog;
    const QorvTest::SSceneRun& run = fight();
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const auto red = [](int r, int g, int b) { return r >= 200 && g <= 40 && b <= 40; };
    const auto green = [](int r, int g, int b) { return g >= 200 && r <= 40 && b <= 40; };
    const QorvTest::SShot& plain = run.Mark("fled");
    // The HUD's red (the target arc, enemy shots on the minimap) shows in both.
    EXPECT_GE(drawn.Count(view, red), plain.Count(view, red) + 60u) << "the spheres";
    // The Coin, still in its place, shows a little pure green beyond the square.
    EXPECT_GE(drawn.Count(view, green), plain.Count(view, green) + 30u) << "the connections";
}

// ---- square_fight: the fight ----

// Each soldier fights once Zeth is by the square; the zapper, held on the
// placed two after the first shot, kills both before it is let go (mark
// "down"), then the two reinforcements. No shot follows the last death, and
// the zaps spare the civilians.
TEST(SceneSquareFight, TheSoldiersFightAndTheZapperKillsThem)
{
    const QorvTest::SSceneRun& run = fight();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    QorvTest::ExpectInOrder(log, {kLevel + "Zeth by the square", "Sound: Bang pan 0.000",
                                  kLevel + "Soldier2 died, Type_Soldier, ZAPPER",
                                  kLevel + "Soldier1 died, Type_Soldier, ZAPPER", "qorv: mark down",
                                  "qorv: mark reinforcementsdown"});
    size_t lastDeath = 0;
    for (const std::string& name : kAllSoldiers)
    {
        const std::string fights = kLevel + name + " fights\n";
        const std::string died = kLevel + name + " died, Type_Soldier, ZAPPER\n";
        EXPECT_EQ(1u, QorvTest::CountInLog(log, died)) << name;
        EXPECT_LT(log.find(fights), log.find(died)) << name;
        EXPECT_LT(log.find("Sound: Bang pan "), log.find(died)) << name << " dies after the first shot";
        EXPECT_LT(log.find(died), log.find("qorv: mark reinforcementsdown")) << name;
        lastDeath = std::max(lastDeath, log.find(died));
    }
    ASSERT_NE(std::string::npos, lastDeath);
    EXPECT_EQ(std::string::npos, log.find("Sound: Bang pan ", lastDeath)) << "no shot after the deaths";
    EXPECT_EQ(0u, QorvTest::CountInLog(log, "Type_Civilian, ZAPPER")) << "the zap spares the civilians";
}

// One 4 kHz burst per logged shot, all after the soldiers turn on Zeth and
// before the reinforcements' deaths. Each soldier fires single-shot bursts at
// least "Time Between Shots" (1.5 s) apart, so of any five shots of the four,
// two are one soldier's: the first and fifth lie more than 1.5 s apart (shots
// of two soldiers heard together make one onset, which only widens the gap).
TEST(SceneSquareFight, EachShotBangsAndTheBurstsAreSpacedUntilTheDeaths)
{
    const QorvTest::SSceneRun& run = fight();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    double peak = 0.0;
    const std::vector<double> onsets = toneOnsets(run.mWav, 4000.0, 100, peak);
    ASSERT_GT(peak, 1e-5);
    ASSERT_GE(QorvTest::CountInLog(run.mLog, "Sound: Bang pan "), onsets.size()) << "a bang per shot";
    ASSERT_GE(onsets.size(), 4u) << "two bursts each";
    EXPECT_GE(onsets.front(), markSeconds(run, "firstshot"));
    for (size_t i = 4; i < onsets.size(); ++i)
        EXPECT_GT(onsets[i] - onsets[i - 4], 1.5) << "shot " << i;
    EXPECT_LT(onsets.back(), markSeconds(run, "reinforcementsdown"));
    const SWavData after = QorvTest::WavBetweenMarks(run, "reinforcementsdown", "calm");
    ASSERT_GT(after.Frames(), 0u);
    const size_t block = after.muRate / 100;
    for (size_t from = 0; from + block <= after.Frames(); from += block)
        EXPECT_LT(WindowedToneEnergy(after, from, from + block, 4000.0), 0.01 * peak)
            << "no shot after the deaths, " << double(from) / after.muRate << " s on";
}

// Mid-fight, view 0 behind Zeth: the first bolt to strike him flies from the
// reinforcement right of the square's middle, between it and him, and a few
// frames later his shield flashes where it struck (his body and the bolt's
// aim point agree), the hit credited to a soldier. Before the first shot
// neither shows. The flash is a pale see-through shell: Zeth's violet shows
// through it, and it whites out nothing.
TEST(SceneSquareFight, MidFightAPinkBoltFliesAtZethAndHisShieldFlashes)
{
    const QorvTest::SSceneRun& run = fight();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const QorvTest::SShot& before = run.Mark("firstshot");
    const QorvTest::SShot& flight = run.Mark("bolt");
    const QorvTest::SShot& strike = run.Mark("strike");
    // Zeth stands in the lower middle of the view, below the bright clouds;
    // the HUD's white cross and minimap rings stand there too.
    const QorvTest::SViewRect zeth{view.x + view.w / 3, view.y + view.h * 5 / 12, view.w * 3 / 5, view.h * 7 / 12};
    EXPECT_EQ(0u, before.Count(view, isBoltPink)) << "no bolt before the first shot";
    const unsigned int bareShell = before.Count(zeth, isShieldShell);
    EXPECT_LT(bareShell, 800u) << "no shell before the first shot";

    EXPECT_GE(flight.Count(view, isBoltPink), 3u) << "the bolt";
    EXPECT_LT(flight.Count(zeth, isShieldShell), 800u) << "no shell while it flies";
    EXPECT_GE(strike.Count(zeth, isShieldShell), bareShell + 500u) << "the shield's flash";
    EXPECT_GE(strike.Count(zeth, isZethViolet), 1500u) << "Zeth seen through the flash";
    for (const QorvTest::SShot* shot : {&before, &flight, &strike, &run.Mark("down")})
        EXPECT_LT(shot->Count(zeth, isWhiteOut), 300u) << "nothing white over Zeth";
    double boltX = 0.0, reinforcementX = 0.0, zethX = 0.0, least = 0.0;
    pixelsX(flight, view, isBoltPink, boltX, least);
    pixelsX(flight, rightPart(view), isOlive, reinforcementX, least);
    pixelsX(strike, zeth, isZethViolet, zethX, least);
    ASSERT_GE(reinforcementX, 0.0) << "the reinforcement in view";
    EXPECT_LT(boltX, reinforcementX) << "left of the reinforcement that fired it";
    EXPECT_GT(boltX, zethX) << "right of Zeth";
    // The bolt that strikes is the first hit, credited to a soldier.
    QorvTest::ExpectInOrder(run.mLog, {"qorv: mark bolt", "Zeth: Zeth hit by Type_Soldier", "qorv: mark strike"});
    EXPECT_GT(run.mLog.find("Zeth: Zeth hit by "), run.mLog.find("qorv: mark bolt")) << "no hit before it";
}

// ---- square_fight: the heat and the spawners ----

// The Tower's collapse raises the heat to 1 (heard in the first tick) and 3 s
// later 2; at the square the first sighting tells the script the players are
// seen and the people's surprises raise it to 3 and 4. Once all four soldiers
// are down the script sets 0, heard 3 s later; by then Zeth has walked out of
// the civilians' sight and Zeth2 out of the passer-by's that fled to it, and
// nobody sees the players. The calm square starts the mission.
TEST(SceneSquareFight, TheAlertRisesWithTheTowerAndTheSquareAndDropsOnceTheSoldiersAreDown)
{
    const QorvTest::SSceneRun& run = fight();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    EXPECT_NE(std::string::npos,
              log.find(kLevel + "GBL_OnBuildingDestroyed Tower\nqorv: scene square_fight starts\n")) << log;
    QorvTest::ExpectInOrder(log, {"qorv: scene square_fight starts", "Sound: HeatRise pan 0.000",
                                  kLevel + "heat up to 1", kLevel + "heat up to 2", kLevel + "Zeth by the square",
                                  kLevel + "the players are seen", kLevel + "heat up to 3", kLevel + "heat up to 4",
                                  kLevel + "Soldier2 died, Type_Soldier, ZAPPER",
                                  kLevel + "Soldier1 died, Type_Soldier, ZAPPER",
                                  kLevel + "the players are no longer seen", "Sound: HeatFall pan 0.000",
                                  kLevel + "heat down to 0", kLevel + "starting ClearTheSquare"});
    for (const char* line : {"heat up to 1\n", "heat up to 2\n", "heat up to 3\n", "heat up to 4\n", "heat down to 0\n",
                             "the players are seen\n", "the players are no longer seen\n"})
        EXPECT_EQ(1u, QorvTest::CountInLog(log, kLevel + line)) << line;
    EXPECT_EQ(4u, QorvTest::CountInLog(log, "Sound: HeatRise pan "));
    EXPECT_EQ(1u, QorvTest::CountInLog(log, "Sound: HeatFall pan "));
    // The drop follows the last of the four deaths.
    for (const std::string& name : kAllSoldiers)
        EXPECT_LT(log.find(kLevel + name + " died, "), log.find(kLevel + "heat down to 0")) << name;
}

// Each rise sounds 2.75 kHz: four onsets, a rise waiting 3 s for the last
// (the Tower's pair, then the square's pair once Zeth stands by it, both
// before Soldier1 falls).
TEST(SceneSquareFight, EachRiseSoundsTwoPointSevenFiveKilohertz)
{
    const QorvTest::SSceneRun& run = fight();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    double peak = 0.0;
    const std::vector<double> rises = toneOnsets(run.mWav, 2750.0, 20, peak);
    ASSERT_EQ(4u, rises.size()) << "one per rise and nothing else";
    EXPECT_NEAR(3.0, rises[1] - rises[0], 0.1);
    EXPECT_NEAR(3.0, rises[3] - rises[2], 0.1);
    EXPECT_LT(rises[1], markSeconds(run, "before"));
    EXPECT_GT(rises[2], markSeconds(run, "before"));
    EXPECT_LT(rises[3], markSeconds(run, "down"));
}

// "CivilianPoint" keeps two passers-by about the square from the level's
// start, one every 2 s, each made at a free seat within 5 m of the point and
// sitting on it. The one on PasserBySeat flees with the square's people once
// Zeth stands by it; the other, seated 4 s before, sits with its back to him
// and only turns to a fleeing civilian. Two alive is the point's number: none
// follows while both live. The first to flee, kept in the arena by its
// walls, ends west of the square and is despawned there once the fight is
// over; a third then comes to the point and flees from Zeth in its turn.
TEST(SceneSquareFight, ThePassersByComeAtTheStartSitAndFleeWithTheSquare)
{
    const QorvTest::SSceneRun& run = fight();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    QorvTest::ExpectInOrder(log, {"Interactables: PasserBySeat in grid", "Interactables: PasserBySeat2 in grid",
                                  "Heat: @CivilianPoint_0 spawned at 15.5 0.0 7.5, type 0",
                                  "AIHuman: @CivilianPoint_0 interacts with PasserBySeat2",
                                  kLevel + "the opening wipe is done",
                                  "Heat: @CivilianPoint_1 spawned at 12.5 0.0 8.0, type 0",
                                  "AIHuman: @CivilianPoint_1 interacts with PasserBySeat",
                                  kLevel + "Zeth by the square"});
    QorvTest::ExpectInOrder(log, {kLevel + "Zeth by the square", kLevel + "@CivilianPoint_1 flees"});
    EXPECT_EQ(1u, QorvTest::CountInLog(log, kLevel + "@CivilianPoint_1 flees\n"));
    QorvTest::ExpectInOrder(log, {kLevel + "@ReinforceArea_3 died, Type_Soldier, ZAPPER",
                                  "Heat: @CivilianPoint_4 spawned at 15.5 0.0 7.5, type 0",
                                  kLevel + "@CivilianPoint_4 flees"});
    EXPECT_EQ(3u, QorvTest::CountInLog(log, "Heat: @CivilianPoint_"));
    EXPECT_EQ(1u, QorvTest::CountInLog(log, "AIHuman: @CivilianPoint_0 interacts with "));
    EXPECT_EQ(1u, QorvTest::CountInLog(log, "AIHuman: @CivilianPoint_1 interacts with "));
}

// "ReinforceArea" (soldiers, heat 3 to 4, two alive), enabled as Zeth comes,
// sends its two once the heat is up to 3; both fight, Zeth zaps both after
// the placed two, and only then does the heat drop to 0, out of the row's
// range: nobody follows. The area's union stands in the spawn grid as client
// type 1 at its centre (the debug listing mid-fight); the reinforcement right
// of the square's middle shows in olive in view 0 where, before Zeth came,
// nothing olive stood.
TEST(SceneSquareFight, TheReinforcementsComeAtHeatThreeFightAndDieBeforeTheHeatDrops)
{
    const QorvTest::SSceneRun& run = fight();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    for (const char* name : {"@ReinforceArea_2", "@ReinforceArea_3"})
    {
        QorvTest::ExpectInOrder(log, {kLevel + "Zeth by the square", kLevel + "heat up to 3",
                                      "Heat: @ReinforceArea_2 spawned at 8.1 1.0 9.1, type 1",
                                      "Heat: @ReinforceArea_3 spawned at 9.9 -0.0 13.4, type 1",
                                      kLevel + name + " fights", kLevel + "Soldier1 died, Type_Soldier, ZAPPER",
                                      kLevel + name + " died, Type_Soldier, ZAPPER", kLevel + "heat down to 0"});
    }
    EXPECT_EQ(2u, QorvTest::CountInLog(log, "Heat: @ReinforceArea_")) << "the row spawns no more";

    const QorvTest::SSceneRun& listed = QorvTest::SceneRun("square_fight", kFledDebug);
    ASSERT_EQ(0, listed.miStatus) << listed.mLog;
    EXPECT_EQ(1u, QorvTest::CountInLog(listed.mLog, "Heat: player 0: union ReinforceArea in the grid as type 1, 1 "
                                                    "area, at 9.0 0.9 10.0\n"))
        << listed.mLog;

    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << log;
    const QorvTest::SViewRect right = rightPart(view);
    EXPECT_EQ(0u, run.Mark("before").Count(right, isOlive)) << "nobody sent yet";
    // Some 10 m off, and the haze beside the Beacon no longer scatters its dark pixels about.
    EXPECT_GE(run.Mark("bolt").Count(right, isOlive), 5u) << "the reinforcement, some 10 m off";
}

} // namespace
