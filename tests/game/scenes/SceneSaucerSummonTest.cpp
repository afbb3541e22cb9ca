// The saucer summoned from afar (scene "saucer_summon", Level2.stream with
// demo_solo.ini): Zeth waits on UFOPad1 (the scene starts no mission), the saucer parked
// and cloaked over 20 m away. The entry menu summons it (frame 50): it
// uncloaks 0.6 s later with its 3.8 kHz sound, fades out, waits and comes
// down onto the pad under its 5.8 kHz klaxon, which stops as it lands; Up
// on the pad then flies Zeth in. Both tones are used by no other demo sound.
// Zeth walks back off the pad while the saucer comes down, so that the camera
// stands clear of it: landed (mark "landed"), its striped yellow hatch cone
// stands before Zeth and its olive rim above, and Zeth shows beside the cone.
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// The hatch cone's pale yellow through its stripes, and the legs' grey, lit or in shade.
bool isSummonConeYellow(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 60 && g * 100 >= r * 82 && g * 100 <= r * 97 && b * 100 >= r * 42 && b * 100 <= r * 65;
}

// The hull's flat olive (150, 150, 40), here its shaded underside.
bool isSummonHullOlive(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 30 && g * 10 >= r * 8 && g * 10 <= r * 12 && b * 10 <= r * 5;
}

// Zeth's purple, lit or in shade.
bool isSummonZethPurple(uint8_t r, uint8_t g, uint8_t b)
{
    return b >= 60 && r * 10 >= b * 4 && g * 10 <= b * 3;
}

const std::string kSummonLua = "Lua: Level2.stream: ";

const QorvTest::SSceneRun& summonRun()
{
    return QorvTest::SceneRun("saucer_summon");
}

TEST(SceneSaucerSummon, TheFarSaucerUncloaksLandsOnThePadAndTakesZeth)
{
    const QorvTest::SSceneRun& run = summonRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {kSummonLua + "Zeth waits on UFOPad1", "qorv: scene saucer_summon starts",
                                       kSummonLua + "GBL_OnUFOCloak UFO", "UFO: summoned to UFOPad1",
                                       kSummonLua + "GBL_OnUFOUncloak UFO", "UFO: landed on UFOPad1",
                                       "qorv: mark landed", "UFO: taken by player 0"});
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "GBL_OnUFOCloak")) << run.mLog;
}

TEST(SceneSaucerSummon, LandedItsConeAndRimShowBesideZeth)
{
    const QorvTest::SSceneRun& run = summonRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const QorvTest::SViewRect top{view.x, view.y, view.w, view.h / 10};
    // Below the middle, left of the centre: Zeth, walked back off the pad.
    const QorvTest::SViewRect zeth{view.x + view.w / 5, view.y + view.h / 2, view.w * 2 / 5, view.h / 2};
    const QorvTest::SShot& before = run.Mark("summoned");
    const QorvTest::SShot& landed = run.Mark("landed");
    EXPECT_GE(landed.Count(view, isSummonConeYellow), 15000u);
    EXPECT_LT(before.Count(view, isSummonConeYellow), 10000u) << "no saucer over the pad yet";
    EXPECT_GE(landed.Count(top, isSummonHullOlive), 4000u) << "the rim above the cone";
    EXPECT_LT(before.Count(top, isSummonHullOlive), 1000u);
    EXPECT_GE(landed.Count(zeth, isSummonZethPurple), 4000u) << "Zeth beside the cone, not hidden in it";
}

// Up by the Beacon, right of the cone against the far wall, the placed arc
// crackles in thin pale blue strands: no solid pale blue disc floats there.
TEST(SceneSaucerSummon, ByTheBeaconTheArcIsThinStrandsNotADisc)
{
    const QorvTest::SSceneRun& run = summonRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect arc = run.View(0).Percent(67, 11, 30, 9);
    const QorvTest::SShot& landed = run.Mark("landed");
    const auto strand = [](uint8_t r, uint8_t g, uint8_t b) { return b >= 180 && b > r + 40 && b > g + 20; };
    const auto solid = [](uint8_t r, uint8_t g, uint8_t b) { return b >= 220 && g >= 150 && g <= 215 && r <= 180; };
    EXPECT_GE(landed.Count(arc, strand), 100u) << "the arc";
    EXPECT_LT(landed.Count(arc, solid), 1000u) << "some 3000 as a disc";
}

TEST(SceneSaucerSummon, TheKlaxonSoundsUntilTheLandingAndTheUncloakSoundFollowsTheSummon)
{
    const QorvTest::SSceneRun& run = summonRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    auto energy = [&](double fromFrame, double toFrame, double hz) {
        return QorvTest::FramesToneEnergy(wav, fromFrame, toFrame, hz);
    };
    // The klaxon from the summon (frame 52) to the landing, about two seconds later.
    double klaxon = 0.0;
    for (double f = 60; f + 6 <= 96; f += 6)
        klaxon = std::max(klaxon, energy(f, f + 6, 5800.0));
    ASSERT_GT(klaxon, 0.0);
    for (double f = 60; f + 6 <= 96; f += 6)
        EXPECT_GT(energy(f, f + 6, 5800.0), 0.2 * klaxon) << "summoning at frame " << f;
    for (double f : {20.0, 40.0, 140.0, 200.0, 300.0})
        EXPECT_LT(energy(f, f + 6, 5800.0), 0.01 * klaxon) << "no klaxon at frame " << f;
    // The uncloak 0.6 s after the summon (frame 70), and not before it.
    const double uncloak = energy(66, 78, 3800.0);
    EXPECT_GT(uncloak, 0.0);
    EXPECT_LT(energy(40, 52, 3800.0), 0.01 * uncloak);
}

} // namespace
