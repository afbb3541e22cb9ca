// The flown saucer under fire (scene "saucer_damage", Level2.stream with
// demo_solo.ini): player 0 takes the saucer on UFOPad1 and SaucerLauncher1,
// 15 m north, fires homing missiles at it. The first missile coming is warned
// of at once, a 6.7 kHz loop at the saucer (mark "warned": the olive hull
// whole, its legs folded and its hatch closed); below 80 of its 100 health grey smoke rises from the hull and the
// 6.1 kHz damage loop plays (mark "smoke"); below 30 the smoke thickens and
// the 7.3 kHz critical warning joins it (mark "critical"); the last hit sends
// it down, both loops stopping, and view 0 looks on from south of the pad:
// the hull lies wrecked on the ground (mark "wreck"), then blows up (mark
// "crashed": no hull in view), and it is put back in the air while view 0
// keeps to the wreck's place inside the arena.
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

const std::string kDamageSceneLua = "Lua: Level2.stream: ";

const QorvTest::SSceneRun& damageRun()
{
    return QorvTest::SceneRun("saucer_damage");
}

// The hull's flat olive (150, 150, 40), lit or in its own shade.
bool isDamageSceneOlive(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 30 && g * 10 >= r * 8 && g * 10 <= r * 12 && b * 10 <= r * 5;
}

// The hull's blue rim.
bool isDamageSceneRim(uint8_t r, uint8_t g, uint8_t b)
{
    return b >= 200 && r < 90 && g < 170;
}

// The smoke's grey over the hull and the ground: neither dark nor bright, no hue.
bool isDamageSceneSmoke(uint8_t r, uint8_t g, uint8_t b)
{
    const int lo = std::min({r, g, b}), hi = std::max({r, g, b});
    return lo >= 50 && hi <= 190 && hi - lo <= 18;
}

// Near white, as smoke added onto the lit hull would pile up.
bool isDamageSceneWhite(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 215 && g >= 215 && b >= 215;
}

TEST(SceneSaucerDamage, MissilesAreWarnedOfTheHealthFallsAndTheSaucerCrashes)
{
    const QorvTest::SSceneRun& run = damageRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(
        run.mLog, {"UFO: taken by player 0", "qorv: scene saucer_damage starts", "AI: SaucerLauncher1 fires",
                   "UFO: missile warning", "qorv: mark warned", kDamageSceneLua + "the saucer's health below 80",
                   "qorv: mark smoke", kDamageSceneLua + "the saucer's health below 30", "qorv: mark critical",
                   "HUD: UFOLandingPrompt hidden", kDamageSceneLua + "GBL_OnPlayerDying", "qorv: mark wreck",
                   "UFO: exploded", "qorv: mark crashed", kDamageSceneLua + "GBL_OnPlayerDeath UFO"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "UFO: exploded")) << run.mLog;
}

// The smoke thickens from mark to mark over the hull, grey and see-through,
// never piling up to white; after the crash no hull is left in view.
TEST(SceneSaucerDamage, SmokeThickensAtTheThresholdsAndTheCrashLeavesNoHull)
{
    const QorvTest::SSceneRun& run = damageRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const QorvTest::SShot& warned = run.Mark("warned");
    const size_t hull = warned.Count(view, isDamageSceneOlive);
    EXPECT_GE(hull, 15000u);
    const size_t clear = warned.Count(view, isDamageSceneSmoke);
    const size_t smoke = run.Mark("smoke").Count(view, isDamageSceneSmoke);
    const size_t thick = run.Mark("critical").Count(view, isDamageSceneSmoke);
    EXPECT_GT(smoke, 4 * clear);
    EXPECT_GT(thick, smoke);
    const size_t white = warned.Count(view, isDamageSceneWhite); // the top lights' and Zeth's pale parts
    for (const char* mark : {"smoke", "critical"})
    {
        EXPECT_LT(run.Mark(mark).Count(view, isDamageSceneWhite), white + 500) << mark << ": no white lamps";
        EXPECT_GE(run.Mark(mark).Count(view, isDamageSceneOlive), hull / 2) << mark << ": the hull through the smoke";
    }
    EXPECT_LT(run.Mark("crashed").Count(view, isDamageSceneOlive), hull / 3);
}

// Taken off its pad, the saucer folds its legs and closes its hatch: no
// striped cone hangs under the hull while it flies, only the ground, the pads
// and the barrels beyond.
TEST(SceneSaucerDamage, TheFlownSaucerShowsNoHatchConeUnderItsHull)
{
    const QorvTest::SSceneRun& run = damageRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    // The cone's stripes in the hull's shade: dull greys and olives, never the grass's green.
    const auto cone = [](uint8_t r, uint8_t g, uint8_t b) {
        return r >= 30 && g * 100 >= r * 85 && g * 100 <= r * 115 && b <= r;
    };
    EXPECT_LT(run.Mark("warned").Count(280, 300, 360, 370, cone), 1500u) << "about 4500 with the cone out";
}

// From south of the pad the fallen hull's blue rim lies on the ground below
// the wall's foot, and is gone once it has blown up; the last frame looks at
// the arena's ground, not at the void past its edge.
TEST(SceneSaucerDamage, TheWreckLiesOnTheGroundAndBlowsUpInView)
{
    const QorvTest::SSceneRun& run = damageRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const size_t rim = run.Mark("wreck").Count(160, 280, 600, 420, isDamageSceneRim);
    EXPECT_GE(rim, 1200u);
    EXPECT_LT(run.Mark("crashed").Count(160, 280, 600, 420, isDamageSceneRim), rim / 5);
    const auto grass = [](uint8_t r, uint8_t g, uint8_t b) { return g >= 110 && g >= r + 30 && g >= b + 50; };
    // The clear colour past the ground's edge (135, 254, 255).
    const auto voidCyan = [](uint8_t r, uint8_t g, uint8_t b) { return r >= 120 && r <= 150 && g >= 245 && b >= 245; };
    EXPECT_GT(run.Count(0, 300, 640, 480, grass), 20000u) << "the ground";
    EXPECT_LT(run.Count(0, 0, 640, 480, voidCyan), 500u) << "no void past the ground's edge";
}

// Each warning sounds from its threshold on and falls silent with the crash;
// the missile warning sounds from the first missile.
TEST(SceneSaucerDamage, TheWarningLoopsSoundFromTheirThresholdsUntilTheCrash)
{
    const QorvTest::SSceneRun& run = damageRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    auto energy = [&](double fromFrame, double toFrame, double hz) {
        return QorvTest::FramesToneEnergy(wav, fromFrame, toFrame, hz);
    };
    const double missiles = energy(10, 60, 6700.0);
    EXPECT_GT(missiles, 0.0);
    // Damage loop: nothing while the hull is whole, then from below 80 to the crash.
    const double damage = energy(150, 200, 6100.0);
    EXPECT_GT(damage, 100.0 * energy(10, 90, 6100.0) + 1e-9);
    // Critical warning: nothing above 30, then from below it.
    const double critical = energy(230, 270, 7300.0);
    EXPECT_GT(critical, 100.0 * energy(10, 190, 7300.0) + 1e-9);
    // Both silent once it has blown up.
    EXPECT_LT(energy(305, 320, 6100.0), 0.01 * damage);
    EXPECT_LT(energy(305, 320, 7300.0), 0.01 * critical);
}

} // namespace
