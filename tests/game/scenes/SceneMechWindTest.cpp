// The mech's wind breaker (scene "mech_wind", Level2.stream with
// demo_solo.ini): the mech stands at MechArena facing north, BelchBox 3.5 m
// before its feet, player 0 in it. Its attack ring steps from the belch past
// the heat beam to the wind breaker (mark "ring": the third entry lit), and B
// squats the mech: half way through the squat its gas bursts round it, the
// box dies in it (mark "squat", seen from ahead and to the right with the box
// before its feet) and the battery pays the gas's second (mark "gas").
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
    // Seen from the side at "gas", clouds stand where the name was: only the
    // HUD's shadowed glyphs count.
    const QorvTest::SViewRect line = view.Percent(37, 47, 26, 6);
    EXPECT_LT(QorvTest::HudGlyphs(run.Mark("gas"), line.x, line.y, line.x + line.w, line.y + line.h).count, 20u)
        << "gone with the ring";
}

// At "squat" the mech squats right of the middle, its head lower than it
// stands, and the box stands left of its feet.
TEST(SceneMechWind, TheSquatIsSeenFromTheSideWithTheBox)
{
    const QorvTest::SSceneRun& run = mechWindRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const auto body = [](uint8_t r, uint8_t g, uint8_t b) { return r >= 50 && r < 200 && r > g + 20 && g >= b; };
    const auto boxBlue = [](uint8_t r, uint8_t g, uint8_t b) { return b >= 50 && b > r + 20 && b > g + 10; };
    const QorvTest::SShot& squat = run.Mark("squat");
    EXPECT_GT(squat.Count(view.Percent(45, 10, 25, 80), body), 10000u) << "the mech";
    EXPECT_EQ(0u, squat.Count(view.Percent(45, 20, 25, 6), body)) << "squatting";
    EXPECT_GT(squat.Count(view.Percent(35, 55, 10, 25), boxBlue), 800u) << "the box before its feet";
    EXPECT_GT(run.Mark("gas").Count(view.Percent(45, 20, 25, 6), body), 200u) << "standing again";
}

} // namespace
