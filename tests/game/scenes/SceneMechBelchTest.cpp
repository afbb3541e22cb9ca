// The mech's belch (scene "mech_belch", Level2.stream with demo_solo.ini):
// the mech stands at MechArena facing BelchBox 14 m north, player 0 in it.
// The stick walks it forward (mark "walk") and lets go 5 m short of the box;
// standing, B belches: the spew's tone (2.45 kHz) sounds, BelchBox dies in
// the spew and green marks fan out before the mech (mark "belch"). Then view
// 0 looks down on the first metres of the walk, the mech beyond its top edge:
// the dark footprints its steps left (mark "prints").
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const std::string kMechBelchLua = "Lua: Level2.stream: ";

const QorvTest::SSceneRun& mechBelchRun()
{
    return QorvTest::SceneRun("mech_belch");
}

// The spew marks' green (40, 200, 30), lit or in shade.
bool isMechBelchGreen(uint8_t r, uint8_t g, uint8_t b)
{
    return g >= 80 && g > 2 * r && g > 2 * b;
}

TEST(SceneMechBelch, TheMechWalksUpAndItsBelchKillsBelchBoxWithoutAMission)
{
    const QorvTest::SSceneRun& run = mechBelchRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {kMechBelchLua + "GBL_OnGorboEntered Gorbo", "qorv: scene mech_belch starts",
                                       "Props: BelchBox spawned at 2.0 0.6 -24.0", "qorv: mark walk",
                                       kMechBelchLua + "BelchBox died, Type_None, GORBO_BELCH", "qorv: mark belch",
                                       kMechBelchLua + "view 0 looks down on the mech's walk", "qorv: mark prints"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "BelchBox died")) << run.mLog;
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Sound: GorboBelchSound ")) << "one press, one belch";
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "MissionReport: success window up")) << "the entry completes nothing";
}

TEST(SceneMechBelch, TheSpewSoundsOnlyOnceTheMechBelches)
{
    const QorvTest::SSceneRun& run = mechBelchRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    const auto energy = [&](double from, double to) {
        return WindowedToneEnergy(wav, size_t(from * wav.muRate), size_t(to * wav.muRate), 2450.0);
    };
    // B goes down 110 frames in; the sound plays with the belch's notification
    // a few frames later and lasts 0.3 s.
    const double walk = QorvTest::MarkSeconds(run, "walk");
    const double belch = QorvTest::MarkSeconds(run, "belch");
    const double spew = energy(belch - 1.2, belch);
    ASSERT_GT(spew, 0.0);
    EXPECT_LT(energy(0.2, walk + 1.0), 0.01 * spew) << "not while walking";
}

TEST(SceneMechBelch, GreenMarksLieBeforeTheMechOnlyAfterTheBelch)
{
    const QorvTest::SSceneRun& run = mechBelchRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    // The ground about the mech's feet, below the level's own green marks.
    const QorvTest::SViewRect ground{view.x + view.w / 4, view.y + view.h * 2 / 3, view.w / 2, view.h / 4};
    const unsigned int before = run.Mark("walk").Count(ground, isMechBelchGreen);
    const unsigned int after = run.Mark("belch").Count(ground, isMechBelchGreen);
    EXPECT_LT(before, 200u);
    EXPECT_GE(after, before + 2000u);
}

// The footprints' near black (20, 14, 8), lit or in shade.
bool isMechBelchFootprint(uint8_t r, uint8_t g, uint8_t b)
{
    return r < 60 && g < 60 && b < 70;
}

TEST(SceneMechBelch, TheWalkLeftDarkFootprintsOfBothFeet)
{
    const QorvTest::SSceneRun& run = mechBelchRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    // The walked strip runs up the middle of the view, clear of the HUD's
    // corners; the left foot's prints lie left of the middle, the right's right.
    const QorvTest::SViewRect left{view.x + view.w / 4, view.y + view.h / 8, view.w / 4, view.h * 3 / 4};
    const QorvTest::SViewRect right{view.x + view.w / 2, view.y + view.h / 8, view.w / 4, view.h * 3 / 4};
    const QorvTest::SShot& prints = run.Mark("prints");
    EXPECT_GE(prints.Count(left, isMechBelchFootprint), 2000u);
    EXPECT_GE(prints.Count(right, isMechBelchFootprint), 1300u);
}

} // namespace
