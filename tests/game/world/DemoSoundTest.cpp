// The README's headless run of the demo disc to the square's calm (the mission
// after it pauses every sound), captured to a WAV file: the sounds of the
// stories on the way, each heard where the run's input and script put it.
#include "engine/core/math/Scalar.h"
#include "tests/game/world/DemoRun.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {
// Tone energy of one channel over frames [from, to), Hann-windowed so that the
// loud hum does not leak into the measure of another tone.
double toneEnergy(const SWavData& wav, uint32_t channel, size_t from, size_t to, double frequency)
{
    std::vector<float> samples = WavChannel(wav.maSamples, wav.muChannels, channel, from, to);
    const size_t n = samples.size();
    for (size_t i = 0; n > 1 && i < n; ++i)
        samples[i] *= float(0.5 - 0.5 * std::cos(2.0 * Qorv::kPiDouble * double(i) / double(n - 1)));
    return GoertzelEnergy(samples, frequency, wav.muRate);
}

// Both channels' energy of the tone in consecutive 10 ms blocks.
std::vector<double> blockEnergies(const SWavData& wav, double frequency)
{
    const size_t block = wav.muRate / 100;
    std::vector<double> energies;
    for (size_t from = 0; from + block <= wav.Frames(); from += block)
        energies.push_back(toneEnergy(wav, 0, from, from + block, frequency) +
                           toneEnergy(wav, 1, from, from + block, frequency));
    return energies;
}

using QorvTest::SDemoRun;

// The brain battles start after the zap; their 880 Hz loop reaches into a 1 kHz
// measure, and Zeth lands again as it leaves the snatched body. The checks of
// the earlier story end here.
constexpr double kBrainBattleSoundFrom = 1160.0 / 30.0;

QORV_DEMO_STOPS("", QorvTest::kOpenWorldFrames);

// The run every test here listens to, shared with the image tests.
const SDemoRun& demoRun()
{
    return QorvTest::DemoRun(QorvTest::kOpenWorldFrames);
}

} // namespace

// Zeth's jetpack loops a 150 Hz tone while A is held in the air, two seconds
// from frame 526, and no longer; the landing after it plays the ground's
// "Thump", a 100 Hz burst of 0.1 s, once.
TEST(DemoSound, TheJetpackSoundsOnlyWhileItThrustsAndTheLandingThumps)
{
    const SDemoRun& run = demoRun();
    const std::string& log = run.mLog;
    const SWavData& wav = run.mWav;
    ASSERT_TRUE(run.mbCaptured) << log;
    const size_t jetpack = log.find("Sound: Jetpack pan 0.000\n");
    const size_t thump = log.find("Sound: Thump pan 0.000\n");
    ASSERT_NE(std::string::npos, jetpack) << log;
    ASSERT_NE(std::string::npos, thump) << log;
    EXPECT_LT(jetpack, thump);
    // Until the brain battles: Zeth lands again as it leaves the snatched body,
    // and the script sets it down at stage C.
    EXPECT_EQ(thump, log.rfind("Sound: Thump ", log.find("BrainBattle: engaged"))) << "one landing";

    // 40 ms Hann-windowed blocks, 20 ms apart, keep the hum's 220 Hz out of the measures.
    const size_t hop = wav.muRate / 50;
    const size_t length = 2 * hop;
    auto energies = [&](double hz) {
        std::vector<double> out;
        for (size_t from = 0; from + length <= wav.Frames(); from += hop)
            out.push_back(toneEnergy(wav, 0, from, from + length, hz) + toneEnergy(wav, 1, from, from + length, hz));
        return out;
    };
    // A headless capture holds a thirtieth of a second for each frame run.
    const double thrustFrom = 526.0 / 30.0;
    const double thrustTo = 586.0 / 30.0;
    auto blockAt = [&](double seconds) { return size_t(std::max(0.0, seconds) * wav.muRate) / hop; };

    const std::vector<double> jet = energies(150.0);
    std::vector<double> during(jet.begin() + long(blockAt(thrustFrom + 0.2)), jet.begin() + long(blockAt(thrustTo - 0.2)));
    ASSERT_FALSE(during.empty());
    std::sort(during.begin(), during.end());
    const double thrusting = during[during.size() / 2];
    std::vector<double> sorted = jet;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_GT(thrusting, 20.0 * sorted[sorted.size() / 2]) << "the loop stands out while thrusting";
    EXPECT_GT(during.front(), 0.3 * thrusting) << "without a break";
    for (size_t b = 0; b < jet.size(); ++b)
    {
        const double at = double(b * hop) / wav.muRate;
        if (at > thrustFrom - 0.3 && at < thrustTo + 0.5) // its attack, release and the hall's ringing
            continue;
        EXPECT_LT(jet[b], 0.1 * thrusting) << "150 Hz at " << at << " s, out of the thrust";
    }

    // The thump: one short 100 Hz burst after the thrust, within the fall from a few metres.
    const std::vector<double> low = energies(100.0);
    const size_t beforeStageC = std::min(low.size(), blockAt(double(QorvTest::kStageCFrames) / 30.0));
    size_t peak = blockAt(thrustTo);
    for (size_t b = peak; b < beforeStageC && b < blockAt(kBrainBattleSoundFrom); ++b)
        if (low[b] > low[peak])
            peak = b;
    const double landed = double(peak * hop) / wav.muRate;
    EXPECT_GT(landed, thrustTo);
    EXPECT_LT(landed, thrustTo + 2.5);
    sorted = low;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_GT(low[peak], 50.0 * sorted[sorted.size() / 2]) << "the thump stands out at " << landed << " s";
    size_t first = peak, last = peak;
    while (first > 0 && low[first - 1] >= 0.1 * low[peak])
        --first;
    while (last + 1 < low.size() && low[last + 1] >= 0.1 * low[peak])
        ++last;
    EXPECT_LE(double((last - first + 1) * hop) / wav.muRate, 0.3) << "one short thump";
}

// Zeth lifts PKCrate with Z and B at frame 888 and throws it at frame 948:
// its carry loop "PKHum", a 280 Hz tone that no other demo sound uses, sounds
// from the pick-up to the throw, at its own pitch at first (no ramp from
// below, which would beat with the level's 220 Hz hum) and bending up (to at
// most 1.2 times, 336 Hz, short of the zapper's 370 Hz) as the crate's speed
// grows with the pointer's sweep. The hum lies below the band read.
TEST(DemoSound, ThePKLoopSoundsFromPickUpToThrowItsPitchRisingWithTheCrate)
{
    const SDemoRun& run = demoRun();
    const SWavData& wav = run.mWav;
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const size_t pickUp = run.mLog.find("Lua: Level2.stream: GBL_OnPKPickup PKCrate\n");
    ASSERT_NE(std::string::npos, pickUp) << run.mLog;
    EXPECT_EQ(1u, [&] {
        size_t n = 0;
        for (size_t at = run.mLog.find("Sound: PKHum "); at != std::string::npos;
             at = run.mLog.find("Sound: PKHum ", at + 1))
            ++n;
        return n;
    }()) << "one persistent loop";
    EXPECT_LT(pickUp, run.mLog.find("Sound: PKHum ")) << run.mLog;

    // The loudest tone from 240 to 380 Hz in a tenth of a second from t, and its pitch.
    struct SPeak
    {
        double energy = 0.0, hz = 0.0;
    };
    auto peak = [&](double t) {
        const size_t from = size_t(t * wav.muRate);
        const size_t to = from + wav.muRate / 10;
        SPeak best;
        for (double hz = 240.0; hz <= 380.0; hz += 10.0)
        {
            const double e = toneEnergy(wav, 0, from, to, hz) + toneEnergy(wav, 1, from, to, hz);
            if (e > best.energy)
                best = {e, hz};
        }
        return best;
    };
    const double pickUpAt = 888.0 / 30.0;
    const double throwAt = 948.0 / 30.0;
    double loudest = 0.0;
    for (double t = pickUpAt + 0.3; t + 0.1 <= throwAt; t += 0.1)
        loudest = std::max(loudest, peak(t).energy);
    ASSERT_GT(loudest, 0.0);
    for (double t = pickUpAt + 0.3; t + 0.1 <= throwAt; t += 0.1)
        EXPECT_GT(peak(t).energy, 0.05 * loudest) << "carrying at " << t << " s";
    EXPECT_LT(peak(pickUpAt - 0.2).energy, 0.01 * loudest) << "before the pick-up";
    EXPECT_LT(peak(throwAt + 0.3).energy, 0.01 * loudest) << "after the throw";
    EXPECT_EQ(280.0, peak(pickUpAt + 0.4).hz) << "at its own pitch before the crate speeds up";
    EXPECT_GE(peak(throwAt - 0.6).hz, 320.0) << "bent up with the crate's speed";
    for (double t = pickUpAt + 0.3; t + 0.1 <= throwAt; t += 0.1)
        EXPECT_LE(peak(t).hz, 340.0) << "at most 1.2 times, at " << t << " s";
}

// Zeth holds B on Zap1 from frame 1115: the zapper's loop "ZapHum", 370 Hz, a
// tone no other demo sound uses, sounds from the press through the line's
// deaths (nine ticks of damage at the least), and not before it.
TEST(DemoSound, TheZapperLoopSoundsFromThePressToTheLinesDeaths)
{
    const SDemoRun& run = demoRun();
    const SWavData& wav = run.mWav;
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const size_t hum = run.mLog.find("Sound: ZapHum ");
    ASSERT_NE(std::string::npos, hum) << run.mLog;
    EXPECT_LT(hum, run.mLog.find("Lua: Level2.stream: Zap1 died, Type_None, ZAPPER\n")) << run.mLog;

    auto at = [&](double t) {
        const size_t from = size_t(t * wav.muRate);
        const size_t to = from + wav.muRate / 10;
        return toneEnergy(wav, 0, from, to, 370.0) + toneEnergy(wav, 1, from, to, 370.0);
    };
    const double pressAt = 1115.0 / 30.0;
    double loudest = 0.0;
    for (double t = pressAt + 0.1; t + 0.1 <= pressAt + 0.3; t += 0.05)
        loudest = std::max(loudest, at(t));
    ASSERT_GT(loudest, 0.0);
    for (double t = pressAt + 0.1; t + 0.1 <= pressAt + 0.3; t += 0.05)
        EXPECT_GT(at(t), 0.2 * loudest) << "zapping at " << t << " s";
    EXPECT_LT(at(pressAt - 0.4), 0.01 * loudest) << "before the press";
}

// The brain battles: Zeth lets go of Z on a power at frames 1375 (MogBarrel)
// and 1455 (Dummy1) and shoots each battle's three targets with B ten frames
// apart from ten frames later. The loop "BrainHum", 880 Hz, sounds from each
// engage to its win and not between; each kill plays one "BrainKill", a 3 kHz
// tick of a twentieth of a second. Neither tone is used by another demo sound.
TEST(DemoSound, TheBrainBattleLoopsFromEachEngageToItsWinWithATickPerKill)
{
    const SDemoRun& run = demoRun();
    const std::string& log = run.mLog;
    const SWavData& wav = run.mWav;
    ASSERT_TRUE(run.mbCaptured) << log;
    const size_t mog = log.find("BrainBattle: engaged, transmogrify, 3 targets\n");
    const size_t snatch = log.find("BrainBattle: engaged, body snatch, 3 targets\n");
    ASSERT_NE(std::string::npos, mog) << log;
    ASSERT_NE(std::string::npos, snatch) << log;
    EXPECT_LT(log.find("Sound: BrainHum "), mog) << log;
    EXPECT_LT(mog, log.find("Lua: Level2.stream: MogBarrel died, Type_None, MINDBULLETS\n")) << log;
    EXPECT_LT(log.find("Lua: Level2.stream: MogBarrel died"), snatch) << log;

    auto energy = [&](double from, double to, double hz) {
        const size_t a = size_t(from * wav.muRate), b = size_t(to * wav.muRate);
        return toneEnergy(wav, 0, a, b, hz) + toneEnergy(wav, 1, a, b, hz);
    };
    const double engages[2] = {1376.0 / 30.0, 1456.0 / 30.0};
    const double wins[2] = {1406.0 / 30.0, 1486.0 / 30.0};
    const double playing = energy(engages[0] + 0.1, engages[0] + 0.25, 880.0);
    ASSERT_GT(playing, 0.0);
    for (int battle = 0; battle < 2; ++battle)
    {
        for (double t = engages[battle] + 0.1; t + 0.1 <= wins[battle] - 0.1; t += 0.1)
            EXPECT_GT(energy(t, t + 0.1, 880.0), 0.2 * playing) << "battling at " << t << " s";
        EXPECT_LT(energy(engages[battle] - 0.4, engages[battle] - 0.2, 880.0), 0.01 * playing) << battle;
        EXPECT_LT(energy(wins[battle] + 0.2, wins[battle] + 0.4, 880.0), 0.02 * playing) << battle;
    }

    // One 3 kHz burst per kill, counted in 10 ms blocks over both battles; the
    // hall's echo a tenth of a second later belongs to its tick (kills come a
    // third of a second apart).
    const std::vector<double> ticks = blockEnergies(wav, 3000.0);
    const size_t from = size_t((engages[0] - 0.5) * 100.0), to = size_t((wins[1] + 0.5) * 100.0);
    ASSERT_LT(to, ticks.size());
    const double peak = *std::max_element(ticks.begin() + long(from), ticks.begin() + long(to));
    std::vector<size_t> bursts;
    for (size_t b = from; b < to; ++b)
        if (ticks[b] > 0.1 * peak && (bursts.empty() || b > bursts.back() + 20))
            bursts.push_back(b);
    ASSERT_EQ(6u, bursts.size()) << "a tick for each of the six kills";
    const double kills[6] = {1385.0 / 30.0, 1395.0 / 30.0, 1405.0 / 30.0,
                             1465.0 / 30.0, 1475.0 / 30.0, 1485.0 / 30.0};
    for (size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(kills[k], double(bursts[k]) / 100.0, 0.1) << "kill " << k;
}

// The ion bolt thrown as B is let go at frame 1880 lands, waits half a second
// and pulses its "IonPulse", 1.8 kHz, a tone no other demo sound uses, faster
// and faster (2 to 8 a second) until it explodes: the gaps shrink, and after
// the explosion it is silent.
TEST(DemoSound, TheIonBoltPulsesWithShrinkingGapsFromItsLandingToItsExplosion)
{
    const SDemoRun& run = demoRun();
    const SWavData& wav = run.mWav;
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const double releaseAt = 1880.0 / 30.0;
    const std::vector<double> energies = blockEnergies(wav, 1800.0);
    const size_t first = size_t(releaseAt * 100.0);
    ASSERT_LT(first + 600, energies.size());
    double loudest = 0.0;
    for (size_t i = first; i < first + 600; ++i)
        loudest = std::max(loudest, energies[i]);
    ASSERT_GT(loudest, 0.0);
    for (size_t i = first - 300; i < first; ++i)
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

// From frame 2400 Tank1 lobs its shells at Zeth; each shell's landing is
// predicted, and "MissileWarn", a 740 Hz tone of one second that no other demo
// sound uses, is timed to end as it lands ("Warning Sound Duration" 1): one
// burst of about a second for each warning, and none before stage C.
TEST(DemoSound, EachTankShellsLastSecondOfFlightHolds740Hz)
{
    const SDemoRun& run = demoRun();
    const std::string& log = run.mLog;
    const SWavData& wav = run.mWav;
    ASSERT_TRUE(run.mbCaptured) << log;
    size_t warnings = 0;
    for (size_t at = log.find("Sound: MissileWarn "); at != std::string::npos;
         at = log.find("Sound: MissileWarn ", at + 1))
        ++warnings;
    ASSERT_GE(warnings, 3u) << log;
    const size_t openFire = log.find("Lua: Level2.stream: Zeth at StageC, Tank1 and Launcher1 open fire\n");
    ASSERT_NE(std::string::npos, openFire) << log;
    EXPECT_LT(openFire, log.find("Sound: MissileWarn ")) << log;

    // Runs of 10 ms blocks from stage C on where 740 Hz stands at 30 % of its
    // loudest; a run shorter than half a second is a tail, not a warning. Before
    // stage C other sounds leave a trace of 740 Hz, far below; stage C's window
    // ends at frame 2900.
    const std::vector<double> warn = blockEnergies(wav, 740.0);
    const size_t stageC = size_t(double(QorvTest::kStageCFrames) / 30.0 * 100.0);
    ASSERT_LT(stageC, warn.size());
    const double peak = *std::max_element(warn.begin() + long(stageC), warn.end());
    for (size_t b = 0; b < stageC; ++b)
        ASSERT_LT(warn[b], 0.3 * peak) << "740 Hz before stage C, at " << double(b) / 100.0 << " s";
    std::vector<std::pair<size_t, size_t>> runs;
    const size_t windowEnd = std::min(warn.size(), size_t(2900.0 / 30.0 * 100.0));
    for (size_t b = stageC; b < windowEnd; ++b)
    {
        if (warn[b] < 0.3 * peak)
            continue;
        // A dip of a few blocks, where another sound beats against it, is no gap.
        if (runs.empty() || runs.back().second + 3 < b)
            runs.push_back({b, b + 1});
        else
            runs.back().second = b + 1;
    }
    runs.erase(std::remove_if(runs.begin(), runs.end(),
                              [](const std::pair<size_t, size_t>& run) { return run.second - run.first < 50; }),
               runs.end());
    ASSERT_EQ(warnings, runs.size());
    for (size_t i = 0; i < runs.size(); ++i)
    {
        EXPECT_GT(runs[i].first, stageC + 20) << "warning " << i << ": a shell flies longer than a second";
        EXPECT_NEAR(1.0, double(runs[i].second - runs[i].first) / 100.0, 0.15) << "warning " << i;
    }
}
