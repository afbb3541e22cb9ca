// The mech's battery (scene "mech_battery", Level2.stream with demo_solo.ini):
// the charged mech stands on GorboPad1 and player 0 is put in it; the stick
// walks it about. With a quarter of its 15 s left the battery warns once (the
// script hears "BatteryLowWarning") and its 8 kHz warning sounds until it is
// empty and the alien is thrown out (mark "out": Zeth beside the mech, whose
// eyes have flashed off and stay dark). At the warning the HUD's battery bar
// is a quarter long (mark "low").
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const std::string kBatteryLua = "Lua: Level2.stream: ";

const QorvTest::SSceneRun& batteryRun()
{
    return QorvTest::SceneRun("mech_battery");
}

// The mech's flat orange (235, 120, 30), lit or in its own shade.
bool isBatteryMechOrange(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 40 && g * 10 >= r * 3 && g * 10 <= r * 7 && b * 10 <= r * 3;
}

// The eye glow's lit yellow (255, 225, 40), lit or in shade; a passer-by's
// yellow (230, 200, 60) far off behind the mech has more blue.
bool isBatteryEyeYellow(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 120 && g * 10 >= r * 8 && b * 5 <= r;
}

// The mech's orange only, without the arena walls' browner orange (less
// blue, and less green for its red).
bool isBatteryMechOrangeNotWall(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 40 && g * 20 >= r * 6 && g * 20 <= r * 11 && b * 5 <= r;
}

// Eye yellow in the view between the HUD's top row (the coin icon is yellow too)
// and its minimap.
unsigned int countBatteryEyeYellowBelowTheHud(const QorvTest::SShot& shot, const QorvTest::SViewRect& view)
{
    return shot.Count(view.x, view.y + 40, view.x + view.w, view.y + view.h * 2 / 3, isBatteryEyeYellow);
}

// The HUD's green health bar, which shows the mech's battery.
bool isBatteryBarGreen(uint8_t r, uint8_t g, uint8_t b)
{
    return r < 40 && g > 180 && b < 40;
}

TEST(SceneMechBattery, TheBatteryWarnsOnceAndThrowsTheAlienOutWhenEmpty)
{
    const QorvTest::SSceneRun& run = batteryRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {kBatteryLua + "GBL_OnGorboEntered Gorbo", "qorv: scene mech_battery starts",
                                       kBatteryLua + "Gorbo BatteryLowWarning", kBatteryLua + "GBL_OnGorboExited 1",
                                       "qorv: mark out"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "BatteryLowWarning")) << run.mLog;
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "MissionReport: success window up")) << "the entry completes nothing";
    // Out of the mech Zeth is seen and shot at: the scene, whose last frame
    // shows him beside the mech, ends before the first bolt flashes his shield.
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "Zeth: Zeth hit by")) << run.mLog;
}

TEST(SceneMechBattery, TheWarningSoundsFromTheWarningToTheExit)
{
    const QorvTest::SSceneRun& run = batteryRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    // Seconds into the run: the warning comes 11.25 s after the entry, the
    // exit 15 s after it.
    const auto energy = [&](double from, double to) {
        return WindowedToneEnergy(wav, size_t(from * wav.muRate), size_t(to * wav.muRate), 8000.0);
    };
    const double warning = energy(12.5, 14.5);
    ASSERT_GT(warning, 0.0);
    EXPECT_LT(energy(2.0, 10.5), 0.01 * warning) << "not before the warning";
    EXPECT_LT(energy(16.5, 17.3), 0.01 * warning) << "not after the exit";
}

// Just after the warning the bar, 100 pixels when full (75 as a wide screen
// draws the HUD), is a quarter long.
TEST(SceneMechBattery, TheBarShowsAQuarterLeftAtTheWarning)
{
    const QorvTest::SSceneRun& run = batteryRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {kBatteryLua + "Gorbo BatteryLowWarning", "qorv: mark low"});
    const QorvTest::SViewRect view = run.View(0);
    const QorvTest::SShot& low = run.Mark("low");
    unsigned int columns = 0;
    for (unsigned int x = view.x; x < view.x + view.w / 2; ++x)
        if (low.Count(x, view.y + view.h * 3 / 4, x + 1, view.y + view.h, isBatteryBarGreen) > 0)
            ++columns;
    EXPECT_GE(columns, unsigned(23 * low.Squeeze()));
    EXPECT_LE(columns, unsigned(27 * low.Squeeze() + 0.5f));
}

// While the hatch opens the exit's camera looks at the mech: its orange fills
// the middle of the view, not the last saucer landing's view or the origin.
TEST(SceneMechBattery, TheExitsCameraLooksAtTheMechWhileTheHatchOpens)
{
    const QorvTest::SSceneRun& run = batteryRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(
        run.mLog, {kBatteryLua + "Gorbo BatteryLowWarning", "qorv: mark opening", kBatteryLua + "GBL_OnGorboExited 1"});
    const QorvTest::SViewRect view = run.View(0);
    const QorvTest::SShot& opening = run.Mark("opening");
    const unsigned int middle = opening.Count(view.x + view.w / 3, view.y + view.h / 6, view.x + view.w * 2 / 3,
                                              view.y + view.h * 5 / 6, isBatteryMechOrangeNotWall);
    EXPECT_GE(middle, 6000u);
}

TEST(SceneMechBattery, TheAlienStandsBesideTheOrangeMechOnceOut)
{
    const QorvTest::SSceneRun& run = batteryRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& out = run.Mark("out");
    EXPECT_GE(out.Count(run.View(0), isBatteryMechOrange), 1000u);
    EXPECT_EQ(0u, countBatteryEyeYellowBelowTheHud(out, run.View(0))) << "the eyes are dark once the alien is out";
}

} // namespace
