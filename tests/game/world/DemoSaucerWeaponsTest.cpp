// The solo leg's saucer weapons and the mech's heat beam: after the abduction
// 1 takes the death ray and B held (frames 850 to 900) burns Ray1, Ray2 beside
// it dying of the area damage; 2 steps back to the electro cone, which the
// script holds 10 m over Cone1 to Cone3, and B held (950 to 1010) strikes them
// one by one; 2 again takes the phase splitter, whose shot (B at 1080) bursts
// into stun zones at Split1. In the mech B held (1420 to 1450) burns Heat1.
// The beam is red, the zap yellow; the beam loop (520 Hz), the zap (2.5 kHz),
// the cone's firing loop (2.1 kHz) and the heat beam (1650 Hz) are tones no
// other demo sound uses.
#include "engine/core/math/Scalar.h"
#include "tests/game/world/DemoRun.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using QorvTest::SDemoRun;

QORV_DEMO_STOPS(QorvTest::DemoSoloOptions(), QorvTest::kSoloDeathRayFrames, QorvTest::kSoloConeZapFrames,
                QorvTest::kSoloFrames);

const SDemoRun& soloRun(long frames)
{
    return QorvTest::DemoRun(frames, QorvTest::DemoSoloOptions());
}

// The death ray's beam colour (255, 30, 30), lit or not.
bool isBeamRed(int r, int g, int b)
{
    return r >= 200 && g <= 80 && b <= 80;
}

// The zap's colour (255, 240, 40).
bool isZapYellow(int r, int g, int b)
{
    return r >= 200 && g >= 200 && b <= 120;
}

// Below the HUD's coin count and energy bar, above the "DEMO" banner: both
// carry these colours.
constexpr unsigned int kTop = 40;
constexpr unsigned int kBottom = 450;

// The tone's energy over [fromFrame, toFrame) of the capture, both channels.
double toneEnergy(const SWavData& wav, double fromFrame, double toFrame, double hz)
{
    const size_t a = size_t(fromFrame / 30.0 * wav.muRate);
    const size_t b = size_t(toFrame / 30.0 * wav.muRate);
    return WindowedToneEnergy(wav, a, b, hz);
}

TEST(DemoSaucerWeapons, EachWeaponKillsItsTargetsInTheStorysOrder)
{
    const SDemoRun& run = soloRun(QorvTest::kSoloFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string lua = "Lua: Level2.stream: ";
    QorvTest::ExpectInOrder(
        run.mLog,
        {lua + "GBL_SpecialAbductionDrainEnd", lua + "UFO aims at Ray1", lua + "Ray1 died, Type_None, UFO_BEAM",
         lua + "Ray2 died, Type_None, UFO_BEAM", lua + "UFO 10 m over the Cone props", lua + "UFO aims at Split1",
         "StunZones: zone 0 at -14.0 0.8 1.5 hurls 1 props", lua + "Split1 died, Type_None, UFO_PHASE_SPLITTER",
         lua + "UFO back over UFOPad1", "UFO: player 0 left", lua + "GBL_OnGorboEntered Gorbo",
         lua + "Heat1 died, Type_None, GORBO_HEAT_BEAM_EYES"});
    // The three Cone props die of the cone's strikes, each once, while the
    // saucer hovers over them.
    const size_t over = run.mLog.find(lua + "UFO 10 m over the Cone props");
    const size_t away = run.mLog.find(lua + "UFO aims at Split1");
    for (const char* cone : {"Cone1", "Cone2", "Cone3"})
    {
        const std::string died = lua + cone + " died, Type_None, UFO_ELECTRO_CONE";
        const size_t at = run.mLog.find(died);
        ASSERT_NE(std::string::npos, at) << died;
        EXPECT_EQ(at, run.mLog.rfind(died));
        EXPECT_GT(at, over);
        EXPECT_LT(at, away);
    }
    EXPECT_EQ(std::string::npos, run.mLog.find("did not take its block")) << "every weapon took its block";
    EXPECT_NE(std::string::npos, run.mLog.find("Gorbo: heat beam made from \"Heat Beam Params\""));
}

TEST(DemoSaucerWeapons, TheDeathRayBurnsRedAndTheConesZapShowsYellow)
{
    const SDemoRun& burning = soloRun(QorvTest::kSoloDeathRayFrames);
    const SDemoRun& zapping = soloRun(QorvTest::kSoloConeZapFrames);
    for (const SDemoRun* shot : {&burning, &zapping})
    {
        ASSERT_EQ(0, shot->miStatus) << shot->mLog;
        ASSERT_EQ(640u, shot->muWidth);
    }
    ASSERT_NE(std::string::npos, burning.mLog.find("UFO aims at Ray1")) << burning.mLog;
    EXPECT_EQ(std::string::npos, burning.mLog.find("Ray2 died")) << "still burning";
    ASSERT_NE(std::string::npos, zapping.mLog.find("UFO 10 m over the Cone props")) << zapping.mLog;
    EXPECT_NE(std::string::npos, zapping.mLog.find("UFO_ELECTRO_CONE")) << "the first strike is done";
    // The beam runs from the saucer, above the view, down to Ray1.
    EXPECT_GE(burning.Count(0, kTop, 640, kBottom, isBeamRed), 5000u);
    EXPECT_LT(burning.Count(0, kTop, 640, kBottom, isZapYellow), 100u) << "no zap while the ray burns";
    // The zap from the rim above down to the struck prop; the ray is away.
    EXPECT_GE(zapping.Count(0, kTop, 640, kBottom, isZapYellow), 800u);
    EXPECT_LT(zapping.Count(0, kTop, 640, kBottom, isBeamRed), 100u) << "the death ray is put away";
}

TEST(DemoSaucerWeapons, TheWeaponsSoundTheirOwnTones)
{
    const SDemoRun& run = soloRun(QorvTest::kSoloFrames);
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const SWavData& wav = run.mWav;

    // The beam loop while B is held, silent before and after (windows of six
    // frames, as loud as the loudest of them or nearly).
    double beam = 0.0;
    for (double f = 856; f + 6 <= 896; f += 6)
        beam = std::max(beam, toneEnergy(wav, f, f + 6, 520.0));
    ASSERT_GT(beam, 0.0);
    for (double f = 856; f + 6 <= 896; f += 6)
        EXPECT_GT(toneEnergy(wav, f, f + 6, 520.0), 0.3 * beam) << "burning at frame " << f;
    for (double f : {800.0, 830.0, 906.0, 930.0})
        EXPECT_LT(toneEnergy(wav, f, f + 6, 520.0), 0.001 * beam) << "not burning at frame " << f;

    // Strikes: the zap's onsets in windows of a hundredth of a second, 400 to
    // 600 ms apart.
    std::vector<std::pair<double, double>> windows; // (seconds, energy)
    double peak = 0.0;
    for (int i = 0; i < 110 * 100 / 30; ++i)
    {
        const double t = 930.0 / 30.0 + 0.01 * i;
        windows.emplace_back(t, toneEnergy(wav, t * 30.0, (t + 0.01) * 30.0, 2500.0));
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
    EXPECT_GT(zaps.front(), 950.0 / 30.0) << "not before B";
    for (size_t i = 1; i < zaps.size(); ++i)
    {
        EXPECT_GE(zaps[i] - zaps[i - 1], 0.39) << "strike " << i;
        EXPECT_LE(zaps[i] - zaps[i - 1], 0.61) << "strike " << i;
    }

    // The firing loop rises from its lowest volume over 1.5 s of firing: a
    // quarter of its full volume, a sixteenth of its energy, at the start.
    auto loop = [&](double f) { return toneEnergy(wav, f, f + 3, 2100.0); };
    const double full = loop(1004);
    EXPECT_GT(full, 10.0 * loop(952));
    EXPECT_LT(loop(970), loop(985));
    EXPECT_LT(loop(985), 0.8 * full) << "still rising a second in";
    EXPECT_LT(loop(1030), 0.8 * full) << "falling once B is let go";
    EXPECT_LT(loop(900), 0.01 * full) << "silent before the cone";

    // The heat beam while B is held in the mech.
    const double heat = toneEnergy(wav, 1425, 1445, 1650.0);
    ASSERT_GT(heat, 0.0);
    EXPECT_LT(toneEnergy(wav, 1380, 1410, 1650.0), 0.01 * heat) << "not before B";
}

} // namespace
