// rockstar: Rocky, on the rock star's stream, sees Zeth 20 m off and
// regenerates first (its 1570 Hz loop), then gazes; with Zeth 6 m off it
// plays its solo again and again (3250 Hz through each build-up), whose first
// shock wave hurls the two amplifier boxes behind it, the red
// guitar raised at mark "solo"; with Zeth 2.5 m off, where view 0 looks at
// the two from the side, its first bash is a mega bash, which breaks the
// guitar (mark "broken"), and it gazes on without it, its eye beam on Zeth
// (mark "gaze").
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"
#include "tests/game/world/DemoRun.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const QorvTest::SSceneRun& rockstarRun()
{
    return QorvTest::SceneRun("rockstar");
}

TEST(SceneRockstar, RockyRegeneratesPlaysItsSoloAndBreaksItsGuitarInAMegaBash)
{
    const QorvTest::SSceneRun& run = rockstarRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrderNear(run.mLog,
                                {
                                    "qorv: scene rockstar starts",
                                    "Rockstar: Rocky enters GuitarTakeOut",
                                    "Rockstar: Rocky enters Regen",
                                    "Rockstar: Rocky enters Regen2",
                                    "Rockstar: Rocky enters GuitarPutAway",
                                    "Rockstar: Rocky enters Gaze",
                                    "Lua: Rockstar.stream: Zeth 6 m from Rocky",
                                    "Rockstar: Rocky enters GuitarAttack",
                                    "StunZones: zone {0~15} at {20~0.5} {0.1~0.5} {-26~0.5} hurls {2~0} props",
                                    "Rockstar: Rocky enters GuitarAttack2",
                                    "Lua: Rockstar.stream: Zeth 2.5 m from Rocky",
                                    "Rockstar: Rocky enters Bash",
                                    "Rockstar: Rocky's guitar broke",
                                    "qorv: mark broken",
                                    "Rockstar: Rocky enters Gaze",
                                    "qorv: mark gaze",
                                });
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Rockstar: Rocky enters Regen\n")) << "the next regen is 20 s off";
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Rockstar: Rocky enters Bash")) << "no guitar, no second bash";
}

bool isGuitarRed(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 110 && g < 50 && b >= 25 && b < 110 && r > 2 * b;
}

// Rocky's dark blue, Zeth's violet: the two figures' shaded colours.
bool isRockyBlue(uint8_t r, uint8_t g, uint8_t b)
{
    return b >= 60 && b > 3 * r && g + 4 >= r && b > 2 * g;
}

bool isZethViolet(uint8_t r, uint8_t g, uint8_t b)
{
    return b >= 60 && r > g + 12 && b > r;
}

// The guitar over Rocky's head in the middle of view 0 at "solo". At
// "broken", seen from the side, Zeth stands left and Rocky right, both whole
// in the picture, and no red of the guitar is left anywhere.
TEST(SceneRockstar, TheRedGuitarIsRaisedInTheSoloAndGoneOnceBroken)
{
    const QorvTest::SSceneRun& run = rockstarRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 600u) << run.mLog;
    const unsigned int cx = view.x + view.w / 2;
    const auto above = [&](const QorvTest::SShot& shot) {
        return shot.Count(cx - 60, view.y + 60, cx + 80, view.y + 200, isGuitarRed);
    };
    EXPECT_GE(above(run.Mark("solo")), 100u);
    const QorvTest::SShot& broken = run.Mark("broken");
    EXPECT_EQ(0u, broken.Count(view, isGuitarRed));
    const QorvTest::SViewRect left{view.x + view.w * 23 / 100, view.y + view.h * 3 / 8, view.w * 23 / 100, view.h / 2};
    const QorvTest::SViewRect right{view.x + view.w * 53 / 100, view.y + view.h * 3 / 8, view.w * 28 / 100, view.h / 2};
    EXPECT_GT(broken.Count(left, isZethViolet), 1200u) << "Zeth";
    EXPECT_GT(broken.Count(right, isRockyBlue), 1000u) << "Rocky";
    EXPECT_EQ(0u, broken.Count(left, isRockyBlue) + broken.Count(right, isZethViolet)) << "each on its side";
    QorvTest::ExpectLikeReference(
        "scene_rockstar_broken.png",
        QorvTest::Crop(broken, {view.x + view.w / 5, view.y + view.h / 3, view.w * 3 / 5, view.h / 2}));
}

bool isEyeBeamOrange(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 200 && g >= 80 && g <= 190 && b < 110;
}

// At "gaze" the eye beam runs from Rocky's head on the right to Zeth on the
// left, and both stand in view, neither hidden by what the beam strikes.
TEST(SceneRockstar, TheGazeRunsFromRockysEyeToZeth)
{
    const QorvTest::SSceneRun& run = rockstarRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    const QorvTest::SShot& gaze = run.Mark("gaze");
    const QorvTest::SViewRect left{view.x + view.w * 23 / 100, view.y + view.h * 3 / 8, view.w * 23 / 100, view.h / 2};
    const QorvTest::SViewRect right{view.x + view.w * 53 / 100, view.y + view.h * 3 / 8, view.w * 28 / 100, view.h / 2};
    const QorvTest::SViewRect between{view.x + view.w * 2 / 5, view.y + view.h * 3 / 8, view.w * 3 / 10, view.h * 2 / 7};
    EXPECT_GT(gaze.Count(left, isZethViolet), 1000u) << "Zeth in view";
    EXPECT_GT(gaze.Count(right, isRockyBlue), 900u) << "Rocky in view";
    EXPECT_GT(gaze.Count(between, isEyeBeamOrange), 4000u) << "the beam between them";
    EXPECT_EQ(0u, run.Mark("broken").Count(between, isEyeBeamOrange)) << "no beam before the gaze";
}

// The regeneration's 1570 Hz sounds early, before Zeth comes near (8 s);
// the solo's 3250 Hz only after, once for each of its build-ups.
TEST(SceneRockstar, TheRegenLoopSoundsFirstAndTheSoloLoopThroughEachSolo)
{
    const QorvTest::SSceneRun& run = rockstarRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const SWavData& wav = run.mWav;
    ASSERT_GT(wav.Frames(), 0u);
    const size_t near = static_cast<size_t>(8.0 * wav.muRate);
    const std::vector<QorvTest::SToneBurst> regen =
        QorvTest::ToneBursts(wav, QorvTest::ToneBlockEnergies(wav, 1570.0));
    ASSERT_FALSE(regen.empty());
    for (const QorvTest::SToneBurst& burst : regen)
        EXPECT_LT(burst.muTo, near);
    EXPECT_GE(regen.front().muTo - regen.front().muFrom, wav.muRate / 2) << "about a second of regeneration";
    const std::vector<QorvTest::SToneBurst> solo =
        QorvTest::ToneBursts(wav, QorvTest::ToneBlockEnergies(wav, 3250.0));
    EXPECT_GE(solo.size(), 3u);
    for (const QorvTest::SToneBurst& burst : solo)
        EXPECT_GT(burst.muFrom, near);
    EXPECT_EQ(solo.size(), QorvTest::CountInLog(run.mLog, "Rockstar: Rocky enters GuitarAttack\n"));
}

} // namespace
