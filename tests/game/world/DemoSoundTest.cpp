// The README's headless run of the demo disc to the square's calm (the mission
// after it pauses every sound), captured to a WAV file. Each
// crate's blip is heard as a 1 kHz burst of about 0.15 s, in the order the log
// gives them, balanced between the channels as its logged pan says (constant
// power), within what the hall's ringing of earlier blips can add or cancel.
// With two local players both listeners are active and nothing is panned:
// every crate sounds from the centre.
// The level's hall reverb leaves a tail after each burst, and the beacon's
// 220 Hz hum sounds without a break from its start to the end of the run,
// while its bending animation ticks at 2 kHz once a cycle.
#include "engine/core/math/Scalar.h"
#include "tests/game/world/DemoRun.h"
#include "tests/support/WavAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {
struct SBlip
{
    std::string mCrate;
    double mfPan;
};

// The pan logged as the named sound first starts ("Sound: <name> pan P").
bool loggedPan(const std::string& log, const std::string& name, double& pan)
{
    std::istringstream in(log);
    const std::string format = "Sound: " + name + " pan %lf";
    for (std::string line; std::getline(in, line);)
    {
        if (std::sscanf(line.c_str(), format.c_str(), &pan) == 1)
            return true;
    }
    return false;
}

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

// "Sound: Blip pan P" comes as the blip starts, before the script's "Blip at" line.
std::vector<SBlip> blipsOf(const std::string& log)
{
    std::vector<SBlip> blips;
    std::istringstream in(log);
    double pan = 0.0;
    for (std::string line; std::getline(in, line);)
    {
        if (std::sscanf(line.c_str(), "Sound: Blip pan %lf", &pan) == 1)
            continue;
        const std::string marker = "Lua: Level2.stream: Blip at ";
        if (line.compare(0, marker.size(), marker) == 0)
            blips.push_back({line.substr(marker.size()), pan});
    }
    return blips;
}

// The mixer's constant-power pan of an event pan: left minus right in dB.
double expectedBalanceDb(double pan)
{
    double mix = 64.0 * (1.0 + pan);
    mix = mix > 0.0 ? (mix >= 127.0 ? 127.0 : std::floor(mix)) : 0.0;
    const double angle = mix / 127.0 * Qorv::kPiDouble / 2.0;
    return 20.0 * std::log10(std::cos(angle) / std::sin(angle));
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

// How far off a burst's balance may be measured: the hall still rings with
// earlier blips at the same 1 kHz as a burst starts, and that coherent tail
// adds to or cancels each channel by up to the ratio of the amplitudes. The
// tail is taken from the 30 ms before the burst, the burst at its loudest.
double balanceToleranceDb(const SWavData& wav, const SBurst& burst)
{
    const size_t block = wav.muRate / 100;
    if (burst.muFrom < 3 * block)
        return 1.0;
    double worst = 0.0;
    for (uint32_t channel = 0; channel < 2; ++channel)
    {
        const double before = toneEnergy(wav, channel, burst.muFrom - 3 * block, burst.muFrom, 1000.0) / 3.0;
        double loudest = 0.0;
        for (size_t from = burst.muFrom; from + block <= burst.muTo; from += block)
            loudest = std::max(loudest, toneEnergy(wav, channel, from, from + block, 1000.0));
        const double ratio = loudest > 0.0 ? std::sqrt(before / loudest) : 0.0;
        if (ratio < 1.0)
            worst = std::max(worst, -20.0 * std::log10(1.0 - ratio));
    }
    return 1.0 + worst;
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

double balanceDb(const SWavData& wav, const SBurst& burst)
{
    return 10.0 * std::log10(toneEnergy(wav, 0, burst.muFrom, burst.muTo, 1000.0) /
                             toneEnergy(wav, 1, burst.muFrom, burst.muTo, 1000.0));
}

} // namespace

TEST(DemoSound, TheCratesBlipsAreHeardInOrderFromWhereTheyRest)
{
    const SDemoRun& run = demoRun();
    const std::string& log = run.mLog;
    const SWavData& wav = run.mWav;
    ASSERT_TRUE(run.mbCaptured) << log;
    ASSERT_EQ(2u, wav.muChannels);
    EXPECT_GE(wav.Frames(), size_t(wav.muRate * 19.9)) << "the run covers 20 s";

    const std::vector<SBlip> blips = blipsOf(log);
    ASSERT_EQ(4u, blips.size()) << log;
    EXPECT_EQ("Crate1", blips[0].mCrate);
    EXPECT_EQ("Crate2", blips[1].mCrate);
    EXPECT_EQ("Crate3", blips[2].mCrate);
    EXPECT_EQ("Crate4", blips[3].mCrate); // dropped from higher, so heard last on its own
    for (const SBlip& blip : blips)
        EXPECT_EQ(0.0, blip.mfPan) << blip.mCrate << ": two listeners, no panning";

    // Without a side to tell them apart, the blips are the full-length
    // bursts: Crate2 lands on Crate1 soon after it, and the two may sound as
    // one burst or leave a short piece between them. Each is centred.
    std::vector<double> kilohertz = blockEnergies(wav, 1000.0);
    kilohertz.resize(std::min(kilohertz.size(), size_t(kBrainBattleSoundFrom * 100.0)));
    const std::vector<SBurst> bursts = burstsOf(wav, kilohertz);
    ASSERT_LE(bursts.size(), blips.size() + 1);
    size_t fullBursts = 0;
    for (size_t i = 0; i < bursts.size(); ++i)
    {
        const double seconds = double(bursts[i].muTo - bursts[i].muFrom) / wav.muRate;
        if (seconds < 0.11)
            continue;
        ++fullBursts;
        EXPECT_NEAR(0.15, seconds, 0.04) << "burst " << i;
        EXPECT_NEAR(0.0, balanceDb(wav, bursts[i]), balanceToleranceDb(wav, bursts[i])) << "burst " << i;

        // The hall's reverb: the next 100 ms keep at least 1 % of the burst's energy.
        const size_t block = wav.muRate / 100;
        double burst = 0.0;
        double tail = 0.0;
        for (size_t b = bursts[i].muFrom / block; b < bursts[i].muTo / block; ++b)
            burst += kilohertz[b];
        for (size_t b = bursts[i].muTo / block; b < bursts[i].muTo / block + 10 && b < kilohertz.size(); ++b)
            tail += kilohertz[b];
        EXPECT_GE(tail, 0.01 * burst) << "burst " << i << ": no reverb tail";
    }
    EXPECT_GE(fullBursts, blips.size() - 1) << "Crate1 (with Crate2), Crate3 and Crate4 at least";

    // The hum: once risen, no 40 ms window, 10 ms apart, up to the end of the
    // run falls below a tenth of its typical level. (A 10 ms window
    // would not tell the hum from the jetpack's 150 Hz.)
    double humPan = 0.0;
    ASSERT_TRUE(loggedPan(log, "Hum", humPan)) << log;
    std::vector<double> hum;
    for (size_t from = 0, step = wav.muRate / 100; from + 4 * step <= wav.Frames(); from += step)
        hum.push_back(toneEnergy(wav, 0, from, from + 4 * step, 220.0) +
                      toneEnergy(wav, 1, from, from + 4 * step, 220.0));
    double loudest = 0.0;
    for (double energy : hum)
        loudest = std::max(loudest, energy);
    ASSERT_GT(loudest, 1e-4) << "the hum is heard";
    size_t start = 0;
    while (start < hum.size() && hum[start] < 0.01 * loudest)
        ++start;
    std::vector<double> sorted(hum.begin() + long(start), hum.end());
    std::sort(sorted.begin(), sorted.end());
    const double typical = sorted[sorted.size() / 2];
    size_t full = start; // past the attack
    while (full < hum.size() && hum[full] < 0.5 * typical)
        ++full;
    EXPECT_LE(full - start, 23u) << "the hum rises within its attack";
    for (size_t b = full; b < hum.size(); ++b)
        EXPECT_GE(hum[b], 0.1 * typical) << "the hum breaks at " << double(b) / 100.0 << " s";
    const size_t from = start * (wav.muRate / 100);
    const size_t to = from + wav.muRate / 5;
    const double humBalance =
        10.0 * std::log10(toneEnergy(wav, 0, from, to, 220.0) / toneEnergy(wav, 1, from, to, 220.0));
    EXPECT_NEAR(expectedBalanceDb(humPan), humBalance, 1.0);
}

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

// Zeth's walk puts a foot down twice a stride, and each contact plays the
// ground's "Step", a 3.5 kHz tick of 20 ms that no other sound of the demo
// comes near. The stick walks Zeth from frame 300 to frame 480; before and
// after, and once it has landed from its flight, it stands and is silent
// until the zapper's story ends.
TEST(DemoSound, ZethStepsAtEachFootContactOfItsWalkAndNotWhileItStands)
{
    const SDemoRun& run = demoRun();
    const std::string& log = run.mLog;
    const SWavData& wav = run.mWav;
    ASSERT_TRUE(run.mbCaptured) << log;
    ASSERT_EQ(2u, wav.muChannels);

    // Up to the zapper's story's end (frame 1160): the later stories walk again.
    const double storyEnd = 1160.0 / 30.0;
    const size_t logEnd = log.find("Lua: Level2.stream: Zap3 death finished\n");
    ASSERT_NE(std::string::npos, logEnd) << log;
    size_t logged = 0;
    for (size_t at = log.find("Sound: Step pan 0.000\n"); at < logEnd; at = log.find("Sound: Step pan 0.000\n", at + 1))
        ++logged;
    EXPECT_EQ(std::string::npos, log.find("Sound: Step pan -")) << "two listeners, no panning";

    // Onsets: a 10 ms block that rises above a tenth of the loudest after one
    // below it; the hall's ringing of a step stays under that.
    const std::vector<double> step = blockEnergies(wav, 3500.0);
    ASSERT_FALSE(step.empty());
    const double peak = *std::max_element(step.begin(), step.end());
    ASSERT_GT(peak, 1e-5) << "a step is heard";
    std::vector<double> onsets; // seconds
    size_t lastLoud = 0;
    for (size_t b = 0; b < step.size() && double(b) / 100.0 < storyEnd; ++b)
    {
        if (step[b] < 0.1 * peak)
            continue;
        if (onsets.empty() || b > lastLoud + 1)
            onsets.push_back(double(b) / 100.0);
        lastLoud = b;
    }
    // A headless capture holds a thirtieth of a second for each frame run.
    const double walkFrom = 300.0 / 30.0;
    const double walkTo = 480.0 / 30.0;
    EXPECT_EQ(logged, onsets.size()) << "each step logged is heard once";
    ASSERT_GE(onsets.size(), 8u) << "six seconds of walking";
    for (double at : onsets)
    {
        EXPECT_GE(at, walkFrom) << "a step at " << at << " s before the walk";
        EXPECT_LE(at, walkTo + 0.3) << "a step at " << at << " s after the walk";
    }
    // One per foot contact: evenly paced, neither doubled nor skipped.
    std::vector<double> gaps;
    for (size_t i = 1; i < onsets.size(); ++i)
        gaps.push_back(onsets[i] - onsets[i - 1]);
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const double pace = sorted[sorted.size() / 2];
    EXPECT_GT(pace, 0.15);
    EXPECT_LT(pace, 1.0);
    for (size_t i = 0; i < gaps.size(); ++i)
        EXPECT_NEAR(pace, gaps[i], 0.3 * pace) << "between the steps at " << onsets[i] << " s and " << onsets[i + 1]
                                               << " s";
    // The walk's first and last contacts lie within a stride of its start and end.
    EXPECT_LT(onsets.front() - walkFrom, 2.0 * pace + 0.1);
    EXPECT_LT(walkTo - onsets.back(), 2.0 * pace + 0.1);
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
