// The mech summoned (scene "mech_summon", Level2.stream with demo_solo.ini):
// Zeth calls the mech to GorboPad1, where it falls under its 5.6 kHz klaxon
// and lands with a blast that hurls the pad crates. Zeth climbs in; Down held
// opens the selector (mark "selector": each mode's icon, the belch lit and
// named) and let go chooses the attack mode in use, right steps
// the mode with its 3.3 kHz sound, and a hop by the two barrels hurls them and
// leaves a dark crater under the mech (mark "crater").
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"
#include "tests/game/scenes/SceneWeaponRing.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

const QorvTest::SSceneRun& mechSummonRun()
{
    return QorvTest::SceneRun("mech_summon");
}

bool isSummonCraterDark(uint8_t r, uint8_t g, uint8_t b)
{
    return r < 40 && g < 40 && b < 40;
}

TEST(SceneMechSummon, TheMechLandsAmongTheCratesTakesZethAndItsHopHurlsTheBarrels)
{
    const QorvTest::SSceneRun& run = mechSummonRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrderNear(run.mLog, {"Gorbo: summoned to GorboPad1", "qorv: scene mech_summon starts",
                                           "StunZones: zone 0 at 14.0 0.1 2.0 hurls 2 props",
                                           "Gorbo: landed on GorboPad1", "Lua: Level2.stream: GBL_OnGorboEntered Gorbo",
                                           "GorboWeaponSelector: player 0 chose HUD_GORBO_BELCH", "qorv: mark chosen",
                                           // Where the walk ends moves a few tenths with what else the level holds.
                                           "StunZones: zone 0 at {14.0~0.3} {0.6~0.6} {9.8~0.4} hurls {3~2} props",
                                           "qorv: mark crater"});
}

TEST(SceneMechSummon, TheHopLeavesADarkCraterUnderTheMech)
{
    const QorvTest::SSceneRun& run = mechSummonRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const auto underTheMech = [&](const QorvTest::SShot& shot) {
        return shot.Count(view.x + view.w / 4, view.y + view.h * 3 / 4, view.x + view.w * 3 / 4, view.y + view.h,
                          isSummonCraterDark);
    };
    const unsigned int before = underTheMech(run.Mark("chosen"));
    const unsigned int crater = underTheMech(run.Mark("crater"));
    EXPECT_GE(crater, 12000u);
    EXPECT_GT(crater, 2 * before) << "the ground under the mech before the hop";
}

// The mech's orange in its own shade, far redder than the arena's brick wall.
bool isSummonMechOrange(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 30 && r >= 2 * g && b * 6 <= r;
}

// Falling, the mech's legs hang in the air over the pad, above the left of
// the view, the ground under them still bare; standing, its feet are down.
TEST(SceneMechSummon, FallingItsLegsHangOverThePad)
{
    const QorvTest::SSceneRun& run = mechSummonRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& falling = run.Mark("falling");
    const QorvTest::SShot& standing = run.Mark("standing");
    const QorvTest::SViewRect legs{150, 0, 150, 160};
    const QorvTest::SViewRect ground{150, 200, 150, 80};
    EXPECT_GE(falling.Count(legs, isSummonMechOrange), 4000u) << "its legs in view";
    EXPECT_LT(falling.Count(ground, isSummonMechOrange), 200u) << "in the air";
    EXPECT_GE(standing.Count(ground, isSummonMechOrange), 2000u) << "its feet down";
}

// Once it stands, the mech's body is between the camera and the low sun,
// which it and the far wall hide (the box is where the sun projects): the
// body keeps its own browns there, with no flat grey or black oval of a
// flare faded by the occlusion query laid over it.
TEST(SceneMechSummon, TheMechInFrontOfTheSunKeepsItsOwnColours)
{
    const QorvTest::SSceneRun& run = mechSummonRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& shot = run.Mark("standing");
    ASSERT_EQ(640u, shot.muWidth);
    const QorvTest::SViewRect sun{296, 60, 48, 70};
    const unsigned int grey = shot.Count(sun, [](int r, int g, int b) {
        return std::max({r, g, b}) - std::min({r, g, b}) < 10 && std::max({r, g, b}) < 90;
    });
    const unsigned int own = shot.Count(sun, [](int r, int g, int b) { return r > g && g > b && r - b >= 15; });
    EXPECT_LT(grey, sun.w * sun.h / 20);
    EXPECT_GE(own, sun.w * sun.h * 2 / 3);
}

TEST(SceneMechSummon, TheKlaxonSoundsWhileItFallsAndTheChangeSoundFollowsTheChoice)
{
    const QorvTest::SSceneRun& run = mechSummonRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    const auto energy = [&](double from, double to, double hz) {
        return WindowedToneEnergy(wav, size_t(from * wav.muRate), size_t(to * wav.muRate), hz);
    };
    const double falling = QorvTest::MarkSeconds(run, "falling");
    const double standing = QorvTest::MarkSeconds(run, "standing");
    const double chosen = QorvTest::MarkSeconds(run, "chosen");
    ASSERT_GT(falling, 0.0);
    ASSERT_GT(standing, falling);
    ASSERT_GT(chosen, standing);

    const double klaxon = energy(0.0, falling + 0.3, 5600.0);
    ASSERT_GT(klaxon, 0.0);
    EXPECT_LT(energy(standing, standing + 1.0, 5600.0), 0.01 * klaxon) << "gone once the mech stands";

    // Right comes half a second after the choice.
    const double change = energy(chosen, chosen + 1.2, 3300.0);
    ASSERT_GT(change, 0.0);
    EXPECT_LT(energy(standing, chosen - 0.3, 3300.0), 0.01 * change) << "not before the choice";
}

// The attack selector shows each mode's icon round the mech's middle, the
// belch in use lit and named; once chosen the selector and its name are gone.
TEST(SceneMechSummon, TheSelectorShowsEachAttackMode)
{
    const QorvTest::SSceneRun& run = mechSummonRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const QorvTest::SShot& selector = run.Mark("selector");
    QorvTest::ExpectDistinctRingIcons(selector, view, QorvTest::MechRingIcons());
    const auto lit = [](uint8_t r, uint8_t g, uint8_t b) { return g >= 220 && r >= 170 && r + 20 <= g && b <= 110; };
    EXPECT_GE(selector.Count(QorvTest::RingEntryBox(selector, view, 320, 170), lit), 200u) << "the belch is lit";
    EXPECT_GE(QorvTest::RingNameWhite(selector, view), 80u) << "BELCH";
    EXPECT_LT(QorvTest::RingNameWhite(run.Mark("chosen"), view), 20u) << "gone with the selector";
}

} // namespace
