// The saucer's cloak, its weapon menu and its landing (scene "saucer_cloak",
// Level2.stream with demo_solo.ini): Zeth boards the saucer standing on
// UFOPad2 (mark "boarded") and takes the death ray; Left cloaks it in a
// swelling pale shell (mark "cloaking"; mark "cloaked": the hull only a
// ripple over the ground, the HUD's cloak meter drained below full and no
// reticule) with its 4.3 kHz sound, and the engine's 3.1 kHz stops; the script's EMP two seconds later
// forces it visible with the 3.8 kHz uncloak sound, sparks crawling over the
// hull (mark "emp"). Down held opens the weapon menu (shell sounds at 6.0 and
// 6.1 kHz) and its release keeps the death ray; Up over the pad lands the
// saucer in its lavender downdraft, whose hatch cone shines yellow under it,
// seen whole from the landing camera 12 m off (mark "exit"), and Zeth is let
// out; the stick walks it back off the pad, the camera clear of the saucer
// (mark "out").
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

// The cloak's shell (225, 240, 255) seen over the olive hull: red and green
// alike, blue well above the olive's and below both.
bool isCloakSceneShell(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 80 && g * 100 >= r * 95 && g * 100 <= r * 115 && b * 100 >= r * 45 && b * 100 <= r * 85;
}

// The EMP's pale electric sparks (190, 225, 255) at their hearts.
bool isCloakSceneSpark(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 150 && r <= 215 && g >= 200 && b >= 235;
}

// The downdraft's lavender (200, 160, 255), unlike the sky's cyan.
bool isCloakSceneDowndraft(uint8_t r, uint8_t g, uint8_t b)
{
    return b >= 200 && r * 100 >= b * 65 && r * 100 <= b * 90 && g * 100 >= b * 50 && g * 100 <= b * 75;
}

// Zeth's purple, lit or in shade.
bool isCloakSceneZethPurple(uint8_t r, uint8_t g, uint8_t b)
{
    return b >= 60 && r * 10 >= b * 4 && g * 10 <= b * 3;
}

// The HUD's cloak meter, a flat blue bar.
bool isCloakSceneMeter(uint8_t r, uint8_t g, uint8_t b)
{
    return r == 80 && g == 120 && b == 255;
}

// The reticule's white cross and magenta ring.
bool isCloakSceneReticule(uint8_t r, uint8_t g, uint8_t b)
{
    return (r >= 250 && g >= 250 && b >= 250) || (r >= 150 && b >= 150 && g * 10 <= r * 4);
}

TEST(SceneSaucerCloak, CloakEMPWeaponMenuAndLandingComeInTurn)
{
    const QorvTest::SSceneRun& run = cloakRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog,
                            {"qorv: scene saucer_cloak starts", "UFO: taken by player 0", "qorv: mark boarded",
                             "qorv: mark cloaking", kCloakSceneLua + "GBL_OnUFOCloak UFO", "qorv: mark cloaked",
                             kCloakSceneLua + "an EMP strikes the saucer", kCloakSceneLua + "GBL_OnUFOUncloak UFO",
                             "UfoWeaponSelector: player 0 chose HUD_UFO_DEATHRAY", "qorv: mark exit",
                             "UFO: player 0 left", kCloakSceneLua + "GBL_OnUFOExited UFO", "qorv: mark out"});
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
    // Cloaked, the hull is a ripple in what lies behind it: the ground's green
    // squares show through where it stood, and neither its olive, nor a pale
    // chrome, nor its deep blue rim glow is drawn.
    const QorvTest::SShot& cloaked = run.Mark("cloaked");
    EXPECT_LT(cloaked.Count(hull, isCloakSceneOlive), seen / 40) << "cloaked: no olive";
    const auto ground = [](uint8_t r, uint8_t g, uint8_t b) { return g > r + 25 && g > b + 40; };
    const auto chrome = [](uint8_t r, uint8_t g, uint8_t b) { return r > 170 && g > 170 && b > 170; };
    const auto glow = [](uint8_t r, uint8_t g, uint8_t b) { return b > 200 && r < 90 && g < 140; };
    EXPECT_GE(cloaked.Count(hull, ground), 2 * run.Mark("boarded").Count(hull, ground)) << "the ground through it";
    EXPECT_LT(cloaked.Count(hull, chrome), 1000u) << "no pale chrome";
    EXPECT_LT(cloaked.Count(hull, glow), 500u) << "no rim glow";
    EXPECT_GE(run.Mark("emp").Count(hull, glow), 5000u) << "the rim glow back once visible";

    // From the landing camera 12 m off and 4 m above the pad, the cone below
    // the centre and the hull above it, the downdraft round the cone's top;
    // not the downdraft's underside filling the view from under the hull.
    const QorvTest::SShot& exit = run.Mark("exit");
    QorvTest::SViewRect below = view;
    below.x = view.x + view.w / 4;
    below.w = view.w / 2;
    below.h = view.h / 2;
    below.y = view.y + view.h / 2;
    QorvTest::SViewRect above = below;
    above.y = view.y;
    // The green entry beam inside the cone covers a strip of it.
    EXPECT_GE(exit.Count(below, isCloakSceneConeYellow), 2500u);
    EXPECT_LT(exit.Count(above, isCloakSceneConeYellow), 500u);
    EXPECT_LT(exit.Count(view, isCloakSceneDowndraft), 15000u) << "seen from outside the hull";

    // Let out, Zeth has walked back off the pad, and the camera behind it
    // stands clear of the landed saucer: the cone beyond Zeth, the hull's
    // shaded olive rim along the top, Zeth below the middle.
    const QorvTest::SShot& out = run.Mark("out");
    const QorvTest::SViewRect rim{view.x, view.y, view.w, view.h / 10};
    const QorvTest::SViewRect zeth{view.x + view.w / 5, view.y + view.h / 2, view.w * 2 / 5, view.h / 2};
    EXPECT_GE(out.Count(view, isCloakSceneConeYellow), 10000u);
    EXPECT_LT(out.Count(view, isCloakSceneConeYellow), 40000u) << "not the cone filling the view from inside the legs";
    EXPECT_GE(out.Count(rim, isCloakSceneOlive), 3000u);
    EXPECT_GE(out.Count(zeth, isCloakSceneZethPurple), 4000u) << "Zeth in view, not hidden in the cone";
}

// While cloaked the HUD shows the cloak meter, drained below its full 100 x 4
// pixels (hidden while full, as when boarded), and no reticule at the pointer
// in the middle of the view: there is none in the saucer.
TEST(SceneSaucerCloak, TheCloakedSaucersMeterDrainsAndNoReticuleShows)
{
    const QorvTest::SSceneRun& run = cloakRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    QorvTest::SViewRect corner = view; // the bottom left, where the meter sits above the health bar
    corner.w = view.w / 2;
    corner.h = view.h / 2;
    corner.y = view.y + view.h / 2;
    EXPECT_EQ(0u, run.Mark("boarded").Count(corner, isCloakSceneMeter)) << "full: hidden";
    const QorvTest::SShot& cloaked = run.Mark("cloaked");
    const unsigned int meter = cloaked.Count(corner, isCloakSceneMeter);
    // A wide screen draws the HUD 3/4 as wide.
    EXPECT_GE(meter, unsigned(300 * cloaked.Squeeze())) << "shown";
    EXPECT_LE(meter, unsigned(392 * cloaked.Squeeze())) << "drained below full";
    const unsigned int cx = view.x + view.w / 2, cy = view.y + view.h / 2;
    EXPECT_EQ(0u, cloaked.Count(cx - 40, cy - 40, cx + 40, cy + 40, isCloakSceneReticule));
}

// Each of the saucer's effects shows where the story has it: the shell as the
// cloak starts, the EMP's sparks on the hull, the downdraft under the landing
// saucer; none of them while it flies before.
TEST(SceneSaucerCloak, TheCloakShellTheEMPSparksAndTheDowndraftShowInTurn)
{
    const QorvTest::SSceneRun& run = cloakRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    QorvTest::SViewRect hull = view;
    hull.x = view.x + view.w / 4;
    hull.w = view.w / 2;
    hull.h = view.h * 2 / 3;
    const QorvTest::SShot& boarded = run.Mark("boarded");
    const unsigned int shellBefore = boarded.Count(hull, isCloakSceneShell);
    const unsigned int shell = run.Mark("cloaking").Count(hull, isCloakSceneShell);
    EXPECT_GE(shell, 10000u);
    EXPECT_GT(shell, 4 * shellBefore);
    const unsigned int sparksBefore = boarded.Count(hull, isCloakSceneSpark); // the top lights' white edges
    const unsigned int sparks = run.Mark("emp").Count(hull, isCloakSceneSpark);
    EXPECT_GE(sparks, 1000u);
    EXPECT_GT(sparks, 4 * sparksBefore);
    EXPECT_EQ(0u, boarded.Count(view, isCloakSceneDowndraft));
    EXPECT_GE(run.Mark("exit").Count(hull, isCloakSceneDowndraft), 5000u);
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
