// The mech's grab, throw and heat beam (scene "mech_throw", Level2.stream with
// demo_mech.ini, whose debug controls are off: their chord is the grab's Z
// and C): the mech stands at MechArena facing MechCrate, ThrowTarget 12 m
// beyond it and 3 m to the left and Heat1 off to the right, player 0 in it
// (mark "aim"). Z then C, both held, grab the crate (mark "carry"), and
// ThrowTarget, left of the mech's head, wears the throw highlight; letting
// go and swinging the remote throws it
// at ThrowTarget, which dies of the hit (mark "thrown"); right picks the heat
// beam and B held burns Heat1 under the pointer (mark "burnt").
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const std::string kMechThrowLua = "Lua: Level2.stream: ";

const QorvTest::SSceneRun& mechThrowRun()
{
    return QorvTest::SceneRun("mech_throw");
}

// The throw target's highlight (0.5, 0.1, 0.1) over the crate, lit or in
// shade, with or without the grey a nearby light adds to every channel.
bool isMechThrowRed(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 120 && r > g + 100 && g < b + 30;
}

// The throw highlight (0.5, 0.1, 0.1) added over ThrowTarget's blue barrel.
bool isMechThrowTintedBlue(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 120 && b >= 100 && r > g + 40;
}

TEST(SceneMechThrow, TheMechCarriesThrowsAtThrowTargetAndBurnsHeat1)
{
    const QorvTest::SSceneRun& run = mechThrowRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {kMechThrowLua + "GBL_OnGorboEntered Gorbo", "qorv: scene mech_throw starts",
                                       kMechThrowLua + "Gorbo PickedUpObject MechCrate other", "qorv: mark carry",
                                       kMechThrowLua + "Gorbo Throw",
                                       kMechThrowLua + "ThrowTarget died, Type_None, GORBO_THROW",
                                       "qorv: mark thrown",
                                       kMechThrowLua + "Heat1 died, Type_None, GORBO_HEAT_BEAM_EYES",
                                       "qorv: mark burnt"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "PickedUpObject")) << run.mLog;
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Gorbo Throw")) << run.mLog;
    // The throw leads ThrowTarget, not the humans of the yard 30 m beyond it.
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "Type_Civilian")) << run.mLog;
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "Type_Soldier")) << run.mLog;
}

TEST(SceneMechThrow, TheThrowSoundsBeforeThrowTargetDiesAndTheBeamLoopsAfter)
{
    const QorvTest::SSceneRun& run = mechThrowRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    const auto energy = [&](double from, double to, double tone) {
        return WindowedToneEnergy(wav, size_t(from * wav.muRate), size_t(to * wav.muRate), tone);
    };
    const double carry = QorvTest::MarkSeconds(run, "carry");
    const double thrown = QorvTest::MarkSeconds(run, "thrown");
    const double burnt = QorvTest::MarkSeconds(run, "burnt");
    const double toss = energy(carry, thrown, 4800.0);
    ASSERT_GT(toss, 0.0);
    EXPECT_LT(energy(0.2, carry, 4800.0), 0.01 * toss) << "not before the crate is held";
    EXPECT_LT(energy(thrown, burnt, 4800.0), 0.01 * toss) << "once only";
    const double beam = energy(thrown, burnt, 1650.0);
    ASSERT_GT(beam, 0.0);
    EXPECT_LT(energy(0.2, thrown, 1650.0), 0.01 * beam) << "not before the beam is picked";
}

TEST(SceneMechThrow, TheHighlightedCrateLeavesTheRightHandWithTheThrow)
{
    const QorvTest::SSceneRun& run = mechThrowRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    // Right of the mech's body, at the height of its hand.
    const QorvTest::SViewRect hand{view.x + view.w * 9 / 16, view.y + view.h / 2, view.w / 8, view.h / 8};
    const unsigned int carried = run.Mark("carry").Count(hand, isMechThrowRed);
    const unsigned int empty = run.Mark("thrown").Count(hand, isMechThrowRed);
    EXPECT_GE(carried, 150u);
    EXPECT_LT(empty * 4, carried);
}

// With the crate in hand the targeting looks for a throw target: ThrowTarget,
// left of the mech's head, takes the highlight, which the crate it aimed at
// before wore in the grab colours.
TEST(SceneMechThrow, ThrowTargetWearsTheHighlightOnceTheCrateIsCarried)
{
    const QorvTest::SSceneRun& run = mechThrowRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const QorvTest::SViewRect target = view.Percent(37, 40, 8, 12);
    EXPECT_EQ(0u, run.Mark("aim").Count(target, isMechThrowTintedBlue)) << "blue before the grab";
    EXPECT_GE(run.Mark("carry").Count(target, isMechThrowTintedBlue), 60u);
}

// The background's cyan (135, 206, 235) where no ground is drawn.
bool isMechThrowVoidCyan(uint8_t r, uint8_t g, uint8_t b)
{
    return g >= 180 && b >= 200 && r >= 90 && r <= 235 && std::abs(g - b) < 50;
}

// MechArena lies 8 m past the arena's open south side, on the ground the
// physics stands things on: the drawn ground reaches as far, so below the
// horizon the mech stands on the checkered floor, not over the cyan
// background, in each of the scene's pictures.
TEST(SceneMechThrow, TheMechStandsOnDrawnGround)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("mech_throw");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    for (const char* mark : {"aim", "carry", "thrown", "burnt"})
        EXPECT_LT(run.Mark(mark).Count(0, 300, 640, 480, isMechThrowVoidCyan), 1000u) << mark;
}

} // namespace
