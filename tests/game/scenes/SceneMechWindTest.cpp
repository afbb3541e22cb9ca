// The mech's wind breaker (scene "mech_wind", Level2.stream with
// demo_solo.ini): the mech stands at MechArena facing north, BelchBox 3.5 m
// before its feet, player 0 in it. Its attack ring steps from the belch past
// the heat beam to the wind breaker (mark "ring": the third entry lit), and B
// squats the mech: half way through the squat its gas bursts round it, the
// box dies in it and the battery pays the gas's second (mark "gas").
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"
#include "tests/game/scenes/SceneWeaponRing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const std::string kMechWindLua = "Lua: Level2.stream: ";

const QorvTest::SSceneRun& mechWindRun()
{
    return QorvTest::SceneRun("mech_wind");
}

// The HUD's green bar, which shows the mech's battery: 100 pixels when full.
bool isMechWindBarGreen(uint8_t r, uint8_t g, uint8_t b)
{
    return r < 40 && g > 180 && b < 40;
}

unsigned int mechWindBarColumns(const QorvTest::SShot& shot, const QorvTest::SViewRect& view)
{
    unsigned int columns = 0;
    for (unsigned int x = view.x; x < view.x + view.w / 2; ++x)
        if (shot.Count(x, view.y + view.h * 3 / 4, x + 1, view.y + view.h, isMechWindBarGreen) > 0)
            ++columns;
    return columns;
}

TEST(SceneMechWind, TheWindBreakersGasKillsTheBoxBeforeTheMech)
{
    const QorvTest::SSceneRun& run = mechWindRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {kMechWindLua + "GBL_OnGorboEntered Gorbo", "qorv: scene mech_wind starts",
                                       "Props: BelchBox spawned at 2.0 0.6 -34.5",
                                       "Shell: GorboWeaponShell on page gorbo_weapons", "qorv: mark ring",
                                       "GorboWeaponSelector: player 0 chose HUD_GORBO_WINDBREAKER",
                                       kMechWindLua + "BelchBox died, Type_None, GORBO_WINDBREAKER", "qorv: mark gas"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "BelchBox died")) << run.mLog;
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "Sound: GorboBelchSound ")) << "no belch";
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "MissionReport: success window up")) << "the entry completes nothing";
}

// Between the marks the battery drains a second a second (15 s fill the
// bar's 100 pixels, 75 as a wide screen draws the HUD) and the gas costs one
// second more.
TEST(SceneMechWind, TheGasCostsASecondOfBattery)
{
    const QorvTest::SSceneRun& run = mechWindRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const unsigned int ring = mechWindBarColumns(run.Mark("ring"), view);
    const unsigned int gas = mechWindBarColumns(run.Mark("gas"), view);
    ASSERT_GT(ring, gas);
    const double full = 100.0 * run.Mark("gas").Squeeze();
    const double drained = (QorvTest::MarkSeconds(run, "gas") - QorvTest::MarkSeconds(run, "ring")) * full / 15.0;
    const double paid = static_cast<double>(ring - gas) - drained;
    EXPECT_NEAR(full / 15.0, paid, 2.5) << ring << " then " << gas << " columns";
}

// The attack ring's three entries show their modes' icons, the wind breaker
// lit and named across the ring's centre; the name goes with the ring.
TEST(SceneMechWind, TheRingsEntriesShowTheirModes)
{
    const QorvTest::SSceneRun& run = mechWindRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    QorvTest::ExpectDistinctRingIcons(run.Mark("ring"), view, QorvTest::MechRingIcons());
    EXPECT_GE(QorvTest::RingNameWhite(run.Mark("ring"), view), 150u) << "WIND BREAKER";
    EXPECT_LT(QorvTest::RingNameWhite(run.Mark("gas"), view), 20u) << "gone with the ring";
}

} // namespace
