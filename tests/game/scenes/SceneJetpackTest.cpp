// Zeth hops and flies its jetpack (scene "jetpack", Level2.stream with
// demo.ini): mid-flight it rises high in view 0 and the pack's two flames
// ("JetFlame", a hot yellow) stream down from its back, under the top of its
// violet figure and never above it; the pack's 150 Hz loop sounds while it
// thrusts and not once Zeth has landed with a thump. With two players the
// inventory keeps no progress: the flight report reads 0.
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

bool isFlame(uint8_t r, uint8_t g, uint8_t b)
{
    return r > 200 && g > 170 && b < 140 && r > b + 100;
}

struct SFigure
{
    unsigned int muX = 0;   // the middle column of its violet
    unsigned int muTop = 0; // its highest row
    unsigned long mulCount = 0;
};

// Zeth's violet in the upper half of the view.
SFigure flyingZethIn(const QorvTest::SShot& shot, const QorvTest::SViewRect& view)
{
    SFigure figure;
    unsigned long sum = 0;
    figure.muTop = view.y + view.h;
    for (unsigned int y = view.y; y < view.y + view.h / 2; ++y)
        for (unsigned int x = view.x; x < view.x + view.w; ++x)
            if (QorvTest::IsAlienViolet(shot.Pixel(x, y)))
            {
                sum += x;
                ++figure.mulCount;
                figure.muTop = std::min(figure.muTop, y);
            }
    figure.muX = figure.mulCount ? static_cast<unsigned int>(sum / figure.mulCount) : 0;
    return figure;
}

TEST(SceneJetpack, ZethHopsFliesAndLandsAndTheFlightIsReported)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("jetpack");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrderNear(run.mLog, {
                                              "Lua: Level2.stream: Zeth stands ready to fly",
                                              "qorv: scene jetpack starts",
                                              "Sound: Hop pan {0~0.01}",
                                              "Sound: Jetpack pan {0~0.01}",
                                              "qorv: mark flying",
                                              "Sound: Thump pan {0~0.01}",
                                              "Lua: Level2.stream: Zeth flew 0 m high",
                                              "qorv: mark landed",
                                          });
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Sound: Thump ")) << "one landing";
    // The scene leaves the long story's timers out.
    EXPECT_EQ(std::string::npos, run.mLog.find("threw Barrel1")) << run.mLog;
    EXPECT_EQ(std::string::npos, run.mLog.find("Zeth EMPOn")) << run.mLog;
}

TEST(SceneJetpack, MidFlightThePacksFlamesBurnUnderZethInViewZeroAndLandedTheyAreGone)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("jetpack");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const QorvTest::SShot& flying = run.Mark("flying");
    ASSERT_EQ(640u, flying.muWidth);
    const SFigure zeth = flyingZethIn(flying, view);
    ASSERT_GE(zeth.mulCount, 30u) << "Zeth high in view 0";
    ASSERT_GE(zeth.muX, view.x + 30);
    const unsigned int x0 = zeth.muX - 30, x1 = zeth.muX + 30;
    const unsigned int under = flying.Count(x0, zeth.muTop, x1, view.y + view.h, isFlame);
    EXPECT_GE(under, 1000u) << "flames under Zeth at x " << zeth.muX << ", top " << zeth.muTop;
    EXPECT_EQ(0u, flying.Count(x0, view.y, x1, zeth.muTop, isFlame)) << "flames stream down, not up";

    const QorvTest::SShot& landed = run.Mark("landed");
    ASSERT_EQ(640u, landed.muWidth);
    EXPECT_LT(landed.Count(x0, view.y, x1, view.y + view.h, isFlame), under / 10) << "Zeth at x " << zeth.muX;
}

TEST(SceneJetpack, ThePacksLoopSoundsWhileItThrustsAndNotOnceLanded)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("jetpack");
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData thrust = QorvTest::WavBetweenMarks(run, "thrust", "flying");
    const SWavData still = QorvTest::WavBetweenMarks(run, "landed", "still");
    ASSERT_GT(thrust.Frames(), 0u);
    ASSERT_GT(still.Frames(), 0u);
    const double thrusting = WindowedToneEnergy(thrust, 0, thrust.Frames(), 150.0) / double(thrust.Frames());
    const double quiet = WindowedToneEnergy(still, 0, still.Frames(), 150.0) / double(still.Frames());
    EXPECT_GT(thrusting, 20.0 * quiet) << thrusting << " against " << quiet;
}

// The demo's settings: the scene reads "demo.ini", and the second level's
// button-map list selects its first map, and no other.
TEST(SceneJetpack, TheDemoReadsItsSettingsAndTheSecondLevelSelectsItsFirstMap)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("jetpack");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const size_t read = run.mLog.find("ReadIniFile: demo.ini read\n");
    const size_t selected = run.mLog.find("GameControls: DemoButtonMaps map 0, 60 entries in configuration 3\n");
    EXPECT_NE(std::string::npos, read) << run.mLog;
    EXPECT_NE(std::string::npos, selected) << run.mLog;
    EXPECT_LT(read, selected);
    EXPECT_EQ(std::string::npos, run.mLog.find("DemoButtonMaps map 1")) << run.mLog;
}

} // namespace
