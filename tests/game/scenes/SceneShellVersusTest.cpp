// The Versus match as a scene ("versus": Versus on the front end, as its
// set-up chooses it): the capture match on its own stream. Zeth2 takes
// CapBeacon two seconds into the round, Zeth walks in at five and Zeth2 out
// at eight, so the beacon passes to Zeth, who wins on points; each view shows
// its player's result and each remote's skip closes only its own view's window.
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/world/DemoRun.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(SceneShellVersus, TheBeaconPassesToZethWhoWinsTheRoundAndTheMission)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("versus");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"qorv: scene versus starts", "Lua: SHELL_WII_WIDE.STREAM: Versus",
                                       "Save: banner.bin created, slots 1-5 empty", "ReadIniFile: demo.ini read",
                                       "GameSpecific: HUD stream HUD_WII_WIDE_SPLIT.STREAM",
                                       "Players: player 0 drives Zeth in view 0, cameras 3 to 20",
                                       "Players: player 1 drives Zeth2 in view 1, cameras 21 to 38",
                                       "Missions: MP_Capture started (two-player 0)",
                                       "GameSpecific: layout 2 players, wide: view 0 (0, 0, 318, 480), view 1 (320, "
                                       "0, 320, 480)",
                                       "MissionReport: start window up", "Lua: MP_Capture: host script loaded",
                                       "Game: level \"Versus.stream\" loaded (full load)",
                                       "Lua: MP_Capture: start window done, round of 20 s",
                                       "Lua: MP_Capture: MP_OnCapture CapBeacon -1 2",
                                       "Lua: MP_Capture: MP_OnCapture CapBeacon 2 1",
                                       "Lua: MP_Capture: MP_RoundEnd 1 1", "Lua: MP_Capture: MP_RoundEnd 2 -1",
                                       "MissionReport: two-player results up: player 1 won, player 2 lost",
                                       "Missions: MP_Capture complete",
                                       "Lua: MP_Capture: HOST_EndCurrentMission complete",
                                       "Lua: MP_Capture: CLIENT_EndCurrentMission complete", "qorv: mark results"});
    int first = -1, second = -1;
    const size_t at = run.mLog.find("MPReferee: round over, scores ");
    ASSERT_NE(std::string::npos, at);
    ASSERT_EQ(2, std::sscanf(run.mLog.c_str() + at, "MPReferee: round over, scores %d %d", &first, &second));
    EXPECT_GT(first, second);
    EXPECT_LT(run.mLog.find("MP_OnCapture CapBeacon 2 1"), at);
    EXPECT_GT(run.mLog.find("MP_RoundEnd 1 1"), at);
    // The round-end callback completes the mission once, for the first player told.
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Missions: MP_Capture complete"));
    EXPECT_EQ(std::string::npos, run.mLog.find("error")) << run.mLog;
    EXPECT_EQ(std::string::npos, run.mLog.find("warning")) << run.mLog;
}

// The capture sound (1.1 kHz, no other demo sound's tone) is heard once per
// change of owner.
TEST(SceneShellVersus, TheCaptureSoundIsHeardTwice)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("versus");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    ASSERT_TRUE(run.mbCaptured);
    EXPECT_EQ(2u, QorvTest::CountInLog(run.mLog, "Sound: CaptureSound pan"));
    const SWavData& wav = run.mWav;
    const size_t block = wav.muRate / 100;
    std::vector<double> energies;
    for (size_t from = 0; from + block <= wav.Frames(); from += block)
    {
        double energy = 0.0;
        for (uint32_t channel = 0; channel < 2; ++channel)
        {
            std::vector<float> samples = WavChannel(wav.maSamples, wav.muChannels, channel, from, from + block);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] *= float(0.5 - 0.5 * std::cos(2.0 * 3.14159265358979 * double(i) / double(block - 1)));
            energy += GoertzelEnergy(samples, 1100.0, wav.muRate);
        }
        energies.push_back(energy);
    }
    ASSERT_FALSE(energies.empty());
    const double peak = *std::max_element(energies.begin(), energies.end());
    int bursts = 0;
    bool inBurst = false;
    for (double energy : energies)
    {
        const bool loud = energy > 0.1 * peak;
        bursts += loud && !inBurst;
        inBurst = loud;
    }
    EXPECT_EQ(2, bursts);
}

// Each view shows its own player's result: the win in view 0, the loss in
// view 1; remote 1's skip takes away view 1's window only.
TEST(SceneShellVersus, EachViewShowsItsPlayersResultAndEachSkipClosesItsOwn)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("versus");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectLikeReference("demo_versus_results.png", run.Mark("results"));
    QorvTest::ExpectLikeReference("demo_versus_one_skipped.png", run.Mark("one_skipped"));
}

// At the results, side by side (16:9) and stacked (4:3): each view shows its
// own player's labelled score at its top and its player's result window, all
// inside the view, and the skip prompt stands clear of both minimaps and
// the views' health bars.
TEST(SceneShellVersus, EachViewsScoreAndResultStayInsideItsViewAndTheSkipClearsTheMinimaps)
{
    for (const char* aspect : {"", "--aspect 4:3"})
    {
        SCOPED_TRACE(aspect);
        const QorvTest::SSceneRun& run = QorvTest::SceneRun("versus", aspect);
        ASSERT_EQ(0, run.miStatus) << run.mLog;
        const QorvTest::SShot& results = run.Mark("results");
        for (unsigned int n = 0; n < 2; ++n)
        {
            SCOPED_TRACE(n);
            const QorvTest::SViewRect view = run.View(n);
            ASSERT_GT(view.w, 200u) << run.mLog;
            // "SCORE" (white, where the sky or the wall show none) and its digits
            // after it; view 0's coin count stands before them. A wide screen
            // draws them 3/4 as wide, towards their panel's corner 8 pixels in.
            const float k = results.Squeeze();
            const auto across = [&](int dx) { return unsigned(float(dx) * k); };
            const unsigned int from = n == 0 ? view.x + 8 + across(152) : view.x;
            const auto white = [](int r, int g, int b) { return std::min({r, g, b}) >= 230; };
            EXPECT_GE(results.Count(from, view.y + 8, from + across(90), view.y + 32, white), across(100))
                << "the score's label";
            EXPECT_GE(results.Count(from + across(90), view.y + 8, from + across(150), view.y + 32, white), across(20))
                << "the score";
            // The result window's lines lie inside the view.
            EXPECT_GE(QorvTest::HudGlyphs(results, view.x, view.y + 40, view.x + view.w, view.y + view.h - 40).count,
                      40u)
                << "the result";
        }
        const QorvTest::SViewRect first = run.View(0);
        const QorvTest::SViewRect second = run.View(1);
        // The gap between the views (and a few pixels either side) holds no text.
        const bool sideBySide = second.x > first.x;
        const QorvTest::SGlyphSpan gap =
            sideBySide ? QorvTest::HudGlyphs(results, first.x + first.w - 4, 0, second.x + 4, results.muHeight)
                       : QorvTest::HudGlyphs(results, 0, first.y + first.h - 4, results.muWidth, second.y + 4);
        EXPECT_EQ(0u, gap.count) << "text across the split";
        // Each view's minimap (a circle of 40 pixels about its centre) shows no text.
        const unsigned int minimaps[2][2] = {{first.x + first.w - 52, first.y + first.h - 52},
                                             {second.x + second.w - 52, second.y + second.h - 52}};
        for (const auto& centre : minimaps)
            EXPECT_EQ(
                0u, QorvTest::HudGlyphs(results, centre[0] - 30, centre[1] - 30, centre[0] + 30, centre[1] + 30).count)
                << "over the minimap at " << centre[0] << ", " << centre[1];
        // Nor does either view's health bar (bottom left, 44 pixels above the bottom).
        for (const QorvTest::SViewRect& view : {first, second})
            EXPECT_EQ(0u,
                      QorvTest::HudGlyphs(results, view.x + 8, view.y + view.h - 50, view.x + 140, view.y + view.h - 30)
                          .count)
                << "over the health bar of the view at " << view.x << ", " << view.y;
    }
}

} // namespace
