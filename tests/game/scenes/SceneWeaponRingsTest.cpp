// The weapon rings of the saucer and the mech (scene "weapon_rings",
// Level2.stream with demo_solo.ini): aboard the saucer over UFOPad1, Down
// held opens its weapon menu, whose ring right steps twice from no weapon to
// the sonic boom, ticking (6.2 kHz) onto it, the current entry lit (mark
// "ring"); letting go chooses it. In the mech on GorboPad1 its ring
// steps from the belch to the heat beam (mark "mechring"). How the climb
// hint ended is logged, never shown.
#include "platform/gx/PngFile.h"
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"
#include "tests/game/scenes/SceneWeaponRing.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

const QorvTest::SSceneRun& weaponRingsRun()
{
    return QorvTest::SceneRun("weapon_rings");
}

// A ring entry's lit look (200, 255, 60).
bool isWeaponRingLit(uint8_t r, uint8_t g, uint8_t b)
{
    return g >= 220 && r >= 170 && r + 20 <= g && b <= 110;
}

TEST(SceneWeaponRings, TheSaucersAndTheMechsRingsChooseInTurn)
{
    const QorvTest::SSceneRun& run = weaponRingsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"UFO: taken by player 0", "qorv: scene weapon_rings starts",
                                       "Lua: Level2.stream: GBL_HintCompleted HintClimb completed",
                                       "Shell: UfoWeaponShell on page ufo_weapons", "qorv: mark ring",
                                       "UfoWeaponSelector: player 0 chose HUD_UFO_SONICBOOM",
                                       "Lua: Level2.stream: GBL_OnGorboEntered Gorbo",
                                       "Shell: GorboWeaponShell on page gorbo_weapons", "qorv: mark mechring",
                                       "GorboWeaponSelector: player 0 chose HUD_GORBO_HEATBEAM",
                                       "Lua: Level2.stream: GBL_HintCompleted HintHeatBeam timed"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "UfoWeaponSelector: player 0 chose")) << run.mLog;
}

// The saucer's ring lights its second entry, the sonic boom, right of the
// top one; no other entry is lit. The mech's lights its second, right.
TEST(SceneWeaponRings, TheCurrentEntryOfEachRingIsLit)
{
    const QorvTest::SSceneRun& run = weaponRingsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const QorvTest::SShot& ring = run.Mark("ring");
    const size_t lit = ring.Count(ring.MenuBox(view, 396, 215, 48, 48), isWeaponRingLit);
    EXPECT_GE(lit, 450u) << "most of a 48 x 48 box, narrowed to 36 x 48 on a wide screen";
    EXPECT_LT(ring.Count(ring.MenuBox(view, 320, 160, 48, 48), isWeaponRingLit), 20u) << "entry 1 is plain";
    EXPECT_LT(ring.Count(view, isWeaponRingLit), lit + lit / 4) << "one entry lit";

    const QorvTest::SShot& mech = run.Mark("mechring");
    EXPECT_GE(mech.Count(mech.MenuBox(view, 381, 275, 48, 48), isWeaponRingLit), 450u);
    EXPECT_LT(mech.Count(mech.MenuBox(view, 320, 170, 48, 48), isWeaponRingLit), 20u) << "the belch is plain";
}

// As the player sees it (the picture at the screen's shape) the lit entry's
// square is as wide as it is high, and the ring's icons are round.
TEST(SceneWeaponRings, TheLitEntryIsSquareAsThePlayerSeesIt)
{
    const QorvTest::SSceneRun& run = weaponRingsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& ring = run.Mark("ring");
    const unsigned int width = ring.muShownWidth, height = ring.muHeight;
    const std::vector<uint8_t> shown = Qorv::Platform::WidenColumns(ring.maRgba, ring.muWidth, height, width);
    unsigned int x0 = width, x1 = 0, y0 = height, y1 = 0;
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < width; ++x)
        {
            const uint8_t* p = &shown[(size_t(y) * width + x) * 4];
            if (isWeaponRingLit(p[0], p[1], p[2]))
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    ASSERT_LT(x0, x1) << "nothing lit";
    EXPECT_GE(y1 - y0, 30u);
    EXPECT_NEAR(double(x1 - x0), double(y1 - y0), 2.0) << "square";
}

// The climb hint's end goes to the log only: nothing of its word ("completed")
// shows low in the middle of view 0, where a HUD text once copied it.
TEST(SceneWeaponRings, NoWordOfHowTheClimbHintEndedShowsOnTheHud)
{
    const QorvTest::SSceneRun& run = weaponRingsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    QorvTest::SViewRect line = view;
    line.x = view.x + view.w * 260 / 640;
    line.w = view.w * 120 / 640;
    line.y = view.y + view.h * 404 / 480;
    line.h = view.h * 28 / 480;
    const auto white = [](uint8_t r, uint8_t g, uint8_t b) { return r >= 230 && g >= 230 && b >= 230; };
    EXPECT_LT(run.Mark("ring").Count(line, white), 10u);
}

// The step onto the sonic boom ticks the menu's cursor sound.
TEST(SceneWeaponRings, TheSaucersRingTicksAsItStepsOntoTheSonicBoom)
{
    const QorvTest::SSceneRun& run = weaponRingsRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    const double quiet = QorvTest::FramesToneEnergy(wav, 20, 66, 6200.0);
    EXPECT_GT(QorvTest::FramesToneEnergy(wav, 97, 104, 6200.0), 100.0 * quiet + 1e-9);
}

// Each entry of either ring shows its own weapon's icon, and the lit one's
// name runs across the ring's centre.
TEST(SceneWeaponRings, EachRingsEntriesShowTheirWeapons)
{
    const QorvTest::SSceneRun& run = weaponRingsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    QorvTest::ExpectDistinctRingIcons(run.Mark("ring"), view, QorvTest::SaucerRingIcons());
    EXPECT_GE(QorvTest::RingNameWhite(run.Mark("ring"), view), 150u) << "SONIC BOOM";
    QorvTest::ExpectDistinctRingIcons(run.Mark("mechring"), view, QorvTest::MechRingIcons());
    EXPECT_GE(QorvTest::RingNameWhite(run.Mark("mechring"), view), 150u) << "HEAT BEAM";
}

} // namespace
