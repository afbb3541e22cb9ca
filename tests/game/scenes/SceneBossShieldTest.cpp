// The boss mech's stone shield (scene "boss_shield", BossMech.stream with
// demo_solo.ini): player 0 is put in the mech on GorboPad1, 7 m east of the
// line of the boss mech at BossSpot, 20 m south, which is enabled there in
// its free zone and stands left of the mech on screen; its four sandstone
// stones stand about it and its cup round its feet (mark "standing"). Two
// seconds in, right picks the heat beam and B held burns the boss: the beam
// turns from straight ahead of the mech's eyes onto the boss's chest (mark
// "beam", as the first burn lands), the shield breaks from four stones to
// none, a hit sound with each break, and its cup flashes red (mark "flash")
// and fades; the shield's hum has stopped (mark "quiet").
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const QorvTest::SSceneRun& bossShieldRun()
{
    return QorvTest::SceneRun("boss_shield");
}

// The stones' sandstone (200, 170, 110) where the sun lights it: warm, its
// green close to its red, unlike the mech's orange, the sky and the ground.
bool isBossSandstone(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 140 && g * 10 >= r * 7 && b + 30 <= r && b < g;
}

// The shield's hit flash (255, 40, 40) in shade: red well over green and
// blue, where the cup's violet has more blue than red.
bool isBossFlashRed(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 50 && r >= 2 * g && r >= b + 15;
}

// The heat beam's orange (255, 150, 40) over its texture's pale core: brighter
// than the mech's own orange in any light.
bool isHeatBeamOrange(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 240 && g >= 110 && g <= 175 && b >= 25 && b <= 75;
}

TEST(SceneBossShield, TheBeamRunsFromTheMechsHeadToTheBoss)
{
    const QorvTest::SSceneRun& run = bossShieldRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    // Between the mech's head and the boss's chest, at the head's height.
    const QorvTest::SViewRect span = view.Percent(31, 29, 14, 8);
    // Left of the mech's legs, down to the screen's foot: where a beam from
    // the ground before the mech would hang.
    const QorvTest::SViewRect low = view.Percent(16, 52, 28, 48);
    EXPECT_EQ(0u, run.Mark("standing").Count(span, isHeatBeamOrange)) << "no beam before B";
    for (const char* mark : {"beam", "flash", "quiet"})
    {
        const QorvTest::SShot& shot = run.Mark(mark);
        EXPECT_GE(shot.Count(span, isHeatBeamOrange), 800u) << mark;
        EXPECT_LE(shot.Count(low, isHeatBeamOrange), 20u) << mark;
    }
    // B let go at the end: nothing of the beam is left, neither towards the
    // boss nor, with no pointer to aim the idle lasers, as a streak from the
    // head up into the sky.
    const auto streak = [](uint8_t r, uint8_t g, uint8_t b) { return r >= 150 && r > g + 40 && g > b + 20; };
    EXPECT_EQ(0u, run.Count(span, isHeatBeamOrange)) << "the end";
    EXPECT_LT(run.Count(view.Percent(47, 8, 7, 21), streak), 20u) << "the end";
}

TEST(SceneBossShield, TheBeamBreaksTheShieldStoneByStone)
{
    const QorvTest::SSceneRun& run = bossShieldRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    // The shield's first update shows its stones on the tick the boss
    // starts, before the physics step that puts it in FreeZone.
    QorvTest::ExpectInOrderNear(run.mLog, {"Bosses: BossMechParams linked, 4 stones, 20 per stone, 2 spheres",
                                           "qorv: scene boss_shield starts", "MechShield: BossMech shows 4 stones",
                                           "qorv: mark standing", "qorv: mark beam", "Sound: ShieldHit pan {-0.2~0.1}",
                                           "MechShield: BossMech shows 3 stones", "Sound: ShieldHit pan {-0.2~0.1}",
                                           "MechShield: BossMech shows 2 stones", "Sound: ShieldHit pan {-0.2~0.1}",
                                           "MechShield: BossMech shows 1 stones", "Sound: ShieldHit pan {-0.2~0.1}",
                                           "MechShield: BossMech shows 0 stones", "qorv: mark flash"});
    QorvTest::ExpectInOrder(run.mLog, {"qorv: scene boss_shield starts",
                                       "Lua: BossMech.stream: BossMech entered FreeZone, 1 inside",
                                       "qorv: mark standing"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "entered FreeZone")) << run.mLog;
    EXPECT_EQ(4u, QorvTest::CountInLog(run.mLog, "Sound: ShieldHit")) << "one hit sound a break";
    // The boss stands: its null behaviour keeps it at BossSpot.
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "BossMech left FreeZone")) << run.mLog;
}

TEST(SceneBossShield, TheStonesStandThenTheCupFlashesRed)
{
    const QorvTest::SSceneRun& run = bossShieldRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    // The two upper stones beside the boss's chest, left of the mech.
    const QorvTest::SViewRect stones = view.Percent(16, 14, 28, 5);
    EXPECT_GE(run.Mark("standing").Count(stones, isBossSandstone), 300u);
    EXPECT_EQ(0u, run.Mark("quiet").Count(stones, isBossSandstone)) << "every stone broken";
    // The boss's legs and its cup's rim, left and right of them.
    const QorvTest::SViewRect left = view.Percent(16, 38, 11, 10);
    const QorvTest::SViewRect right = view.Percent(36, 38, 6, 10);
    for (const QorvTest::SViewRect& rim : {left, right})
    {
        const unsigned int before = run.Mark("standing").Count(rim, isBossFlashRed);
        const unsigned int flashed = run.Mark("flash").Count(rim, isBossFlashRed);
        EXPECT_GE(flashed, 600u);
        EXPECT_LT(before * 10, flashed) << "violet before the beam";
    }
}

TEST(SceneBossShield, TheShieldHumsUntilBrokenAndEachBreakSounds)
{
    const QorvTest::SSceneRun& run = bossShieldRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    const auto energy = [&](double from, double to, double tone) {
        return WindowedToneEnergy(wav, size_t(from * wav.muRate), size_t(to * wav.muRate), tone);
    };
    const double standing = QorvTest::MarkSeconds(run, "standing");
    const double beam = QorvTest::MarkSeconds(run, "beam");
    const double flash = QorvTest::MarkSeconds(run, "flash");
    const double quiet = QorvTest::MarkSeconds(run, "quiet");
    const double end = double(wav.Frames()) / wav.muRate;
    // The ambient loop while the shield holds, none once it is broken.
    const double hum = energy(standing, beam, 5300.0);
    ASSERT_GT(hum, 0.0);
    EXPECT_LT(energy(quiet, end, 5300.0), 0.01 * hum);
    // The hit sounds with the breaks, none before the beam or after them.
    const double hits = energy(beam, flash, 2900.0);
    ASSERT_GT(hits, 0.0);
    EXPECT_LT(energy(0.2, beam, 2900.0), 0.01 * hits);
    EXPECT_LT(energy(quiet, end, 2900.0), 0.01 * hits);
}

} // namespace
