// Zeth fires its disintegrator at TargetBarrel (scene "disintegrator",
// Level2.stream with demo.ini): 6.5 m off, the barrel right of it, Zeth takes its next weapon and holds B for 0.8 s. The
// weapon fires three shots 0.3 s apart, each with a "Pew" (1.2 kHz, 0.08 s, a
// tone no other sound of the demo uses) and a small amber bolt that flies to
// the barrel and hits it with a "Crack" (5 kHz). The third shot leaves the
// six-shot weapon half empty, which the script hears; the second takes the
// barrel's health below 15 and the third kills it.
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using QorvTest::SSceneRun;
using QorvTest::SShot;
using QorvTest::SViewRect;

const SSceneRun& disintegrator()
{
    return QorvTest::SceneRun("disintegrator");
}

TEST(SceneDisintegrator, ThreeShotsLeaveTheWeaponHalfEmptyAndKillTheBarrel)
{
    const SSceneRun& run = disintegrator();
    const std::string& log = run.mLog;
    ASSERT_EQ(0, run.miStatus) << log;
    QorvTest::ExpectInOrder(log, {
                                     "Props: TargetBarrel spawned at -5.0 0.6 6.0",
                                     "qorv: mark pointing",
                                     "qorv: mark press",
                                     "Sound: Pew pan 0.000",
                                     "Sound: Pew pan 0.000",
                                     "Sound: Pew pan 0.000",
                                     "Lua: Level2.stream: disintegrator half empty",
                                     "Lua: Level2.stream: TargetBarrel died, Type_None, DISINTEGRATOR",
                                     "Lua: Level2.stream: damage dealt 0",
                                     "qorv: mark fired",
                                 });
    // Each hit before the next shot leaves: the second takes the barrel below 15.
    QorvTest::ExpectInOrder(log, {"Sound: Pew pan 0.000", "Sound: Crack pan 0.000", "Sound: Pew pan 0.000",
                                  "Sound: Crack pan 0.000", "Lua: Level2.stream: TargetBarrel below 15",
                                  "Lua: Level2.stream: TargetBarrel died, Type_None, DISINTEGRATOR"});
    EXPECT_EQ(3u, QorvTest::CountInLog(log, "Sound: Pew pan 0.000\n")) << log;
    EXPECT_EQ(3u, QorvTest::CountInLog(log, "Sound: Crack pan 0.000\n")) << log;
    EXPECT_EQ(3u, QorvTest::CountInLog(log, "Sound: Pew ")) << "and none panned";
    EXPECT_EQ(1u, QorvTest::CountInLog(log, " died, ")) << "only the barrel aimed at";
    EXPECT_GT(log.find("Lua: Level2.stream: disintegrator half empty\n"), log.rfind("Sound: Pew "))
        << "after the third shot";
    EXPECT_LT(log.find("Sound: Pew "), log.find("Sound: Crack "));
    EXPECT_LT(log.find("TargetBarrel died"), log.rfind("Sound: Crack ")) << "the third hit kills";
}

// Onsets: a 10 ms block above a tenth of the tone's loudest after one below it.
std::vector<double> toneOnsets(const SWavData& wav, double hz)
{
    const std::vector<double> energy = QorvTest::ToneBlockEnergies(wav, hz);
    const double peak = energy.empty() ? 0.0 : *std::max_element(energy.begin(), energy.end());
    std::vector<double> at;
    for (size_t b = 0; b < energy.size(); ++b)
        if (energy[b] >= 0.1 * peak && energy[b] > 1e-5 && (b == 0 || energy[b - 1] < 0.1 * peak))
            at.push_back(double(b) / 100.0);
    return at;
}

TEST(SceneDisintegrator, EachShotPewsAsItLeavesAndCracksAsItHits)
{
    const SSceneRun& run = disintegrator();
    const SWavData& wav = run.mWav;
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const double holdFrom = QorvTest::MarkSeconds(run, "press");
    const double holdTo = QorvTest::MarkSeconds(run, "release");
    const std::vector<double> pews = toneOnsets(wav, 1200.0);
    ASSERT_EQ(3u, pews.size());
    EXPECT_GE(pews[0], holdFrom);
    EXPECT_LE(pews[0], holdFrom + 0.15) << "armed, then held past 0.067 s";
    EXPECT_LE(pews[2], holdTo);
    for (size_t i = 1; i < pews.size(); ++i)
        EXPECT_NEAR(0.3, pews[i] - pews[i - 1], 0.04) << "the fire delay";
    const std::vector<double> cracks = toneOnsets(wav, 5000.0);
    ASSERT_EQ(3u, cracks.size());
    for (size_t i = 0; i < cracks.size(); ++i)
    {
        // 6.5 m at 24 m/s.
        EXPECT_GT(cracks[i], pews[i] + 0.15) << "hit " << i;
        EXPECT_LT(cracks[i], pews[i] + 0.6) << "hit " << i;
    }
}

// The bolt's amber, lit: full red, no blue (the fires, sparks and the coin
// icon are paler or redder).
bool isBoltAmber(int r, int g, int b)
{
    return r >= 180 && g >= 120 && g <= 190 && b <= 20;
}

// Zeth's middle column in view 0, from its violet in the right half of the
// view (the saucer pads' violet lies in the left half); 0 when it is not seen
// close in front.
unsigned int zethColumnInFront(const SShot& shot, const SViewRect& view)
{
    unsigned long sum = 0, count = 0;
    for (unsigned int y = view.y; y < view.y + view.h; ++y)
        for (unsigned int x = view.x + view.w / 2; x < view.x + view.w; ++x)
            if (QorvTest::IsAlienViolet(shot.Pixel(x, y)))
            {
                sum += x;
                ++count;
            }
    return count >= 800 ? static_cast<unsigned int>(sum / count) : 0u;
}

// Right of Zeth, from its hand's height up to the barrel's on the ground beyond.
unsigned int boltPixels(const SShot& shot, const SViewRect& view)
{
    const unsigned int zethX = zethColumnInFront(shot, view);
    if (zethX == 0)
        return 0;
    const SViewRect between = {zethX + 20, view.y + view.h * 2 / 5, 80, view.h / 5};
    return shot.Count(between, isBoltAmber);
}

// TargetBarrel's dark blue, lit: green above red, blue far above both (the
// sky is paler, the aliens' violet redder).
bool isBarrelBlue(int r, int g, int b)
{
    return r <= 60 && g > r && b >= 70 && b >= g + 30;
}

// Mid-fire a shot flies between Zeth and the barrel in view 0; a moment
// before B is held nothing of its colour is there, and the barrel stands
// there, 6.5 m off, under the reticle rather than behind it.
TEST(SceneDisintegrator, MidFireAnAmberBoltFliesBetweenZethAndTargetBarrel)
{
    const SSceneRun& run = disintegrator();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const SShot& before = run.Mark("pointing");
    const SShot& firing = run.Mark("midfire");
    for (const SShot* shot : {&before, &firing})
    {
        ASSERT_EQ(640u, shot->muWidth);
        ASSERT_NE(0u, zethColumnInFront(*shot, view)) << "Zeth close in front in view 0";
    }
    EXPECT_EQ(0u, boltPixels(before, view));
    EXPECT_GE(boltPixels(firing, view), 6u);
    const unsigned int zethX = zethColumnInFront(before, view);
    const SViewRect rightOfZeth = {zethX + 15, view.y + view.h * 2 / 5, 80, view.h / 5};
    EXPECT_GE(before.Count(rightOfZeth, isBarrelBlue), 150u) << "TargetBarrel seen right of Zeth";
}

// What Level2's script asks of the game: at set-up the platform's target and
// each player's view (two players: views 1 and 2, a third player none), a
// second in Barrel3's archetype and designer type, and a health watch on
// TargetBarrel that speaks as the second hit takes it below half, before the
// third kills it.
TEST(SceneDisintegrator, TwoPlayersReadTheirViewsBarrel3sTypeAndTargetBarrelsFallBelowHalf)
{
    const SSceneRun& run = disintegrator();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const std::string level = "Lua: Level2.stream: ";
    QorvTest::ExpectInOrder(log,
                            {level + "GBL_SetUpLevel, sin 90 =\t1", level + "target wii, viewports 1 2 -1",
                             "Props: Barrel3 spawned at 7.0 0.6 4.0", level + "Barrel3 BarrelType Type_None",
                             level + "TargetBarrel below 15", level + "TargetBarrel died, Type_None, DISINTEGRATOR"});
    for (const char* once : {"target wii", "Barrel3 BarrelType", "TargetBarrel below 15"})
        EXPECT_EQ(1u, QorvTest::CountInLog(log, level + once)) << once;
    EXPECT_EQ(0u, QorvTest::CountInLog(log, "last story mission")) << "two players keep no progress to read";
}

} // namespace
