// sedan_road: Sedan1 of "SedanType" drives round the one-way road "RoadNav"
// from Sedan1Spot, Local1 standing on the road just ahead of it. Zeth stands
// 8 m west of the road's far leg, facing "RoadMarker" across it. Each pass
// through the marker is told; on its second way out the script kills the
// sedan. At the mark "crossing" the sedan is in the marker, in view 0.
#include "tests/game/scenes/SceneSound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const std::string kSedanLevelLine = "Lua: Level2.stream: ";

// The sedan sets off as the scene starts, under the opening wipe: its horn
// and its standing loop sound from this frame, before the mark "start",
// which waits for the wipe to pass.
constexpr double kSetOffFrame = 5.0;

size_t sedanCountIn(const std::string& log, const std::string& text)
{
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

TEST(SceneSedanRoad, TheSedanLinksWithItsWheelsPassesTheMarkerTwiceAndDiesWhenKilled)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("sedan_road");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string entered = kSedanLevelLine + "Sedan1 entered RoadMarker, 1 inside";
    const std::string left = kSedanLevelLine + "Sedan1 left RoadMarker, 0 inside";
    QorvTest::ExpectInOrderNear(run.mLog, {"AICar: SedanType linked, 4 wheels, circumference 2.20",
                                           "qorv: scene sedan_road starts", entered, left, entered, left,
                                           kSedanLevelLine + "Sedan1 died, Type_Civilian, STANDARD"});
    EXPECT_EQ(2u, sedanCountIn(run.mLog, entered + "\n")) << "killed on its second way out";
    EXPECT_EQ(2u, sedanCountIn(run.mLog, left + "\n"));
    EXPECT_EQ(std::string::npos, run.mLog.find("spawn_car:")) << "the sedan is made";
}

// The horn (480 Hz) sounds at Local1, who stands ahead of the sedan as it
// sets off, before the sedan first reaches the marker.
TEST(SceneSedanRoad, TheHornSoundsAtLocal1AheadOfTheCar)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("sedan_road");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const size_t start = run.mLog.find("qorv: scene sedan_road starts");
    const size_t horn = run.mLog.find("Sound: SedanHorn pan ", start);
    ASSERT_NE(std::string::npos, horn) << run.mLog;
    EXPECT_LT(horn, run.mLog.find(kSedanLevelLine + "Sedan1 entered RoadMarker"));
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const double hornFrom = kSetOffFrame;
    const double horn480 = QorvTest::FramesToneEnergy(run.mWav, hornFrom, hornFrom + 30.0, 480.0);
    EXPECT_GT(horn480, 10.0 * QorvTest::FramesToneEnergy(run.mWav, hornFrom, hornFrom + 30.0, 600.0) + 1e-9);
}

// The engine's two loops (1060 Hz standing, 1120 Hz driving) play from the
// start; driving towards the marker the driving loop outweighs a tone
// nothing in the scene plays.
TEST(SceneSedanRoad, TheEngineLoopsPlayWhileTheSedanDrives)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("sedan_road");
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const double from = kSetOffFrame;
    const double to = QorvTest::MarkSeconds(run, "crossing") * 30.0;
    ASSERT_GT(to, from + 60.0);
    const double quiet = QorvTest::FramesToneEnergy(run.mWav, from, to, 1300.0);
    EXPECT_GT(QorvTest::FramesToneEnergy(run.mWav, from, from + 20.0, 1060.0), 10.0 * quiet + 1e-9) << "standing";
    EXPECT_GT(QorvTest::FramesToneEnergy(run.mWav, to - 30.0, to, 1120.0), 10.0 * quiet + 1e-9) << "driving";
}

// The sedan is a yellow (210, 210, 40) box: at the mark "crossing" it is in
// the marker before Zeth, in view 0. Lit or shaded, its red and green stay
// close and its blue far below both (the cabs' yellow has much less green).
TEST(SceneSedanRoad, TheSedansYellowShowsInViewZeroAsItCrossesTheMarker)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("sedan_road");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const auto sedanYellow = [](uint8_t r, uint8_t g, uint8_t b) {
        return r > 80 && g * 10 >= r * 9 && r * 10 >= g * 9 && b * 3 < r;
    };
    const QorvTest::SShot& start = run.Mark("start");
    const QorvTest::SShot& crossing = run.Mark("crossing");
    ASSERT_EQ(640u, crossing.muWidth);
    EXPECT_GT(crossing.Count(view, sedanYellow), start.Count(view, sedanYellow) + 300u);
}

// sedan_light: as sedan_road with nobody in the sedan's way; seven seconds in
// the traffic light "Light1" on the road's near side is switched on, green
// along the road for five seconds, then across it. The sedan comes round on
// red and is held there (mark "held": its yellow before Zeth, standing at the
// light, left of where it stood at the mark "start") until the road's green
// comes back.
TEST(SceneSedanLight, TheSedanIsHeldAtTheRedLightAndReleasedOnGreen)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("sedan_light");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrderNear(run.mLog, {"qorv: scene sedan_light starts", kSedanLevelLine + "Light1 switched on",
                                           "Traffic: Light1 holds Sedan1 (slot 0)", "qorv: mark held",
                                           "Traffic: Light1 releases Sedan1"});
    EXPECT_EQ(1u, sedanCountIn(run.mLog, "Traffic: Light1 holds ")) << "held once, on red only";
    EXPECT_EQ(1u, sedanCountIn(run.mLog, "Traffic: Light1 releases ")) << "released once, on green";

    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const auto sedanYellow = [](uint8_t r, uint8_t g, uint8_t b) {
        return r > 80 && g * 10 >= r * 9 && r * 10 >= g * 9 && b * 3 < r;
    };
    const QorvTest::SViewRect light{view.x + 60, view.y + 180, 40, 60};
    EXPECT_GE(run.Mark("held").Count(light, sedanYellow), 200u) << "at the light";
    EXPECT_LT(run.Mark("start").Count(light, sedanYellow), 20u) << "away from it at the start";
    EXPECT_GE(run.Mark("start").Count(view, sedanYellow), 200u) << "in view at the start, past the wipe";
}

// The road the sedan drives is drawn: view 0's ground shows its grey asphalt
// (the ground is green and brown checks) where the sedan waits at the light.
TEST(SceneSedanLight, TheRoadIsDrawnUnderTheSedan)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("sedan_light");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect ground = run.View(0).Percent(0, 40, 100, 60);
    ASSERT_GT(ground.w, 0u) << run.mLog;
    EXPECT_GT(run.Mark("held").Count(ground, QorvTest::IsAsphalt), 4000u);
}

// Light1 stands at the crossing beyond the sedan, its face to view 0 the one
// the sedan reads: dark before the light is switched on, red while it holds
// the sedan, green at the end, the sedan gone on.
TEST(SceneSedanLight, TheLightShowsTheSedanRedWhileItHoldsItAndGreenOnceItGoes)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("sedan_light");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect light = run.View(0).Percent(35, 28, 15, 8);
    ASSERT_GT(light.w, 0u) << run.mLog;
    const QorvTest::SShot& start = run.Mark("start");
    EXPECT_LT(start.Count(light, QorvTest::IsLampRed) + start.Count(light, QorvTest::IsLampGreen), 3u)
        << "switched off, its lamps are dark";
    const QorvTest::SShot& held = run.Mark("held");
    EXPECT_GT(held.Count(light, QorvTest::IsLampRed), 15u);
    EXPECT_GT(held.Count(light, QorvTest::IsLampRed), held.Count(light, QorvTest::IsLampGreen))
        << "red faces the held sedan";
    EXPECT_GT(run.Count(light, QorvTest::IsLampGreen), 15u);
    EXPECT_GT(run.Count(light, QorvTest::IsLampGreen), run.Count(light, QorvTest::IsLampRed))
        << "green faces the way the sedan went";
}

} // namespace
