// The boss mech walks into its arena (scene "boss_walkin", Arena.stream with
// demo_solo.ini): player 0 is put in the mech on GorboPad1, 7 m east of the
// line to BossSpot, where the boss shows left of the mech rather than behind
// it; the boss is enabled there and, once the opening fade from black is
// over (mark "walking" in full light), walks BossWalkIn along ArenaMesh: out of its
// free zone, a jump from JumpA to JumpB whose landing hurls the props there
// (mark "midjump": the boss in the air, seen from the west), on to ArenaA_In. There it takes
// BossBattle, whose leash zones find it inside ArenaA's, and fights with the
// eye beam alone: a charge rising from 8.6 kHz (marks "charge" and
// "charged"), one shot, stopped; then a rock.
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

const QorvTest::SSceneRun& bossWalkinRun()
{
    return QorvTest::SceneRun("boss_walkin");
}

// The boss's steel in the shade it shows the mech's camera, and the mech's
// own back: dark, unlike the sky and its clouds.
bool isDark(uint8_t r, uint8_t g, uint8_t b)
{
    return std::max({r, g, b}) < 90;
}

TEST(SceneBossWalkin, TheBossWalksInThenFiresTheBeamOnceAndThrowsARock)
{
    const QorvTest::SSceneRun& run = bossWalkinRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    // The landing's zone at JumpB (14, -12) hurls Level2's props there.
    QorvTest::ExpectInOrderNear(
        run.mLog,
        {"qorv: scene boss_walkin starts", "Lua: Arena.stream: BossMech left FreeZone, 0 inside",
         "StunZones: zone {0~0} at {14~1} {2~3} {-12~1.5} hurls {6~5} props",
         "Lua: Arena.stream: BossMech reached its destination",
         "Lua: Arena.stream: BossMech entered ArenaA_Leash, 1 inside", "Lua: Arena.stream: GBL_EyeBeamShot",
         "Lua: Arena.stream: GBL_ActionCompleted eye_beam 0", "Lua: Arena.stream: GBL_ActionCompleted rock_throw 0"});
    // Stopped after its first shot, the beam fires once; ArenaB's zone stays empty.
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "GBL_EyeBeamShot")) << run.mLog;
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "entered ArenaA_Leash")) << run.mLog;
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "entered ArenaB_Leash")) << run.mLog;
    EXPECT_EQ(2u, QorvTest::CountInLog(run.mLog, "GBL_ActionCompleted")) << "no attack but the two";
}

TEST(SceneBossWalkin, MidJumpTheBossIsClearOfTheGround)
{
    const QorvTest::SSceneRun& run = bossWalkinRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    // Left of the mech: the top of the view, and a strip under it, where the
    // walking boss's chest stands.
    const QorvTest::SViewRect top = view.Percent(25, 0, 12, 8);
    const QorvTest::SViewRect below = view.Percent(25, 23, 12, 5);
    const unsigned int belowArea = below.w * below.h;
    const QorvTest::SShot& walking = run.Mark("walking");
    EXPECT_LT(walking.Count(top, isDark), top.w * top.h / 20) << "the boss's head under the top";
    EXPECT_GT(walking.Count(below, isDark), belowArea * 8 / 10) << "the boss's chest beside the mech";
    // Walking, the boss is seen in full light: the opening fade from black is over.
    const QorvTest::SViewRect ground{view.x, view.y + view.h * 3 / 4, view.w / 3, view.h / 4};
    const auto level = [&](const QorvTest::SShot& shot) {
        unsigned long sum = 0;
        for (unsigned int y = ground.y; y < ground.y + ground.h; ++y)
            for (unsigned int x = ground.x; x < ground.x + ground.w; ++x)
            {
                const uint8_t* p = shot.Pixel(x, y);
                sum += p[0] + p[1] + p[2];
            }
        return sum;
    };
    EXPECT_GT(level(walking) * 100, level(run.Mark("charged")) * 95) << "the ground as bright as later";
    // Mid-jump view 0 looks from the west: the boss whole in the air above
    // the middle, nothing of it at the top edge, the mech standing off to the
    // right.
    const QorvTest::SShot& midjump = run.Mark("midjump");
    EXPECT_GT(midjump.Count(view.Percent(40, 18, 12, 30), isDark), 1500u) << "the boss up high";
    EXPECT_EQ(0u, midjump.Count(view.Percent(35, 0, 20, 15), isDark)) << "its head inside the frame";
    const auto mechOrange = [](uint8_t r, uint8_t g, uint8_t b) { return r >= 80 && r > g + 30 && g >= b; };
    EXPECT_GT(midjump.Count(view.Percent(75, 45, 12, 26), mechOrange), 2000u) << "the mech beside the jump";
}

TEST(SceneBossWalkin, TheEyeBeamChargeRisesFromEightPointSixKilohertz)
{
    const QorvTest::SSceneRun& run = bossWalkinRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog,
                            {"Lua: Arena.stream: BossMech entered ArenaA_Leash, 1 inside", "qorv: mark charge",
                             "qorv: mark charged", "Lua: Arena.stream: GBL_EyeBeamShot"});
    const SWavData& wav = run.mWav;
    const double charge = QorvTest::MarkSeconds(run, "charge");
    const double charged = QorvTest::MarkSeconds(run, "charged");
    const double half = (charge + charged) / 2;
    const auto energy = [&](double from, double to, double tone) {
        return WindowedToneEnergy(wav, size_t(from * wav.muRate), size_t(to * wav.muRate), tone);
    };
    // The loop's own 8.6 kHz as the charge starts, 1.15 times that as it
    // nears the top of its rise (to 1.2 times), and neither before it.
    const double startLow = energy(charge, half, 8600.0);
    const double endHigh = energy(half, charged, 9890.0);
    ASSERT_GT(startLow, 0.0);
    ASSERT_GT(endHigh, 0.0);
    EXPECT_LT(energy(half, charged, 8600.0), 0.1 * startLow) << "the pitch has left 8.6 kHz";
    EXPECT_LT(energy(charge, half, 9890.0), 0.1 * endHigh) << "the pitch rises, it does not start high";
    EXPECT_LT(energy(0.2, charge, 8600.0), 0.01 * startLow) << "no charge before the battle";
}

} // namespace
