// Stage C (scene "stagec", Level2.stream with demo.ini): Zeth stands by the
// west wall, where Tank1 and Launcher1 open fire at it. While Tank1's shell
// flies, the world's missile-warning marker, a cloud of magenta sparks,
// lies on the ground where it will land, in front of Zeth in view 0 (before
// the first shot there is none), and "MissileWarn" (740 Hz, a tone no other
// demo sound uses) sounds for the last second of each shell's flight
// ("Warning Sound Duration" 1).
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneWarningMarker.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

const QorvTest::SSceneRun& stageCRun()
{
    return QorvTest::SceneRun("stagec");
}

TEST(SceneStageC, TheCarsOpenFireAtZethAndCeaseWithTheirShotsWarnedOf)
{
    const QorvTest::SSceneRun& run = stageCRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrderNear(run.mLog, {
                                              "Lua: Level2.stream: Zeth at StageC, Tank1 and Launcher1 open fire",
                                              "qorv: scene stagec starts",
                                              "qorv: mark before",
                                              "qorv: mark shell",
                                              "Sound: MissileWarn pan {0~0.01}",
                                              "Lua: Level2.stream: Tank1 and Launcher1 cease fire",
                                              "qorv: mark quiet",
                                          });
    EXPECT_GE(QorvTest::CountInLog(run.mLog, "Sound: MissileWarn "), 3u) << run.mLog;
}

// The marker lies on the ground where the shell will land, below the horizon,
// not in the air at the height the shell was fired from: view 0, looking back
// at Zeth from 8 m west, sees it among the crates before Zeth, clear of the
// view's edges and the minimap. (The first shell is on its way as the level
// fades in, so "before" shows one too.)
TEST(SceneStageC, WhileAShellFliesTheWarningMarkerShowsOnTheGroundInViewZero)
{
    const QorvTest::SSceneRun& run = stageCRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const QorvTest::SShot& flight = run.Mark("shell");
    ASSERT_EQ(640u, flight.muWidth);
    EXPECT_GE(QorvTest::WarningMagentaIn(flight, view.Percent(25, 50, 50, 25)), 250u) << "the marker in view 0";
    EXPECT_LT(QorvTest::WarningMagentaIn(flight, QorvTest::UpperHalf(view)), 20u) << "none of it in the air";
    EXPECT_EQ(0u, QorvTest::WarningMagentaIn(run.Mark("quiet"), view)) << "none once they cease fire";
}

// The mark "before" comes once the level has faded in from black: the
// checker ground's bright green below view 0's middle is all there, as at
// the end (taken half-way through the fade, it held a fiftieth of it).
TEST(SceneStageC, TheFirstMarkShowsTheLevelFadedIn)
{
    const QorvTest::SSceneRun& run = stageCRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const QorvTest::SViewRect ground = view.Percent(0, 50, 100, 50); // the lower half
    const auto brightGreen = [](uint8_t, uint8_t g, uint8_t) { return g >= 120; };
    const unsigned int after = run.Mark("quiet").Count(ground, brightGreen);
    ASSERT_GT(after, 10000u);
    EXPECT_GT(run.Mark("before").Count(ground, brightGreen), after * 9 / 10);
}

// Runs of 10 ms blocks where 740 Hz stands at 30 % of its loudest; a run
// shorter than half a second is a tail, not a warning. One burst of about a
// second for each warning, each after a shell's first second of flight.
TEST(SceneStageC, EachTankShellsLastSecondOfFlightHolds740Hz)
{
    const QorvTest::SSceneRun& run = stageCRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    const size_t warnings = QorvTest::CountInLog(run.mLog, "Sound: MissileWarn ");
    ASSERT_GE(warnings, 3u) << run.mLog;
    ASSERT_EQ(1u, run.mMarkFrames.count("quiet"));
    std::vector<double> warn;
    const size_t block = wav.muRate / 100;
    for (size_t from = 0; from + block <= wav.Frames(); from += block)
        warn.push_back(WindowedToneEnergy(wav, from, from + block, 740.0));
    const size_t end = std::min(warn.size(), size_t(double(run.mMarkFrames.at("quiet")) / 30.0 * 100.0));
    ASSERT_GT(end, 0u);
    const double peak = *std::max_element(warn.begin(), warn.begin() + long(end));
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t b = 0; b < end; ++b)
    {
        if (warn[b] < 0.3 * peak)
            continue;
        // A dip of a few blocks, where another sound beats against it, is no gap.
        if (runs.empty() || runs.back().second + 3 < b)
            runs.push_back({b, b + 1});
        else
            runs.back().second = b + 1;
    }
    runs.erase(std::remove_if(runs.begin(), runs.end(),
                              [](const std::pair<size_t, size_t>& run) { return run.second - run.first < 50; }),
               runs.end());
    ASSERT_EQ(warnings, runs.size());
    for (size_t i = 0; i < runs.size(); ++i)
    {
        EXPECT_GT(runs[i].first, 100u) << "warning " << i << ": a shell flies longer than a second";
        EXPECT_NEAR(1.0, double(runs[i].second - runs[i].first) / 100.0, 0.15) << "warning " << i;
    }
}

// Ceasing fire, Tank1 and Launcher1 stay where they stood by the west wall,
// in view 0: their dark olive hulls, seen before the shelling, are all still
// there at the mark "quiet" (switched off, they vanished).
TEST(SceneStageC, TheCarsStayInSightWhenTheyCeaseFire)
{
    const QorvTest::SSceneRun& run = stageCRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect cars = run.View(0);
    ASSERT_GT(cars.w, 0u) << run.mLog;
    const auto hull = [](uint8_t r, uint8_t g, uint8_t b)
    { return r < 100 && g < 100 && b < 100 && g + 5 >= r && b <= g + 10 && r + g + b > 30; };
    const unsigned int firing = run.Mark("before").Count(cars, hull);
    ASSERT_GT(firing, 1500u);
    EXPECT_GT(run.Mark("quiet").Count(cars, hull), firing * 3 / 4);
}

} // namespace
