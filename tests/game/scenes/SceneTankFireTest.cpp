// tank_fire: Zeth stands 25 m south of the pop-up "Turret1" by the Gate and
// 25 m behind Tank1, which faces west with its turret kept to the rear. Both
// stand against Zeth: Tank1's turret turns to it with its 2250 Hz hum and
// fires first, its shot flashing red on view 0's minimap; the turret pops up
// and fires; Tank1's machine gun, slower to turn, spins up once (1930 Hz)
// before it fires. The shells burst among the boxes about Zeth, each
// landing marked on the ground beforehand.
#include "tests/game/scenes/SceneRun.h"
#include "tests/game/scenes/SceneWarningMarker.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

const QorvTest::SSceneRun& tankFireRun()
{
    return QorvTest::SceneRun("tank_fire");
}

TEST(SceneTankFire, TheTurretPopsUpTheMachineGunSpinsUpAndTheShellsBurstAboutZeth)
{
    const QorvTest::SSceneRun& run = tankFireRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrderNear(run.mLog, {
                                              "qorv: scene tank_fire starts",
                                              "qorv: mark before",
                                              "qorv: mark shot",
                                              "Tanks: Turret1 pops up",
                                              "Tanks: Tank1 spins up its gun",
                                              "StunZones: zone {1~1} at {4~3} {0~1} {-30~3} hurls {3~1} props",
                                              "qorv: mark still",
                                          });
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Tanks: Turret1 pops up")) << "it stays up while it fires";
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "Tanks: Tank1 spins up its gun")) << "it keeps firing";
    EXPECT_GE(QorvTest::CountInLog(run.mLog, "StunZones: zone "), 3u) << run.mLog;
}

// The shot blip ("Shot Blip Sprite Idx" 5): strong red on the minimap's disc,
// 80 pixels centred 52 in from view 0's bottom right.
bool isShotRed(uint8_t r, uint8_t g, uint8_t b)
{
    return r >= 180 && g < 90 && b < 90;
}

TEST(SceneTankFire, TanksFirstShotFlashesRedOnTheMinimap)
{
    const QorvTest::SSceneRun& run = tankFireRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 600u) << run.mLog;
    const unsigned int cx = view.x + view.w - 52;
    const unsigned int cy = view.y + view.h - 52;
    const auto disc = [&](const QorvTest::SShot& shot) {
        return shot.Count(cx - 40, cy - 40, cx + 40, cy + 40, isShotRed);
    };
    EXPECT_LT(disc(run.Mark("before")), 10u) << "no shot yet";
    EXPECT_GE(disc(run.Mark("shot")), 30u) << "Tank1's shot";
}

// The shells' landings are marked on the ground about Zeth, never in the air
// where they were fired from.
TEST(SceneTankFire, TheShellsWarningMarkerLiesOnTheGround)
{
    const QorvTest::SSceneRun& run = tankFireRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SViewRect view = run.View(0);
    ASSERT_GT(view.w, 600u) << run.mLog;
    const QorvTest::SShot& shot = run.Mark("shot");
    EXPECT_GE(QorvTest::WarningMagentaIn(shot, view), 300u) << "Tank1's shell marked before Zeth";
    for (const char* mark : {"before", "shot", "still"})
        EXPECT_LT(QorvTest::WarningMagentaIn(run.Mark(mark), QorvTest::UpperHalf(view)), 20u) << mark;
}

// At the mark "still" Zeth stands whole before the turrets, his violet not
// hidden by the shield's white flash of a burst on him.
TEST(SceneTankFire, TheLastMarkShowsZethBetweenTheShieldsFlashes)
{
    const QorvTest::SSceneRun& run = tankFireRun();
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    const QorvTest::SShot& still = run.Mark("still");
    const auto violet = [](uint8_t r, uint8_t g, uint8_t b) { return b >= 90 && r >= 40 && g * 2 < r && b > r; };
    const auto flash = [](uint8_t r, uint8_t g, uint8_t b) { return r >= 200 && g >= 200 && b >= 180; };
    EXPECT_GE(still.Count(300, 250, 480, 480, violet), 300u) << "Zeth";
    EXPECT_LT(still.Count(240, 240, 560, 480, flash), 1000u) << "the shield's flash";
    // At the end a burst on him flashes his shield: he shows through it.
    const auto seen = [](uint8_t r, uint8_t g, uint8_t b) { return b >= 60 && b > r + 25 && b > g + 30; };
    EXPECT_GE(run.Count(300, 250, 480, 480, seen), 500u) << "Zeth through the flash";
}

// Runs of 100 ms blocks where the tone stands at 30 % of its loudest, up to
// the mark "still".
std::vector<std::pair<size_t, size_t>> toneRuns(const SWavData& wav, double frequency, size_t endBlock)
{
    std::vector<double> energy;
    const size_t block = wav.muRate / 10;
    for (size_t from = 0; from + block <= wav.Frames() && energy.size() < endBlock; from += block)
        energy.push_back(WindowedToneEnergy(wav, from, from + block, frequency));
    std::vector<std::pair<size_t, size_t>> runs;
    if (energy.empty())
        return runs;
    const double peak = *std::max_element(energy.begin(), energy.end());
    for (size_t b = 0; b < energy.size(); ++b)
    {
        if (peak <= 0.0 || energy[b] < 0.3 * peak)
            continue;
        if (runs.empty() || runs.back().second < b)
            runs.push_back({b, b + 1});
        else
            runs.back().second = b + 1;
    }
    return runs;
}

// The turret's 2250 Hz hum sounds while it turns: first as Tank1's turret
// comes round to Zeth, before its first shot, and only briefly now and then
// after as it follows Zeth; the spin-up's 1930 Hz sounds once, for 0.3 s,
// after that shot.
TEST(SceneTankFire, TheTurretHumsWhileItTurnsAndTheGunSpinsUpOnce)
{
    const QorvTest::SSceneRun& run = tankFireRun();
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    ASSERT_EQ(1u, run.mMarkFrames.count("shot"));
    ASSERT_EQ(1u, run.mMarkFrames.count("still"));
    const size_t shot = size_t(double(run.mMarkFrames.at("shot")) / 30.0 * 10.0);
    const size_t end = size_t(double(run.mMarkFrames.at("still")) / 30.0 * 10.0);
    const auto hum = toneRuns(run.mWav, 2250.0, end);
    ASSERT_FALSE(hum.empty());
    EXPECT_LE(hum.front().second, shot + 1) << "the turret turns before the first shot";
    size_t humming = 0;
    for (const auto& r : hum)
        humming += r.second - r.first;
    EXPECT_LT(humming * 4, end) << "the hum stops when the turret stands";
    const auto spin = toneRuns(run.mWav, 1930.0, end);
    ASSERT_EQ(1u, spin.size());
    EXPECT_GT(spin.front().first, shot);
    EXPECT_NEAR(3.0, double(spin.front().second - spin.front().first), 1.5) << "0.3 s";
}

} // namespace
