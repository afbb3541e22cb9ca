// road_rules, on "Roads.stream" (the second level with placed vehicles of its
// own): the placed car RoadSedanSpot starts Sedan1 half a second in, which
// Light1 holds on red and releases on green; the placed car Police1Spot
// starts Police1 at once, driving fast along "SpurMesh" with its siren, and
// ten seconds in the script lets its two officers out; the car locator
// Van2Spot wakes Van2 once Zeth, walking east, comes within 25 m of it.
#include "tests/game/scenes/SceneSound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const std::string kRoadsLine = "Lua: Roads.stream: ";

size_t roadsCountIn(const std::string& log, const std::string& text)
{
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

TEST(SceneRoadRules, PlacedCarsStartTheOfficersGetOutTheLightHoldsTheSedanAndTheLocatorWakesTheVan)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("road_rules");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrderNear(
        run.mLog, {"AICar: Police1Spot starts Police1", "qorv: scene road_rules starts",
                   "AICar: RoadSedanSpot starts Sedan1", kRoadsLine + "Light1 switched on",
                   kRoadsLine + "Police1 let out a passenger", kRoadsLine + "Police1 let out a passenger",
                   kRoadsLine + "Police1 drop-off finished", "AICar: Van2Spot enables Van2 for player 0",
                   "Traffic: Light1 holds Sedan1 (slot 0)", "qorv: mark red", "Traffic: Light1 releases Sedan1"});
    EXPECT_EQ(2u, roadsCountIn(run.mLog, kRoadsLine + "Police1 let out a passenger")) << "two seats";
    EXPECT_EQ(1u, roadsCountIn(run.mLog, "AICar: Van2Spot enables ")) << "the locator goes once it wakes its van";
    // The placed cars and the locator load without a warning.
    EXPECT_EQ(std::string::npos, run.mLog.find("level \"Roads.stream\": ")) << run.mLog;
}

// The siren's loop (1470 Hz) sounds from the start while Police1 drives fast
// up and down its spur, every second of it (a siren played once, as a
// fire-and-forget sound, fell silent after its one-second sample), and stops
// with the drop-off.
TEST(SceneRoadRules, TheSirenSoundsUntilTheOfficersGetOut)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("road_rules");
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const double from = 5.0; // Police1 sets off as the scene starts, under the opening wipe
    const double to = QorvTest::MarkSeconds(run, "siren") * 30.0;
    const double red = QorvTest::MarkSeconds(run, "red") * 30.0;
    ASSERT_GT(to, from + 60.0);
    const double quiet = QorvTest::FramesToneEnergy(run.mWav, from, to, 1300.0);
    const double siren = QorvTest::FramesToneEnergy(run.mWav, from, to, 1470.0);
    EXPECT_GT(siren, 10.0 * quiet + 1e-9);
    for (double second = from; second + 30.0 <= to; second += 30.0)
        EXPECT_GT(QorvTest::FramesToneEnergy(run.mWav, second, second + 30.0, 1470.0), siren / 10.0)
            << "the siren at frame " << second;
    EXPECT_LT(QorvTest::FramesToneEnergy(run.mWav, red - 60.0, red, 1470.0), siren / 100.0) << "stopped";
}

// At the mark "red" the sedan (a yellow (210, 210, 40) box) stands at the
// light in view 0, near; at the mark "siren" it drives the road's far side.
TEST(SceneRoadRules, TheSedansYellowStandsAtTheLightOnRed)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("road_rules");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const auto sedanYellow = [](uint8_t r, uint8_t g, uint8_t b) {
        return r > 80 && g * 10 >= r * 9 && r * 10 >= g * 9 && b * 3 < r;
    };
    EXPECT_GT(run.Mark("red").Count(view, sedanYellow), run.Mark("siren").Count(view, sedanYellow) + 300u);
}

// View 0 looks over the light to the spur: at the marks "start" and "siren"
// Police1's navy body (25, 30, 60, lit) drives there, inside the arena's
// walls and not hidden behind the west wall as from Zeth's own camera.
TEST(SceneRoadRules, ViewZeroSeesThePoliceCarOnItsSpur)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("road_rules");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const auto policeNavy = [](uint8_t r, uint8_t g, uint8_t b) {
        return b >= 40 && b > 2 * r && b > g + 20 && r < 60;
    };
    for (const char* mark : {"start", "siren"})
        EXPECT_GT(run.Mark(mark).Count(view, policeNavy), 50u) << mark;
}

// The road the sedan drives is drawn: view 0's ground shows its grey asphalt
// (the ground is green and brown checks) where the sedan waits at the light.
TEST(SceneRoadRules, TheRoadIsDrawnUnderTheSedan)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("road_rules");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect ground = run.View(0).Percent(0, 40, 100, 60);
    ASSERT_GT(ground.w, 0u) << run.mLog;
    EXPECT_GT(run.Mark("red").Count(ground, QorvTest::IsAsphalt), 4000u);
}

// Light1 stands behind the held sedan, showing view 0 the face of the other
// road: dark before the script switches it on, red there while the sedan's
// road has green (the mark "siren"), green there while the sedan is held.
TEST(SceneRoadRules, TheLightShowsItsCycleBehindTheHeldSedan)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("road_rules");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect light = run.View(0).Percent(24, 42, 6, 10);
    ASSERT_GT(light.w, 0u) << run.mLog;
    const QorvTest::SShot& start = run.Mark("start");
    EXPECT_LT(start.Count(light, QorvTest::IsLampRed) + start.Count(light, QorvTest::IsLampGreen), 3u)
        << "switched off, its lamps are dark";
    const QorvTest::SShot& siren = run.Mark("siren");
    EXPECT_GT(siren.Count(light, QorvTest::IsLampRed), siren.Count(light, QorvTest::IsLampGreen) + 20u);
    const QorvTest::SShot& red = run.Mark("red");
    EXPECT_GT(red.Count(light, QorvTest::IsLampGreen), red.Count(light, QorvTest::IsLampRed) + 20u);
}

} // namespace
