// The fight at the square: the soldiers, turned on Zeth, fire short pink bolts
// at him in single-shot bursts, each with a 4 kHz "Bang" (a tone no other demo
// sound uses); a bolt that strikes him flashes his shield. Zeth takes the
// zapper and zaps them both, then the two reinforcements; no shot follows
// their deaths.
#include "engine/core/math/Scalar.h"
#include "tests/game/world/DemoRun.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

QORV_DEMO_STOPS("", QorvTest::kSquareFirstShotFrames, QorvTest::kSquareBoltFrames, QorvTest::kSquareStrikeFrames,
                QorvTest::kSquareCalmFrames);

// Both channels' energy of the tone in consecutive 10 ms blocks, Hann-windowed.
std::vector<double> blockEnergies(const SWavData& wav, double frequency)
{
    const size_t block = wav.muRate / 100;
    std::vector<double> energies;
    for (size_t from = 0; from + block <= wav.Frames(); from += block)
    {
        energies.push_back(WindowedToneEnergy(wav, from, from + block, frequency));
    }
    return energies;
}

// The pink (255, 80, 170) of the soldiers' bolts, lit or not.
bool isBoltPink(int r, int g, int b)
{
    return r > 180 && g < 150 && b > 100 && r > b + 20 && b > g + 30;
}

// The shield's flash: the pale shell over Zeth, bright in all three channels.
bool isShieldFlash(int r, int g, int b)
{
    return r > 200 && g > 200 && b > 150;
}

// The soldiers' olive in the sun's shade.
bool isOlive(int r, int g, int b)
{
    return g >= 8 && g <= 45 && g * 100 >= r * 110 && b * 100 <= g * 60;
}

// The mean x of the pixels of the view that pass the test, and the least; -1 without any.
template <class Test>
void pixelsX(const QorvTest::SDemoRun& shot, const QorvTest::SViewRect& view, Test test, double& mean, double& least)
{
    double sum = 0.0;
    unsigned int n = 0;
    least = -1.0;
    for (unsigned int y = view.y; y < view.y + view.h && y < shot.muHeight; ++y)
        for (unsigned int x = view.x; x < view.x + view.w && x < shot.muWidth; ++x)
        {
            const uint8_t* p = shot.Pixel(x, y);
            if (!test(p[0], p[1], p[2]))
                continue;
            sum += x;
            ++n;
            if (least < 0.0 || x < least)
                least = x;
        }
    mean = n ? sum / n : -1.0;
}

} // namespace

// Each soldier fights once Zeth is by the square; the zapper kills the placed
// two and the two reinforcements, and every shot's "Bang" comes before the
// last death. The civilians run on.
TEST(DemoCombat, TheSoldiersFightAndTheZapperKillsThem)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kSquareCalmFrames);
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const std::string& log = run.mLog;
    const size_t placed = log.find("Lua: Level2.stream: Zeth by the square\n");
    ASSERT_NE(std::string::npos, placed) << log;
    size_t lastDeath = 0;
    for (const char* name : {"Soldier1", "Soldier2", "@ReinforceArea_2", "@ReinforceArea_3"})
    {
        const std::string fights = std::string("Lua: Level2.stream: ") + name + " fights\n";
        const std::string died = std::string("Lua: Level2.stream: ") + name + " died, Type_Soldier, ZAPPER\n";
        EXPECT_EQ(1u, QorvTest::CountInLog(log, fights)) << name;
        EXPECT_EQ(1u, QorvTest::CountInLog(log, died)) << name;
        EXPECT_LT(placed, log.find(fights)) << name;
        EXPECT_LT(log.find(fights), log.find(died)) << name;
        EXPECT_LT(log.find("Sound: Bang pan "), log.find(died)) << name << " dies after the first shot";
        lastDeath = std::max(lastDeath, log.find(died));
    }
    ASSERT_NE(std::string::npos, lastDeath);
    EXPECT_EQ(std::string::npos, log.find("Sound: Bang pan ", lastDeath)) << "no shot after the deaths";
    EXPECT_EQ(0u, QorvTest::CountInLog(log, "Type_Civilian, ZAPPER")) << "the zap spares the civilians";
}

// One 4 kHz burst per logged shot, all after the soldiers turn on Zeth and
// before the reinforcements' deaths. Each soldier fires single-shot bursts at
// least "Time Between Shots" (1.5 s) apart, so of any five shots of the four,
// two are one soldier's: the first and fifth lie more than 1.5 s apart (shots
// of two soldiers heard together make one onset, which only widens the gap).
TEST(DemoCombat, EachShotBangsAndTheBurstsAreSpacedUntilTheDeaths)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kSquareCalmFrames);
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const std::vector<double> energies = blockEnergies(run.mWav, 4000.0);
    // The soldiers see Zeth as the script puts him by the square at frame 2904.
    const size_t from = size_t(2904.0 / 30.0 * 100.0);
    ASSERT_LT(from, energies.size());
    const double peak = *std::max_element(energies.begin() + long(from), energies.end());
    ASSERT_GT(peak, 1e-5);
    std::vector<double> onsets;
    bool sounding = false;
    for (size_t i = from; i < energies.size(); ++i)
    {
        const bool loud = energies[i] > 0.1 * peak;
        if (loud && !sounding)
            onsets.push_back(double(i) / 100.0);
        sounding = loud;
    }
    // Shots of different soldiers in the same block make one onset.
    ASSERT_GE(QorvTest::CountInLog(run.mLog, "Sound: Bang pan "), onsets.size()) << "a bang per shot";
    ASSERT_GE(onsets.size(), 4u) << "two bursts each";
    EXPECT_GE(onsets.front(), double(QorvTest::kSquareFirstShotFrames) / 30.0);
    for (size_t i = 4; i < onsets.size(); ++i)
        EXPECT_GT(onsets[i] - onsets[i - 4], 1.5) << "shot " << i;
    const double down = double(QorvTest::kSquareReinforcementsDownFrames) / 30.0;
    EXPECT_LT(onsets.back(), down);
    for (size_t i = size_t(down * 100.0); i < energies.size(); ++i)
        EXPECT_LT(energies[i], 0.01 * peak) << "no shot after the deaths, at " << double(i) / 100.0 << " s";
}

// Mid-fight, view 0 behind Zeth: a pink bolt flies from the soldiers on the
// left towards him, and a few frames later his shield flashes where it struck.
// Before the first shot neither shows.
TEST(DemoCombat, MidFightAPinkBoltFliesAtZethAndHisShieldFlashes)
{
    const QorvTest::SDemoRun& before = QorvTest::DemoRun(QorvTest::kSquareFirstShotFrames);
    const QorvTest::SDemoRun& flight = QorvTest::DemoRun(QorvTest::kSquareBoltFrames);
    const QorvTest::SDemoRun& strike = QorvTest::DemoRun(QorvTest::kSquareStrikeFrames);
    ASSERT_EQ(0, strike.miStatus) << strike.mLog;
    const QorvTest::SViewRect view = strike.View(0);
    ASSERT_GT(view.w, 0u) << strike.mLog;
    // Zeth stands in the lower middle of the view, below the bright clouds.
    const QorvTest::SViewRect zeth{view.x + view.w / 3, view.y + view.h * 5 / 12, view.w * 3 / 5, view.h * 7 / 12};
    EXPECT_EQ(0u, before.Count(view, isBoltPink)) << "no bolt before the first shot";
    EXPECT_LT(before.Count(zeth, isShieldFlash), 100u) << "no flash before the first shot";

    EXPECT_GE(flight.Count(view, isBoltPink), 3u) << "the bolt";
    EXPECT_LT(flight.Count(zeth, isShieldFlash), 100u) << "no flash while it flies";
    EXPECT_GE(strike.Count(zeth, isShieldFlash), 2000u) << "the shield's flash";
    double boltX = 0.0, soldierX = 0.0, zethX = 0.0, least = 0.0;
    pixelsX(flight, view, isBoltPink, boltX, least);
    pixelsX(flight, view, isOlive, soldierX, least);
    const double soldierLeast = least;
    pixelsX(strike, zeth, isShieldFlash, zethX, least);
    ASSERT_GE(soldierLeast, 0.0) << "the soldiers in view";
    EXPECT_GT(boltX, soldierLeast) << "right of the soldiers on the left";
    EXPECT_LT(boltX, zethX) << "left of Zeth";
}
