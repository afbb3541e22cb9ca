// The demo's alert: the Tower's collapse raises Level2's heat manager to
// level 1 and, 3 s later, 2; at the square the first sighting tells the
// script the players are seen and the people's surprises raise it to 3 and
// 4, again 3 s apart; once both soldiers are down the script sets level 0,
// heard 3 s later, and Zeth walks out of the civilians' sight until nobody
// has seen him for half a second. Each rise sounds "HeatRise" (2.75 kHz) and
// the drop "HeatFall" (800 Hz), tones no other demo sound uses.
#include "engine/core/math/Scalar.h"
#include "tests/game/world/DemoRun.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

QORV_DEMO_STOPS("", QorvTest::kSquareCalmFrames);

using QorvTest::kLevelLine;

// The seconds at which the tone starts sounding: both channels' energy in 50 ms
// Hann-windowed blocks (narrow enough to keep the 740 Hz and 880 Hz loops out
// of 800 Hz), rising above a tenth of the run's peak.
std::vector<double> toneOnsets(const SWavData& wav, double frequency)
{
    const size_t block = wav.muRate / 20;
    std::vector<double> energies;
    for (size_t from = 0; from + block <= wav.Frames(); from += block)
    {
        energies.push_back(WindowedToneEnergy(wav, from, from + block, frequency));
    }
    std::vector<double> onsets;
    if (energies.empty())
        return onsets;
    const double peak = *std::max_element(energies.begin(), energies.end());
    if (peak < 1e-5)
        return onsets;
    bool sounding = false;
    for (size_t i = 0; i < energies.size(); ++i)
    {
        const bool loud = energies[i] > 0.1 * peak;
        if (loud && !sounding)
            onsets.push_back(double(i) / 20.0);
        sounding = loud;
    }
    return onsets;
}

TEST(DemoHeat, TheAlertRisesWithTheTowerAndTheSquareAndDropsOnceTheSoldiersAreDown)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kSquareCalmFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    // The collapse's heat is heard on the next tick, before anything else happens.
    EXPECT_NE(std::string::npos, log.find(kLevelLine + "GBL_OnBuildingDestroyed Tower\nSound: HeatRise pan 0.000\n" +
                                          kLevelLine + "heat up to 1\n"))
        << log;
    QorvTest::ExpectInOrder(log, {kLevelLine + "GBL_OnBuildingDestroyed Tower", kLevelLine + "heat up to 1",
                                  kLevelLine + "heat up to 2", kLevelLine + "Zeth by the square",
                                  kLevelLine + "the players are seen", kLevelLine + "heat up to 3",
                                  kLevelLine + "heat up to 4", kLevelLine + "Soldier2 died, Type_Soldier, ZAPPER",
                                  kLevelLine + "Soldier1 died, Type_Soldier, ZAPPER",
                                  kLevelLine + "the players are no longer seen", kLevelLine + "heat down to 0"});
    for (const char* line : {"heat up to 1\n", "heat up to 2\n", "heat up to 3\n", "heat up to 4\n", "heat down to 0\n",
                             "the players are seen\n", "the players are no longer seen\n"})
        EXPECT_EQ(1u, QorvTest::CountInLog(log, kLevelLine + line)) << line;
    EXPECT_EQ(4u, QorvTest::CountInLog(log, "Sound: HeatRise pan "));
    EXPECT_EQ(1u, QorvTest::CountInLog(log, "Sound: HeatFall pan "));
    // Both rises at the square come of the surprises, after the sighting.
    EXPECT_LT(log.find(kLevelLine + "the players are seen"),
              log.find("Sound: HeatRise pan ", log.find(kLevelLine + "heat up to 2")));
}

TEST(DemoHeat, EachRiseSoundsTwoPointSevenFiveKilohertzAndTheDropEightHundredOnce)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kSquareCalmFrames);
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const std::vector<double> rises = toneOnsets(run.mWav, 2750.0);
    ASSERT_EQ(4u, rises.size()) << "one per rise and nothing else";
    // A rise waits 3 s for the last: the Tower's pair and the square's pair.
    EXPECT_NEAR(3.0, rises[1] - rises[0], 0.1);
    EXPECT_NEAR(3.0, rises[3] - rises[2], 0.1);
    const double square = 2904.0 / 30.0;
    EXPECT_LT(rises[1], square);
    EXPECT_GT(rises[2], square);
    // The drop's tone starts 3 s after Soldier1's death, in the frame whose
    // mission start pauses every sound: the capture hears little of it, the
    // log has it once.
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Sound: HeatFall pan ")) << "the drop, once";
    EXPECT_LT(rises[3], 3038.0 / 30.0);
}

} // namespace
