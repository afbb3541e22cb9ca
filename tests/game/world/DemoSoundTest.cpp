// The README's headless run of the demo disc to the square's calm (the mission
// after it pauses every sound), captured to a WAV file: the level's music and
// the Beacon's ticks over the whole run, and the sounds of the stories on the
// way, each heard where the run's input and script put it.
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

struct SBurst
{
    size_t muFrom, muTo; // frames
};

// Runs of 10 ms blocks where the dry 1 kHz tone is clearly present on either
// side; reverb tails stay well below 1.5 % of the loudest block.
std::vector<SBurst> burstsOf(const SWavData& wav, const std::vector<double>& energies)
{
    const size_t block = wav.muRate / 100;
    double peak = 0.0;
    for (double energy : energies)
        peak = std::max(peak, energy);
    std::vector<SBurst> bursts;
    bool inBurst = false;
    for (size_t i = 0; i < energies.size(); ++i)
    {
        const bool loud = energies[i] > 1e-5 && energies[i] > 0.015 * peak;
        if (loud && !inBurst)
            bursts.push_back({i * block, (i + 1) * block});
        else if (loud)
            bursts.back().muTo = (i + 1) * block;
        inBurst = loud;
    }
    // A short transient lasts a block or two; a blip fifteen.
    bursts.erase(std::remove_if(bursts.begin(), bursts.end(),
                                [block](const SBurst& burst) { return burst.muTo - burst.muFrom < 3 * block; }),
                 bursts.end());
    // A near blip's release and reverb ring on after it, beating against it:
    // a weak piece right after a burst is that burst's tail, not a blip, and
    // a burst is its body, the blocks round its peak above 5 % of it.
    auto peakOf = [&](const SBurst& burst) {
        size_t loudest = burst.muFrom / block;
        for (size_t b = burst.muFrom / block; b < burst.muTo / block; ++b)
            if (energies[b] > energies[loudest])
                loudest = b;
        return loudest;
    };
    for (size_t i = 1; i < bursts.size();)
    {
        if (bursts[i].muFrom <= bursts[i - 1].muTo + 3 * block &&
            energies[peakOf(bursts[i])] < 0.2 * energies[peakOf(bursts[i - 1])])
            bursts.erase(bursts.begin() + long(i));
        else
            ++i;
    }
    for (SBurst& burst : bursts)
    {
        const size_t peakBlock = peakOf(burst);
        size_t first = peakBlock, last = peakBlock;
        while (first > burst.muFrom / block && energies[first - 1] >= 0.05 * energies[peakBlock])
            --first;
        while (last + 1 < burst.muTo / block && energies[last + 1] >= 0.05 * energies[peakBlock])
            ++last;
        burst = {first * block, (last + 1) * block};
    }
    return bursts;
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

// Amplitude of one tone in each 20 ms block of a channel.
std::vector<double> toneLevels(const SWavData& wav, uint32_t channel, double hz)
{
    const size_t block = wav.muRate / 50;
    const std::vector<float> samples = WavChannel(wav.maSamples, wav.muChannels, channel);
    std::vector<double> levels;
    for (size_t from = 0; from + block <= samples.size(); from += block)
        levels.push_back(std::sqrt(GoertzelEnergy(
            std::vector<float>(samples.begin() + from, samples.begin() + from + block), hz, wav.muRate)));
    return levels;
}

} // namespace

// Level2's looping music: the 440 Hz tone on the left and the 660 Hz one on the
// right from its start to the end of the run, without a dip at any loop seam.
TEST(DemoSound, TheMusicLoopsWithoutAGapFromItsStartToTheEnd)
{
    const SDemoRun& run = demoRun();
    const SWavData& wav = run.mWav;
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    ASSERT_EQ(2u, wav.muChannels);
    const std::vector<double> left = toneLevels(wav, 0, 440.0);
    const std::vector<double> right = toneLevels(wav, 1, 660.0);
    ASSERT_FALSE(left.empty());
    std::vector<double> tail(left.end() - left.size() / 4, left.end());
    std::sort(tail.begin(), tail.end());
    const double steadyLeft = tail[tail.size() / 2];
    tail.assign(right.end() - right.size() / 4, right.end());
    std::sort(tail.begin(), tail.end());
    const double steadyRight = tail[tail.size() / 2];
    ASSERT_GT(steadyLeft, 0.01) << "the music is heard";
    ASSERT_GT(steadyRight, 0.01);
    // The hall's reverb spreads a little of each channel into the other; a swap or a mix would not stay this low.
    EXPECT_LT(toneLevels(wav, 1, 440.0).back(), 0.25 * steadyLeft) << "the channels are not mixed";

    // The music starts as Level2 loads; the block it starts in may be partial.
    size_t start = 0;
    while (start < left.size() && left[start] < 0.5 * steadyLeft)
        ++start;
    ++start;
    const double seams = double(left.size() - start) * 0.02 / 2.1; // a 2.1 s loop
    EXPECT_GE(seams, 8.0);
    for (size_t i = start; i < left.size(); ++i)
    {
        EXPECT_GE(left[i], 0.7 * steadyLeft) << "left dips at " << i * 0.02 << " s";
        EXPECT_GE(right[i], 0.7 * steadyRight) << "right dips at " << i * 0.02 << " s";
    }
}

// The Beacon's animation raises "Tick" once a cycle: a short 2 kHz burst,
// each one Beacon cycle after the one before, up to the end of the run.
TEST(DemoSound, TheBeaconTicksOnceEachCycle)
{
    constexpr double kBeaconCycle = 4.0; // seconds, the length of its bending loop
    const SDemoRun& run = demoRun();
    const SWavData& wav = run.mWav;
    ASSERT_TRUE(run.mbCaptured) << run.mLog;
    const std::vector<double> tick = blockEnergies(wav, 2000.0);
    double peak = 0.0;
    for (double energy : tick)
        peak = std::max(peak, energy);
    ASSERT_GT(peak, 1e-4) << "the tick is heard";

    // Runs of 10 ms blocks above a tenth of the loudest: a burst and what
    // the hall rings on with.
    struct SBlocks
    {
        size_t muFrom, muTo;
    };
    std::vector<SBlocks> bursts;
    for (size_t i = 0; i < tick.size(); ++i)
    {
        if (tick[i] < 0.1 * peak)
            continue;
        if (!bursts.empty() && bursts.back().muTo == i)
            bursts.back().muTo = i + 1;
        else
            bursts.push_back({i, i + 1});
    }
    ASSERT_GE(bursts.size(), 3u);
    for (const SBlocks& burst : bursts)
        EXPECT_LE(burst.muTo - burst.muFrom, 15u) << "a tick at " << burst.muFrom / 100.0 << " s rings too long";
    for (size_t i = 1; i < bursts.size(); ++i)
        EXPECT_NEAR(kBeaconCycle, (bursts[i].muFrom - bursts[i - 1].muFrom) / 100.0, 0.05)
            << "ticks at " << bursts[i - 1].muFrom / 100.0 << " s and " << bursts[i].muFrom / 100.0 << " s";
    EXPECT_LT(double(tick.size() - bursts.back().muFrom) / 100.0, kBeaconCycle) << "a tick is missing at the end";
}

// At four seconds into Level2 the script throws Barrel1 at Barrel2, which
// breaks; the hit plays the barrel's first-hit "Thud", a 300 Hz burst of
// 0.1 s, from the centre as every sound is with two listeners. It comes after
// the last crate's blip, far from 1 kHz, so it is not a blip.
TEST(DemoSound, TheThrownBarrelsThudIsHeardOnceAfterTheThrowApartFromTheBlips)
{
    const SDemoRun& run = demoRun();
    const std::string& log = run.mLog;
    const SWavData& wav = run.mWav;
    ASSERT_TRUE(run.mbCaptured) << log;
    ASSERT_EQ(2u, wav.muChannels);
    const size_t threw = log.find("Lua: Level2.stream: threw Barrel1\n");
    const size_t thud = log.find("Sound: Thud pan 0.000\n");
    ASSERT_NE(std::string::npos, threw) << log;
    ASSERT_NE(std::string::npos, thud) << log;
    EXPECT_LT(log.rfind("Lua: Level2.stream: Blip at "), threw);
    EXPECT_LT(threw, thud);
    // The barrels Barrel2's blast hurls thud as they land, later.
    const size_t hurled = log.find("StunZones: zone 0 at 8.0 0.6 3.0 hurls");
    const size_t next = log.find("Sound: Thud ", thud + 1);
    EXPECT_TRUE(next == std::string::npos || (hurled != std::string::npos && hurled < next))
        << "one thud from the throw: the hit sound waits 600 ms";

    // 40 ms Hann-windowed blocks, 20 ms apart, keep the hum's 220 Hz out of the 300 Hz measure.
    // From frame 888 the psychokinesis loop bends through 300 Hz: the thud is looked for before it.
    const size_t hop = wav.muRate / 50;
    const size_t length = 2 * hop;
    const size_t before = std::min(wav.Frames(), size_t(888.0 / 30.0 * wav.muRate));
    std::vector<double> energies;
    for (size_t from = 0; from + length <= before; from += hop)
        energies.push_back(toneEnergy(wav, 0, from, from + length, 300.0) +
                           toneEnergy(wav, 1, from, from + length, 300.0));
    ASSERT_FALSE(energies.empty());
    const size_t peak = size_t(std::max_element(energies.begin(), energies.end()) - energies.begin());
    std::vector<double> sorted = energies;
    std::sort(sorted.begin(), sorted.end());
    const double typical = sorted[sorted.size() / 2];
    EXPECT_GT(energies[peak], 50.0 * typical) << "the thud stands out at " << double(peak * hop) / wav.muRate << " s";
    size_t first = peak, last = peak;
    while (first > 0 && energies[first - 1] >= 0.1 * energies[peak])
        --first;
    while (last + 1 < energies.size() && energies[last + 1] >= 0.1 * energies[peak])
        ++last;
    EXPECT_LE(double((last - first + 1) * hop) / wav.muRate, 0.3) << "one short thud";
    for (size_t b = 0; b < energies.size(); ++b)
    {
        if (b + 3 >= first && b <= last + 3)
            continue;
        if (double(b * hop) / wav.muRate > double(peak * hop) / wav.muRate + 0.6)
            break; // the hurled barrels' landings

        EXPECT_LT(energies[b], 0.1 * energies[peak]) << "a second thud at " << double(b * hop) / wav.muRate << " s";
    }

    // After the last blip, and no blip itself.
    std::vector<double> kilohertz = blockEnergies(wav, 1000.0);
    kilohertz.resize(std::min(kilohertz.size(), size_t(kBrainBattleSoundFrom * 100.0)));
    const std::vector<SBurst> bursts = burstsOf(wav, kilohertz);
    ASSERT_FALSE(bursts.empty());
    const size_t thudFrom = first * hop;
    EXPECT_GT(thudFrom, bursts.back().muTo) << "the thud follows the crates' blips";
    const double kilohertzPeak = *std::max_element(kilohertz.begin(), kilohertz.end());
    const size_t block = wav.muRate / 100;
    for (size_t b = thudFrom / block; b < (last + 2) * hop / block && b < kilohertz.size(); ++b)
        EXPECT_LT(kilohertz[b], 0.015 * kilohertzPeak) << "1 kHz at " << double(b) / 100.0 << " s";

    // Four seconds after Level2's music starts with the level.
    const std::vector<double> music = toneLevels(wav, 0, 440.0);
    const double steady = *std::max_element(music.begin(), music.end());
    size_t start = 0;
    while (start < music.size() && music[start] < 0.5 * steady)
        ++start;
    EXPECT_NEAR(4.0, double(thudFrom) / wav.muRate - double(start) * 0.02, 0.3);

    const double balance = 10.0 * std::log10(toneEnergy(wav, 0, first * hop, (last + 2) * hop, 300.0) /
                                             toneEnergy(wav, 1, first * hop, (last + 2) * hop, 300.0));
    EXPECT_NEAR(0.0, balance, 1.0) << "centred";
}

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

// Landed, Zeth holds B on TargetBarrel for 0.8 s from frame 745: the
// disintegrator fires three shots 0.3 s apart, each with a "Pew", a 1.2 kHz
// tone of 0.08 s that no other sound of the demo uses, and each shot hits the
// barrel with a "Crack" (5 kHz), the first soon after the first pew. The
// third shot leaves the weapon half empty, which the level's script hears,
// and kills the barrel.
TEST(DemoSound, ZethsDisintegratorPewsAtEachShotAndEachHitCracks)
{
    const SDemoRun& run = demoRun();
    const std::string& log = run.mLog;
    const SWavData& wav = run.mWav;
    ASSERT_TRUE(run.mbCaptured) << log;
    auto count = [&](const std::string& line) {
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(3u, count("Sound: Pew pan 0.000\n")) << log;
    EXPECT_EQ(3u, count("Sound: Crack pan 0.000\n")) << log;
    const size_t halfEmpty = log.find("Lua: Level2.stream: disintegrator half empty\n");
    const size_t died = log.find("Lua: Level2.stream: TargetBarrel died, Type_None, DISINTEGRATOR\n");
    ASSERT_NE(std::string::npos, halfEmpty) << log;
    ASSERT_NE(std::string::npos, died) << log;
    EXPECT_GT(halfEmpty, log.rfind("Sound: Pew ")) << "after the third shot";
    EXPECT_LT(log.find("Sound: Pew "), log.find("Sound: Crack "));
    EXPECT_LT(died, log.rfind("Sound: Crack ")) << "the third hit kills";

    // Onsets: a 10 ms block above a tenth of the tone's loudest after one below it.
    auto onsets = [&](double hz) {
        const std::vector<double> energy = blockEnergies(wav, hz);
        const double peak = energy.empty() ? 0.0 : *std::max_element(energy.begin(), energy.end());
        std::vector<double> at;
        for (size_t b = 0; b < energy.size(); ++b)
            if (energy[b] >= 0.1 * peak && energy[b] > 1e-5 && (b == 0 || energy[b - 1] < 0.1 * peak))
                at.push_back(double(b) / 100.0);
        return at;
    };
    // A headless capture holds a thirtieth of a second for each frame run.
    const double holdFrom = 745.0 / 30.0;
    const double holdTo = 769.0 / 30.0;
    const std::vector<double> pews = onsets(1200.0);
    ASSERT_EQ(3u, pews.size());
    EXPECT_GE(pews[0], holdFrom);
    EXPECT_LE(pews[0], holdFrom + 0.15) << "armed, then held past 0.067 s";
    EXPECT_LE(pews[2], holdTo);
    for (size_t i = 1; i < pews.size(); ++i)
        EXPECT_NEAR(0.3, pews[i] - pews[i - 1], 0.04) << "the fire delay";
    const std::vector<double> cracks = onsets(5000.0);
    ASSERT_EQ(3u, cracks.size());
    for (size_t i = 0; i < cracks.size(); ++i)
    {
        // 14 m at 24 m/s.
        EXPECT_GT(cracks[i], pews[i] + 0.3) << "hit " << i;
        EXPECT_LT(cracks[i], pews[i] + 0.9) << "hit " << i;
    }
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
