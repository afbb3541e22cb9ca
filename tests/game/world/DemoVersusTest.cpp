// The Versus run (Versus on the front end, data/demo_versus.input): the
// capture match on its own stream. Zeth2 takes CapBeacon two seconds into the
// round, Zeth walks in at five and Zeth2 out at eight, so the beacon passes to
// Zeth, who wins on points; each view shows its player's result and each
// remote's skip closes only its own view's window.
#include "tests/game/world/DemoRun.h"
#include "tests/support/SourcePath.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr long kVersusFrames = 1000;
// The round is over and both players' results are up.
constexpr long kVersusResultsFrames = 900;
// Remote 1 has skipped (frame 920): view 0's window is still up.
constexpr long kVersusOneSkippedFrames = 940;

std::string versusOptions()
{
    const std::filesystem::path input =
        std::filesystem::path(QorvTest::SourcePath(__FILE__)).parent_path() / "../../../data/demo_versus.input";
    return "--input " + input.lexically_normal().string();
}

QORV_DEMO_STOPS(versusOptions(), kVersusResultsFrames, kVersusOneSkippedFrames, kVersusFrames);

const QorvTest::SDemoRun& versusRun(long frames = kVersusFrames)
{
    return QorvTest::DemoRun(frames, versusOptions());
}

TEST(DemoVersus, TheBeaconPassesToZethWhoWinsTheRoundAndTheMission)
{
    const QorvTest::SDemoRun& run = versusRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"Lua: SHELL_WII_WIDE.STREAM: Versus", "ReadIniFile: demo.ini read",
                                       "Missions: MP_Capture started (two-player 0)", "MissionReport: start window up",
                                       "Lua: MP_Capture: start window done, round of 20 s",
                                       "Lua: MP_Capture: MP_OnCapture CapBeacon -1 2",
                                       "Lua: MP_Capture: MP_OnCapture CapBeacon 2 1",
                                       "Lua: MP_Capture: MP_RoundEnd 1 1", "Lua: MP_Capture: MP_RoundEnd 2 -1",
                                       "MissionReport: two-player results up: player 1 won, player 2 lost",
                                       "Missions: MP_Capture complete"});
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
}

// The capture sound (1.1 kHz, no other demo sound's tone) is heard once per
// change of owner.
TEST(DemoVersus, TheCaptureSoundIsHeardTwice)
{
    const QorvTest::SDemoRun& run = versusRun();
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
TEST(DemoVersus, EachViewShowsItsPlayersResultAndEachSkipClosesItsOwn)
{
    const QorvTest::SDemoRun& results = versusRun(kVersusResultsFrames);
    ASSERT_EQ(0, results.miStatus) << results.mLog;
    QorvTest::ExpectLikeReference("demo_versus_results.png", results);
    const QorvTest::SDemoRun& skipped = versusRun(kVersusOneSkippedFrames);
    ASSERT_EQ(0, skipped.miStatus) << skipped.mLog;
    QorvTest::ExpectLikeReference("demo_versus_one_skipped.png", skipped);
}

TEST(DemoVersus, TheReadmesVersusLinesComeInOrder)
{
    const std::vector<std::string> expected = QorvTest::ReadmeRunLines(kVersusFrames, "data/demo_versus.input");
    ASSERT_GT(expected.size(), 5u);
    const QorvTest::SDemoRun& run = versusRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, expected);
}

} // namespace
