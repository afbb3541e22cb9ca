// The saucer's cloak, its weapon menu and its landing (scene "saucer_cloak",
// Level2.stream with demo_solo.ini): Zeth boards the saucer standing on
// UFOPad2 (mark "boarded") and takes the death ray; Left cloaks it (mark
// "cloaked": no olive hull) with its 4.3 kHz sound, and the engine's 3.1 kHz
// stops; the script's EMP two seconds later forces it visible with the
// 3.8 kHz uncloak sound. Down held opens the weapon menu (shell sounds at
// 6.0 and 6.1 kHz) and its release keeps the death ray; Up over the pad
// lands the saucer, whose hatch cone shines yellow under it from the landing
// camera (mark "exit"), and Zeth is let out.
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const std::string kCloakSceneLua = "Lua: Level2.stream: ";

const QorvTest::SSceneRun& cloakRun()
{
    return QorvTest::SceneRun("saucer_cloak");
}

// The hull's flat olive (150, 150, 40), lit or in its own shade.
bool isCloakSceneOlive(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 30 && g * 10 >= r * 8 && g * 10 <= r * 12 && b * 10 <= r * 5;
}

// The hatch cone's pale yellow (255, 240, 140) through its stripes, over what lies behind it.
bool isCloakSceneConeYellow(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 60 && g * 100 >= r * 82 && g * 100 <= r * 97 && b * 100 >= r * 42 && b * 100 <= r * 65;
}

TEST(SceneSaucerCloak, CloakEMPWeaponMenuAndLandingComeInTurn)
{
    const QorvTest::SSceneRun& run = cloakRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog,
                            {"qorv: scene saucer_cloak starts", "UFO: taken by player 0", "qorv: mark boarded",
                             kCloakSceneLua + "GBL_OnUFOCloak UFO", "qorv: mark cloaked",
                             kCloakSceneLua + "an EMP strikes the saucer", kCloakSceneLua + "GBL_OnUFOUncloak UFO",
                             "UfoWeaponSelector: player 0 chose HUD_UFO_DEATHRAY", "qorv: mark exit",
                             "UFO: player 0 left", kCloakSceneLua + "GBL_OnUFOExited UFO"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "GBL_OnUFOCloak")) << run.mLog;
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "GBL_OnUFOUncloak")) << run.mLog;
}

TEST(SceneSaucerCloak, TheCloakedHullShowsNoOliveAndTheLandedConeShinesUnderIt)
{
    const QorvTest::SSceneRun& run = cloakRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    // Where the camera behind and above it holds the saucer: the middle half, the upper two thirds.
    QorvTest::SViewRect hull = view;
    hull.x = view.x + view.w / 4;
    hull.w = view.w / 2;
    hull.h = view.h * 2 / 3;
    const size_t seen = run.Mark("boarded").Count(hull, isCloakSceneOlive);
    EXPECT_GE(seen, 10000u);
    EXPECT_LT(run.Mark("cloaked").Count(hull, isCloakSceneOlive), seen / 100) << "cloaked: pale, no olive";

    // From the landing camera low beside the pad, the cone below the centre and the hull above it.
    const QorvTest::SShot& exit = run.Mark("exit");
    QorvTest::SViewRect below = view;
    below.x = view.x + view.w / 4;
    below.w = view.w / 2;
    below.h = view.h / 2;
    below.y = view.y + view.h / 2;
    QorvTest::SViewRect above = below;
    above.y = view.y;
    EXPECT_GE(exit.Count(below, isCloakSceneConeYellow), 8000u);
    EXPECT_LT(exit.Count(above, isCloakSceneConeYellow), 500u);
}

TEST(SceneSaucerCloak, CloakAndUncloakSoundTheirTonesTheEngineFallsSilentBetweenAndTheMenuClicks)
{
    const QorvTest::SSceneRun& run = cloakRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    auto energy = [&](double fromFrame, double toFrame, double hz) {
        return QorvTest::FramesToneEnergy(wav, fromFrame, toFrame, hz);
    };
    // Left at frame 240 starts the cloak, which takes hold 0.6 s later with its sound; the EMP
    // two seconds after that uncloaks the saucer back through the second phase.
    const double cloak = energy(256, 268, 4300.0);
    EXPECT_GT(cloak, 100.0 * energy(200, 250, 4300.0) + 1e-9);
    const double uncloak = energy(334, 348, 3800.0);
    EXPECT_GT(uncloak, 100.0 * energy(270, 330, 3800.0) + 1e-9);
    // The engine flies the boarded saucer and is silent while it is cloaked.
    const double engine = energy(205, 250, 3100.0);
    ASSERT_GT(engine, 0.0);
    EXPECT_LT(energy(266, 330, 3100.0), 0.01 * engine);
    // Down at 370 opens the menu, its release at 390 closes it: two shell clicks.
    EXPECT_GT(energy(372, 386, 6000.0), 100.0 * energy(330, 366, 6000.0) + 1e-9);
    EXPECT_GT(energy(386, 398, 6100.0), 100.0 * energy(330, 366, 6100.0) + 1e-9);
}

} // namespace
