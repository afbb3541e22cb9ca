// The saucer's weapons (scene "saucer_weapons", Level2.stream with
// demo_solo.ini): Zeth boards the saucer from UFOPad1 and the script turns it
// to face Ray1. 1 takes the death ray and B held (frames 330 to 380) burns
// Ray1, Ray2 beside it dying of the area damage; 2 steps back to the electro
// cone, which the script holds 10 m over Cone1 to Cone3, and B held (430 to
// 490) strikes them one by one; 2 again takes the phase splitter, whose shot
// (B at 560) bursts into stun zones at Split1, and the saucer comes back over
// UFOPad1, where the saucer's camera looks down on it, and Up (600) lets Zeth
// out (mark "out": the saucer over the pad). The beam is red, the zap yellow;
// the beam loop (520 Hz), the zap (2.5 kHz) and the cone's firing loop
// (2.1 kHz) are tones no other demo sound uses.
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneSound.h"
#include "tests/game/world/DemoRun.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kWeaponsLua = "Lua: Level2.stream: ";

const QorvTest::SSceneRun& saucerWeaponsRun()
{
    return QorvTest::SceneRun("saucer_weapons");
}

// The death ray's beam colour (255, 30, 30), lit or not.
bool isBeamRed(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 200 && g <= 80 && b <= 80;
}

// The zap's colour (255, 240, 40).
bool isZapYellow(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 200 && g >= 200 && b <= 120;
}

// Below the HUD's coin count and energy bar, above the "DEMO" banner: both
// carry these colours.
constexpr unsigned int kTop = 40;
constexpr unsigned int kBottom = 450;

TEST(SceneSoloWeapons, EachWeaponKillsItsTargetsInTheStorysOrderAndZethLeavesOverThePad)
{
    const QorvTest::SSceneRun& run = saucerWeaponsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"qorv: scene saucer_weapons starts", "UFO: taken by player 0",
                                       kWeaponsLua + "UFO aims at Ray1", kWeaponsLua + "Ray1 died, Type_None, UFO_BEAM",
                                       kWeaponsLua + "Ray2 died, Type_None, UFO_BEAM",
                                       kWeaponsLua + "UFO 10 m over the Cone props", kWeaponsLua + "UFO aims at Split1",
                                       "StunZones: zone 0 at -14.0 0.8 1.5 hurls 1 props",
                                       kWeaponsLua + "Split1 died, Type_None, UFO_PHASE_SPLITTER",
                                       kWeaponsLua + "UFO back over UFOPad1", "UFO: player 0 left"});
    // The three Cone props die of the cone's strikes, each once, while the
    // saucer hovers over them.
    const size_t over = run.mLog.find(kWeaponsLua + "UFO 10 m over the Cone props");
    const size_t away = run.mLog.find(kWeaponsLua + "UFO aims at Split1");
    for (const char* cone : {"Cone1", "Cone2", "Cone3"})
    {
        const std::string died = kWeaponsLua + cone + " died, Type_None, UFO_ELECTRO_CONE";
        const size_t at = run.mLog.find(died);
        ASSERT_NE(std::string::npos, at) << died;
        EXPECT_EQ(at, run.mLog.rfind(died));
        EXPECT_GT(at, over);
        EXPECT_LT(at, away);
    }
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "did not take its block")) << "every weapon took its block";
    EXPECT_EQ(0u, QorvTest::CountInLog(run.mLog, "UFO over AbBarrel")) << "straight to the weapons";
}

TEST(SceneSoloWeapons, TheDeathRayBurnsRedAndTheConesZapShowsYellow)
{
    const QorvTest::SSceneRun& run = saucerWeaponsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    // Mid-burn, Ray2 still standing; the zap's mark just after the first strike.
    QorvTest::ExpectInOrder(run.mLog,
                            {kWeaponsLua + "UFO aims at Ray1", "qorv: mark burning",
                             kWeaponsLua + "Ray2 died, Type_None, UFO_BEAM",
                             kWeaponsLua + "UFO 10 m over the Cone props", "UFO_ELECTRO_CONE", "qorv: mark zap"});
    const QorvTest::SShot& burning = run.Mark("burning");
    const QorvTest::SShot& zapping = run.Mark("zap");
    ASSERT_EQ(640u, burning.muWidth);
    ASSERT_EQ(640u, zapping.muWidth);
    // The beam runs from the saucer, whole in the upper frame, down to Ray1.
    EXPECT_GE(burning.Count(0, kTop, 640, kBottom, isBeamRed), 3000u);
    const auto dark = [](uint8_t r, uint8_t g, uint8_t b) { return r < 50 && g < 50 && b < 70; };
    EXPECT_GE(burning.Count(0, 30, 640, 260, dark), 1500u) << "the hull's underside";
    EXPECT_EQ(0u, burning.Count(0, 60, 4, 260, dark)) << "the hull clear of the left edge";
    EXPECT_LT(burning.Count(0, kTop, 640, kBottom, isZapYellow), 100u) << "no zap while the ray burns";
    // The zap from the rim above down to the struck prop; the ray is away.
    EXPECT_GE(zapping.Count(0, kTop, 640, kBottom, isZapYellow), 800u);
    EXPECT_LT(zapping.Count(0, kTop, 640, kBottom, isBeamRed), 100u) << "the death ray is put away";
    // Seen from far enough back, the zap runs down to the struck prop, whose
    // teal stands under it on the ground in the view's lower middle.
    const QorvTest::SViewRect view = run.View(0);
    EXPECT_GE(zapping.Count(view.Percent(45, 50, 10, 25), isZapYellow), 300u) << "the zap down to the ground";
    const auto teal = [](uint8_t r, uint8_t g, uint8_t b) { return g >= 120 && g > r + 60 && b >= 70 && g > b; };
    EXPECT_GE(zapping.Count(view.Percent(45, 75, 10, 10), teal), 150u) << "the struck prop";
}

// The saucer's gold hull, lit or in shade: red and green close, little blue.
bool isHullGold(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 70 && g >= 60 && b * 2 < g && g * 10 >= r * 8 && r * 10 >= g * 8;
}

// Back over the pad the view takes the saucer's own camera, which sees the
// saucer from above and behind as Zeth is let out: the hull's gold fills the
// upper middle of the frame. Zeth's on-foot camera, which the view had
// before, followed Zeth's hidden body inside the hull and showed only the
// hull's inside, in stripes across the frame.
TEST(SceneSoloWeapons, BackOverThePadTheSaucerIsSeenFromOutside)
{
    const QorvTest::SSceneRun& run = saucerWeaponsRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {kWeaponsLua + "UFO back over UFOPad1", "qorv: mark out", "UFO: player 0 left"});
    const QorvTest::SShot& out = run.Mark("out");
    ASSERT_EQ(640u, out.muWidth);
    const QorvTest::SViewRect saucer{160, 60, 320, 180};
    EXPECT_GE(out.Count(saucer, isHullGold), 12000u);
    // The dome inside the ring of the rim's top lights.
    QorvTest::ExpectLikeReference("scene_saucer_weapons_out.png", QorvTest::Crop(out, {200, 110, 240, 95}));
}

TEST(SceneSoloWeapons, TheWeaponsSoundTheirOwnTones)
{
    const QorvTest::SSceneRun& run = saucerWeaponsRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;

    // The beam loop while B is held, silent before and after (windows of six
    // frames, as loud as the loudest of them or nearly).
    double beam = 0.0;
    for (double f = 336; f + 6 <= 376; f += 6)
        beam = std::max(beam, QorvTest::FramesToneEnergy(wav, f, f + 6, 520.0));
    ASSERT_GT(beam, 0.0);
    for (double f = 336; f + 6 <= 376; f += 6)
        EXPECT_GT(QorvTest::FramesToneEnergy(wav, f, f + 6, 520.0), 0.3 * beam) << "burning at frame " << f;
    for (double f : {280.0, 310.0, 386.0, 410.0})
        EXPECT_LT(QorvTest::FramesToneEnergy(wav, f, f + 6, 520.0), 0.001 * beam) << "not burning at frame " << f;

    // Strikes: the zap's onsets in windows of a hundredth of a second, 400 to
    // 600 ms apart.
    std::vector<std::pair<double, double>> windows; // (seconds, energy)
    double peak = 0.0;
    for (int i = 0; i < 110 * 100 / 30; ++i)
    {
        const double t = 410.0 / 30.0 + 0.01 * i;
        windows.emplace_back(t, QorvTest::FramesToneEnergy(wav, t * 30.0, (t + 0.01) * 30.0, 2500.0));
        peak = std::max(peak, windows.back().second);
    }
    ASSERT_GT(peak, 0.0);
    std::vector<double> zaps;
    bool on = false;
    for (const auto& [t, e] : windows)
    {
        const bool now = e > 0.1 * peak;
        if (now && !on)
            zaps.push_back(t);
        on = now;
    }
    ASSERT_GE(zaps.size(), 3u);
    EXPECT_GT(zaps.front(), 430.0 / 30.0) << "not before B";
    for (size_t i = 1; i < zaps.size(); ++i)
    {
        EXPECT_GE(zaps[i] - zaps[i - 1], 0.39) << "strike " << i;
        EXPECT_LE(zaps[i] - zaps[i - 1], 0.61) << "strike " << i;
    }

    // The firing loop rises from its lowest volume over 1.5 s of firing: a
    // quarter of its full volume, a sixteenth of its energy, at the start.
    auto loop = [&](double f) { return QorvTest::FramesToneEnergy(wav, f, f + 3, 2100.0); };
    const double full = loop(484);
    EXPECT_GT(full, 10.0 * loop(432));
    EXPECT_LT(loop(450), loop(465));
    EXPECT_LT(loop(465), 0.8 * full) << "still rising a second in";
    EXPECT_LT(loop(510), 0.8 * full) << "falling once B is let go";
    EXPECT_LT(loop(380), 0.01 * full) << "silent before the cone";
}

} // namespace
