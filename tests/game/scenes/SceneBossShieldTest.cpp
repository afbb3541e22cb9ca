// The boss mech's stone shield (scene "boss_shield", Level2.stream with
// demo_solo.ini): the boss stands at BossSpot in FreeZone, 20 m before the
// mech on GorboPad1 with player 0 in it, four sandstone stones on its chest
// (mark "standing"); two seconds in, the heat beam held on its chest breaks
// the stones, the shield flashing red (mark "flash"), its 5.3 kHz hum ending
// with the last stone and a 2.9 kHz crack at the breaks.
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

// The sandstone (200, 170, 110) as the sun lights it.
bool isSandstone(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 150 && g * 100 >= r * 58 && g * 100 <= r * 78 && b * 100 < r * 45;
}

// The shield's flash (255, 40, 40) as it is drawn.
bool isFlashRed(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 150 && g * 100 < r * 35 && b * 100 < r * 35;
}

// Where the boss stands in view 0: above the mech's head, its cup over its own.
QorvTest::SViewRect bossArea(const QorvTest::SSceneRun& run)
{
    const QorvTest::SViewRect view = run.View(0);
    return {view.x + view.w * 2 / 5, view.y, view.w / 5, view.h / 3};
}

TEST(SceneBossShield, TheBeamBreaksTheStonesOneShareAtATime)
{
    const QorvTest::SSceneRun& run = bossShieldRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    // The boss's body enters the zone in the physics step after its first
    // update, which shows the stones.
    QorvTest::ExpectInOrderNear(
        run.mLog, {"Bosses: BossMechParams linked, 4 stones, 20 per stone, 2 spheres", "qorv: scene boss_shield starts",
                   "MechShield: BossMech shows 4 stones", "Lua: Level2.stream: BossMech entered FreeZone, 1 inside",
                   "qorv: mark standing", "Sound: ShieldHitSound pan {0~0.01}", "MechShield: BossMech shows 3 stones",
                   "Sound: ShieldHitSound pan {0~0.01}", "MechShield: BossMech shows 2 stones",
                   "Sound: ShieldHitSound pan {0~0.01}", "MechShield: BossMech shows 1 stones",
                   "Sound: ShieldHitSound pan {0~0.01}", "MechShield: BossMech shows 0 stones"});
    EXPECT_EQ(4u, QorvTest::CountInLog(run.mLog, "Sound: ShieldHitSound")) << "one crack at each break";
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "shows 4 stones")) << run.mLog;
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "shows 0 stones")) << "the shield stays broken";
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "entered FreeZone")) << run.mLog;
}

// Before the beam the sandstone stands on the boss in view 0, unflashed; the
// beam's hits draw the shield in its flash colour.
TEST(SceneBossShield, TheSandstoneStandsThenFlashesRed)
{
    const QorvTest::SSceneRun& run = bossShieldRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect boss = bossArea(run);
    const QorvTest::SShot& standing = run.Mark("standing");
    const QorvTest::SShot& flash = run.Mark("flash");
    EXPECT_GE(standing.Count(boss, isSandstone), 200u);
    EXPECT_LT(standing.Count(boss, isFlashRed), 10u);
    EXPECT_GE(flash.Count(boss, isFlashRed), 300u);
}

// The hum sounds while the shield holds and stops with it; the crack of the
// breaks comes only with the beam.
TEST(SceneBossShield, TheHumLastsWhileTheShieldHoldsAndTheBreaksCrack)
{
    const QorvTest::SSceneRun& run = bossShieldRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    const auto energy = [&](double from, double to, double tone) {
        return WindowedToneEnergy(wav, size_t(from * wav.muRate), size_t(to * wav.muRate), tone);
    };
    const double standing = QorvTest::MarkSeconds(run, "standing");
    const double flash = QorvTest::MarkSeconds(run, "flash");
    const double end = double(wav.Frames()) / wav.muRate;
    ASSERT_GT(end, flash + 1.5);
    const double hum = energy(0.2, standing, 5300.0);
    ASSERT_GT(hum, 0.0);
    EXPECT_LT(energy(end - 1.0, end, 5300.0) * (standing - 0.2), 0.01 * hum) << "gone with the last stone";
    const double crack = energy(flash - 0.3, flash + 0.5, 2900.0);
    ASSERT_GT(crack, 0.0);
    EXPECT_LT(energy(0.2, standing, 2900.0), 0.01 * crack) << "no break before the beam";
    EXPECT_LT(energy(end - 1.0, end, 2900.0), 0.01 * crack) << "none once the shield is down";
}

} // namespace
