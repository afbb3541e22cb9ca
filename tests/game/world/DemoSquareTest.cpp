// The square's people as Zeth stops by it: the civilians flee from him, the
// soldiers turn to fight him, each announced by the level's behaviour
// callbacks; the civilians scream and every runner's steps pat on the ground.
#include "tests/game/world/DemoRun.h"

#include "engine/core/math/Scalar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

QORV_DEMO_STOPS("--log-level debug", QorvTest::kSquareStopFrames, QorvTest::kSquareFledFrames);

// Where the script puts Zeth, on the ground plane.
constexpr double kZethX = 18.0;
constexpr double kZethZ = 12.0;

// The actor's distance from Zeth on the ground, from the run-end listing's
// "AI: <name>: focus ..., at x y z"; negative without that line.
double distanceFromZeth(const std::string& log, const std::string& name)
{
    const size_t line = log.rfind("AI: " + name + ": focus ");
    if (line == std::string::npos)
        return -1.0;
    const size_t at = log.find(", at ", line);
    double x = 0.0, y = 0.0, z = 0.0;
    if (at == std::string::npos || std::sscanf(log.c_str() + at + 5, "%lf %lf %lf", &x, &y, &z) != 3)
        return -1.0;
    return std::hypot(x - kZethX, z - kZethZ);
}

// The largest 10 ms block energy of the tone over the capture's frames [from, to).
double loudestBlock(const SWavData& wav, double frequency, size_t from, size_t to)
{
    const size_t block = wav.muRate / 100;
    double loudest = 0.0;
    for (size_t at = from; at + block <= to && at + block <= wav.Frames(); at += block)
    {
        std::vector<float> samples = WavChannel(wav.maSamples, wav.muChannels, 0, at, at + block);
        const size_t n = samples.size();
        for (size_t i = 0; n > 1 && i < n; ++i)
            samples[i] *= float(0.5 - 0.5 * std::cos(2.0 * Qorv::kPiDouble * double(i) / double(n - 1)));
        const double energy = GoertzelEnergy(samples, frequency, wav.muRate);
        loudest = energy > loudest ? energy : loudest;
    }
    return loudest;
}

const std::vector<std::string> kCivilians = {"Civ1", "Civ2", "Civ3"};
const std::vector<std::string> kSoldiers = {"Soldier1", "Soldier2"};

} // namespace

// Nobody in the square reacts before Zeth stands by it; then each civilian
// flees and each soldier fights, once.
TEST(DemoSquare, AsZethStopsTheCiviliansFleeAndTheSoldiersFight)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kSquareFledFrames, "--log-level debug");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const size_t placed = run.mLog.find("Lua: Level2.stream: Zeth by the square\n");
    ASSERT_NE(std::string::npos, placed) << run.mLog;
    for (const std::string& name : kCivilians)
    {
        const std::string line = "Lua: Level2.stream: " + name + " flees\n";
        EXPECT_LT(placed, run.mLog.find(line)) << name;
        EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, line)) << name << " flees once, after Zeth stops";
        EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "Lua: Level2.stream: " + name + " investigates")) << name;
    }
    for (const std::string& name : kSoldiers)
    {
        const std::string line = "Lua: Level2.stream: " + name + " fights\n";
        EXPECT_LT(placed, run.mLog.find(line)) << name;
        EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, line)) << name << " fights once, after Zeth stops";
        EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "Lua: Level2.stream: " + name + " flees")) << name;
        EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "Lua: Level2.stream: " + name + " investigates")) << name;
    }
}

// 3 s after Zeth stops no civilian is nearer him than it stood and one, Civ3,
// has run off (Civ1 and Civ2 keep about where they stood while the soldiers
// fight), while the soldiers, within shooting
// distance of him ("Min Shoot Distance" 5 to "Max Shoot Distance" 16), hold
// their ground to fire; view 0, behind him, shows the civilians' yellow and
// the soldiers' olive.
TEST(DemoSquare, ThreeSecondsLaterTheCiviliansHaveRunAndTheSoldiersStandToFire)
{
    const QorvTest::SDemoRun& stop = QorvTest::DemoRun(QorvTest::kSquareStopFrames, "--log-level debug");
    const QorvTest::SDemoRun& later = QorvTest::DemoRun(QorvTest::kSquareFledFrames, "--log-level debug");
    ASSERT_EQ(0, later.miStatus) << later.mLog;
    double farthestRun = 0.0;
    for (const std::string& name : kCivilians)
    {
        const double before = distanceFromZeth(stop.mLog, name);
        const double after = distanceFromZeth(later.mLog, name);
        ASSERT_GE(before, 0.0) << name << "\n" << stop.mLog;
        // One that keeps its place may shift a little as it turns.
        EXPECT_GE(after, before - 0.2) << name << " does not come nearer";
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

    const QorvTest::SViewRect view = later.View(0);
    ASSERT_GT(view.w, 0u) << later.mLog;
    // Sand yellow and olive in the sun's shade (view 0 sees their unlit
    // side): the ground's brown checks have more blue, its green checks and
    // the fire far behind are brighter.
    const unsigned int yellow = later.Count(view, [](int r, int g, int b) {
        return r >= 30 && r <= 150 && g * 10 >= r * 6 && g <= r + 10 && b * 100 <= r * 45;
    });
    const unsigned int olive = later.Count(view, [](int r, int g, int b) {
        return g >= 8 && g <= 45 && g * 100 >= r * 110 && b * 100 <= g * 60;
    });
    EXPECT_GE(yellow, 30u) << "the fleeing civilians";
    EXPECT_GE(olive, 200u) << "the soldiers facing him";
}

// The civilians' 1.45 kHz scream and the runners' 2.3 kHz steps sound only
// once the square comes alive. The floor is a lone scream from a fleeing
// civilian some metres off: how many scream at once is left to chance.
TEST(DemoSquare, TheCiviliansScreamAndTheirStepsPatOnlyAfterZethStops)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kSquareFledFrames, "--log-level debug");
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const size_t perFrame = run.mWav.muRate / 30;
    const size_t stop = size_t(QorvTest::kSquareStopFrames) * perFrame;
    const size_t before = stop - 3 * run.mWav.muRate;
    EXPECT_NE(std::string::npos, run.mLog.find("Sound: Scream pan ")) << run.mLog;
    EXPECT_NE(std::string::npos, run.mLog.find("Sound: Pat pan ")) << run.mLog;
    for (double tone : {1450.0, 2300.0})
    {
        const double quiet = loudestBlock(run.mWav, tone, before, stop);
        const double loud = loudestBlock(run.mWav, tone, stop, run.mWav.Frames());
        EXPECT_GT(loud, 0.002) << tone << " Hz";
        EXPECT_GT(loud, 10.0 * quiet + 1e-4) << tone << " Hz";
    }
}
