// The on-foot weapons at StageB (scene "weapons", Level2.stream with
// demo.ini): the weapon selector steps from the zapper to the ion mine, the
// ion bolt pulses ("IonPulse", 1.8 kHz) faster and faster between Ion1 and
// Ion2 and blows them up, a ball of lightning zaps Dummy2 (its magenta arcs
// in view 0) and Ball1 to death, a deep probe runs Dummy3 off until its brain
// is drained, the brain flies home to Zeth as DNA (its text in the item
// window for a second), and the zombie gun turns Dummy4.
#include "tests/game/scenes/SceneRun.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const QorvTest::SSceneRun& weaponsRun()
{
    return QorvTest::SceneRun("weapons");
}

// Each line once, in the story's order, and each target taken by its own weapon only.
TEST(SceneWeapons, EachWeaponTakesItsTargetOnceInTheStorysOrder)
{
    const QorvTest::SSceneRun& run = weaponsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::vector<std::string> story = {
        "Lua: Level2.stream: Zeth at StageB",
        "qorv: scene weapons starts",
        "ZethWeaponSelector: player 0 chose ionmine",
        "Lua: Level2.stream: Ion1 died, Type_None, ION_DET",
        "Lua: Level2.stream: Ion2 died, Type_None, ION_DET",
        "Lua: Level2.stream: Dummy2 died, Type_Civilian, BALL_LIGHTNING_ZAP",
        "Lua: Level2.stream: Ball1 died, Type_None, BALL_LIGHTNING_ZAP",
        "Lua: Level2.stream: Dummy3 died, Type_Civilian, PROBE",
        "AIHuman: Dummy3 brain extracted",
        "Lua: Level2.stream: GBL_OnPickupObtained Brain 0",
        "AIHuman: Dummy4 turned into a zombie",
    };
    QorvTest::ExpectInOrder(run.mLog, story);
    for (size_t i = 2; i < story.size(); ++i)
        EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, story[i] + "\n")) << story[i];
    // The zombie gun kills nobody; the brain is no coin.
    EXPECT_EQ(std::string::npos, run.mLog.find("Dummy4 died")) << run.mLog;
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "picked up pickup")) << "GBL_OnPickup reports the coin only";
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "ZethWeaponSelector: ")) << "the selector's one choice";
}

// The ball's zap, (255, 80, 255) over its spark texture, blended over the scene: red and blue far
// above green. The aliens' violet has more blue than red; the ground, walls
// and sky have more green than either.
bool isBallZap(int r, int g, int b)
{
    return r >= 200 && b >= 200 && g <= 170 && r - g >= 60 && b - g >= 60 && std::abs(r - b) <= 60;
}

// The ball itself, the amber bolt's look, lit: red high, green half, no blue.
bool isBallAmber(int r, int g, int b)
{
    return r >= 180 && g >= 110 && g <= 180 && b <= 60;
}

TEST(SceneWeapons, MidZapTheBallsArcsShowInViewZeroBeforeDummy2Dies)
{
    const QorvTest::SSceneRun& run = weaponsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 0u) << run.mLog;
    const QorvTest::SShot& before = run.Mark("ballready");
    const QorvTest::SShot& zap = run.Mark("ballzap");
    ASSERT_EQ(640u, before.muWidth);
    ASSERT_EQ(640u, zap.muWidth);
    EXPECT_LT(view.x + view.w, zap.muWidth / 2 + 2) << "view 0 is the left half";
    QorvTest::ExpectInOrder(
        run.mLog, {"qorv: mark ballzap", "Lua: Level2.stream: Dummy2 died, Type_Civilian, BALL_LIGHTNING_ZAP"});
    EXPECT_LT(before.Count(view, isBallZap), 50u) << "no zap while the ball flies";
    // Zeth walked only a little way off: Dummy2 stands left of him, and the
    // ball flies at it through the ground below the horizon there, beside him.
    const QorvTest::SViewRect leftOfZeth{view.x + 20, 265, 125, 75};
    EXPECT_GE(before.Count(leftOfZeth, isBallAmber), 10u) << "the ball out, left of Zeth";
    EXPECT_GE(run.Mark("firstzap").Count(view, isBallZap), 100u) << "the first zap drawn, not hidden by Zeth";
    const unsigned int arcs = zap.Count(view, isBallZap);
    EXPECT_GE(arcs, 40u) << "the ball's arcs in view 0";
    // Thin textured strands, no flat band of the zap's own colour: where they
    // cross, seen near end-on from behind Zeth, they reach it, but the spark
    // texture fades them at their edges, and a flat band has no such edge.
    const auto flat = [](int r, int g, int b) { return r >= 250 && g >= 70 && g <= 90 && b >= 250; };
    EXPECT_LT(3 * zap.Count(view, flat), 2 * arcs) << "the arcs draw as a flat blob";
}

// The item window "TextWindow_ItemAcquired", centred in view 0 below the
// HUD's top row: its translucent dark box, all of it inside view 0, and the
// white of "DNA" inside. The sky's clouds are the only other white there.
bool isWindowDark(int r, int g, int b)
{
    return std::max({r, g, b}) <= 95 && std::min({r, g, b}) >= 30;
}

bool isGlyphWhite(int r, int g, int b)
{
    return r >= 230 && g >= 230 && b >= 230;
}

TEST(SceneWeapons, TheBrainsDNAShowsItsTextInViewZeroAndItHidesAgain)
{
    const QorvTest::SSceneRun& run = weaponsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"Lua: Level2.stream: GBL_OnPickupObtained Brain 0", "qorv: mark dna"});
    const QorvTest::SShot& shown = run.Mark("dna");
    const QorvTest::SShot& later = run.Mark("dnagone");
    ASSERT_EQ(640u, shown.muWidth);
    ASSERT_EQ(640u, later.muWidth);
    const QorvTest::SViewRect band{17, 80, 284, 46};
    ASSERT_GE(run.View(0).x + run.View(0).w, band.x + band.w) << "the band lies in view 0";
    const unsigned int dark = shown.Count(band, isWindowDark);
    EXPECT_GE(dark, 3000u) << "the window's box";
    EXPECT_GE(shown.Count(band, isGlyphWhite), 150u) << "the glyphs of its text";
    EXPECT_LT(later.Count(band, isWindowDark), dark / 10) << "gone a second later";
}

// The ion bolt thrown as B is let go lands, waits half a second and pulses,
// faster and faster (2 to 8 a second) until it explodes: the gaps shrink,
// and after the explosion it is silent.
TEST(SceneWeapons, TheIonBoltPulsesWithShrinkingGapsFromItsLandingToItsExplosion)
{
    const QorvTest::SSceneRun& run = weaponsRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;
    ASSERT_EQ(1u, run.mMarkFrames.count("release"));
    const double releaseAt = double(run.mMarkFrames.at("release")) / 30.0;
    // Both channels' 1.8 kHz in 10 ms blocks.
    std::vector<double> energies;
    const size_t block = wav.muRate / 100;
    for (size_t from = 0; from + block <= wav.Frames(); from += block)
        energies.push_back(WindowedToneEnergy(wav, from, from + block, 1800.0));
    const size_t first = size_t(releaseAt * 100.0);
    ASSERT_LT(first + 600, energies.size());
    const double loudest = *std::max_element(energies.begin() + long(first), energies.begin() + long(first + 600));
    ASSERT_GT(loudest, 0.0);
    for (size_t i = 0; i < first; ++i)
        EXPECT_LT(energies[i], 0.01 * loudest) << "no pulse before the throw, at " << i / 100.0 << " s";
    std::vector<double> onsets;
    bool sounding = false;
    for (size_t i = first; i < first + 600; ++i)
    {
        const bool loud = energies[i] > 0.1 * loudest;
        if (loud && !sounding)
            onsets.push_back(i / 100.0);
        sounding = loud;
    }
    ASSERT_GE(onsets.size(), 6u);
    EXPECT_GT(onsets.front() - releaseAt, 0.5) << "the landing, then the pulsing delay";
    for (size_t i = 2; i < onsets.size(); ++i)
        EXPECT_LE(onsets[i] - onsets[i - 1], onsets[i - 1] - onsets[i - 2] + 0.04) << "pulse " << i;
    EXPECT_LT(onsets.back() - onsets[onsets.size() - 2], 0.6 * (onsets[1] - onsets[0])) << "faster at the end";
    EXPECT_LT(onsets.back() - releaseAt, 4.5) << "exploded";
}

// The number in a log line "<prefix><number><rest>", or -1 without such a line.
long long numberAfter(const std::string& log, const std::string& prefix)
{
    const size_t at = log.find(prefix);
    if (at == std::string::npos)
        return -1;
    long long value = -1;
    return std::sscanf(log.c_str() + at + prefix.size(), "%lld", &value) == 1 ? value : -1;
}

// The ball's first zap hurts Dummy2 for player 0: in that tick it turns on the
// firing alien as a hostile (type 0) of priority 2. Its blind "DummyAI" block
// lets only the damage give it that focus; the hostile sighting raises its
// fear to the block's "Max Fear" 100, short of its flee threshold 101, and the
// archetype's default wander block keeps it standing. The scene cut short at
// that zap (its mark "firstzap" is the next frame, the first that draws it)
// shows it in the debug output.
TEST(SceneWeapons, AtTheBallsFirstZapDummy2AttendsToTheFiringAlien)
{
    ASSERT_EQ(1u, weaponsRun().mMarkFrames.count("firstzap"));
    const QorvTest::SProgramRun& run = QorvTest::SceneRun(
        "weapons", "--log-level debug --frames " + std::to_string(weaponsRun().mMarkFrames.at("firstzap")));
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "AI: Dummy2 hurt at ")) << "the run stops at the first zap";
    const long long attended = numberAfter(run.mLog, "AI: Dummy2 attends to Zeth: type 0, priority 2, at ");
    const long long hurt = numberAfter(run.mLog, "AI: Dummy2 hurt at ");
    ASSERT_GE(hurt, 0) << run.mLog;
    EXPECT_EQ(hurt, attended) << "focused in the tick of its last damage";
    EXPECT_NE(std::string::npos, run.mLog.find(" damage by inflictor 0, fear 100\n")) << "player 0's ball, Max Fear";
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "AI: Dummy2 attends to ")) << "blind: nothing before the damage";
    EXPECT_EQ(std::string::npos, run.mLog.find("Dummy2 died")) << "still alive";
    EXPECT_EQ(std::string::npos, run.mLog.find("has no default behaviour")) << "every Dummy has the wander block";
}

} // namespace
