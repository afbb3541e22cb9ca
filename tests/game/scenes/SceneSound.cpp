/*
 * Measures single tones in a scene's captured sound, so that tests can check when a tone plays and
 * how it is balanced between the channels. The energy functions cut out a stretch of samples and
 * hand it to GoertzelEnergy. ToneBlockEnergies feeds ToneBursts, which must get the same capture
 * because it turns block indices back into sample positions. The resulting bursts go to the
 * balance functions, while PanBalanceDb and LoggedPan give the expected side of such a comparison.
 */
#include "tests/game/scenes/SceneSound.h"

#include "engine/core/math/Scalar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace QorvTest {

double MarkSeconds(const SSceneRun& run, const std::string& mark)
{
    const auto found = run.mMarkFrames.find(mark);
    if (found == run.mMarkFrames.end())
    {
        ADD_FAILURE() << "no mark \"" << mark << "\"";
        return 0.0;
    }
    return double(found->second) / 30.0; // a headless frame is a thirtieth of a second
}

double ChannelToneEnergy(const SWavData& wav, uint32_t channel, size_t from, size_t to, double frequency)
{
    std::vector<float> samples = WavChannel(wav.maSamples, wav.muChannels, channel, from, to);
    const size_t n = samples.size();
    // The weight is 0 at both ends and 1 in the middle. A single sample is left as it is, since n
    // - 1 would divide by zero.
    for (size_t i = 0; n > 1 && i < n; ++i)
        samples[i] *= float(0.5 - 0.5 * std::cos(2.0 * Qorv::kPiDouble * double(i) / double(n - 1)));
    return GoertzelEnergy(samples, frequency, wav.muRate);
}

double FramesToneEnergy(const SWavData& wav, double fromFrame, double toFrame, double frequency)
{
    const size_t from = size_t(fromFrame / 30.0 * wav.muRate);
    const size_t to = size_t(toFrame / 30.0 * wav.muRate);
    return WindowedToneEnergy(wav, from, to, frequency);
}

std::vector<double> ToneBlockEnergies(const SWavData& wav, double frequency)
{
    // At 44100 Hz a block is 441 samples. A rate below 100 makes it 0, and the loop's test of
    // block then keeps it from running forever. A last partial block is dropped.
    const size_t block = wav.muRate / 100;
    std::vector<double> energies;
    for (size_t from = 0; block && from + block <= wav.Frames(); from += block)
        energies.push_back(ChannelToneEnergy(wav, 0, from, from + block, frequency) +
                           ChannelToneEnergy(wav, 1, from, from + block, frequency));
    return energies;
}

std::vector<double> ToneLevels(const SWavData& wav, uint32_t channel, double frequency)
{
    const size_t block = wav.muRate / 50;
    const std::vector<float> samples = WavChannel(wav.maSamples, wav.muChannels, channel);
    std::vector<double> levels;
    for (size_t from = 0; block && from + block <= samples.size(); from += block)
        levels.push_back(std::sqrt(GoertzelEnergy(
            std::vector<float>(samples.begin() + long(from), samples.begin() + long(from + block)), frequency,
            wav.muRate)));
    return levels;
}

std::vector<SToneBurst> ToneBursts(const SWavData& wav, const std::vector<double>& energies)
{
    const size_t block = wav.muRate / 100;
    double peak = 0.0;
    for (double energy : energies)
        peak = std::max(peak, energy);
    std::vector<SToneBurst> bursts;
    bool inBurst = false;
    for (size_t i = 0; i < energies.size(); ++i)
    {
        // The fixed floor keeps faint noise out when the whole capture is quiet: with a peak of
        // 0.0001 the relative limit is only 0.0000015, so 0.00001 decides.
        const bool loud = energies[i] > 1e-5 && energies[i] > 0.015 * peak;
        if (loud && !inBurst)
            bursts.push_back({i * block, (i + 1) * block});
        else if (loud)
            bursts.back().muTo = (i + 1) * block;
        inBurst = loud;
    }
    bursts.erase(std::remove_if(bursts.begin(), bursts.end(),
                                [block](const SToneBurst& burst) { return burst.muTo - burst.muFrom < 3 * block; }),
                 bursts.end());
    // A near burst's release and reverb ring on after it, beating against it.
    auto peakOf = [&](const SToneBurst& burst) {
        size_t loudest = burst.muFrom / block;
        for (size_t b = burst.muFrom / block; b < burst.muTo / block; ++b)
            if (energies[b] > energies[loudest])
                loudest = b;
        return loudest;
    };
    // After an erase i stays put, so the next burst is compared with the same kept one. If that
    // ends at block 20, a burst starting by block 23 with under a fifth of its peak goes.
    for (size_t i = 1; i < bursts.size();)
    {
        if (bursts[i].muFrom <= bursts[i - 1].muTo + 3 * block &&
            energies[peakOf(bursts[i])] < 0.2 * energies[peakOf(bursts[i - 1])])
            bursts.erase(bursts.begin() + long(i));
        else
            ++i;
    }
    for (SToneBurst& burst : bursts)
    {
        const size_t peakBlock = peakOf(burst);
        size_t first = peakBlock, last = peakBlock;
        // Walks outward from the peak and stops at the first weak block, so anything beyond a dip
        // is lost. Energies 0.02, 0.3, 1.0, 0.4, 0.03 keep the middle three.
        while (first > burst.muFrom / block && energies[first - 1] >= 0.05 * energies[peakBlock])
            --first;
        while (last + 1 < burst.muTo / block && energies[last + 1] >= 0.05 * energies[peakBlock])
            ++last;
        burst = {first * block, (last + 1) * block};
    }
    return bursts;
}

double BurstBalanceDb(const SWavData& wav, const SToneBurst& burst, double frequency)
{
    return 10.0 * std::log10(ChannelToneEnergy(wav, 0, burst.muFrom, burst.muTo, frequency) /
                             ChannelToneEnergy(wav, 1, burst.muFrom, burst.muTo, frequency));
}

double BurstBalanceToleranceDb(const SWavData& wav, const SToneBurst& burst, double frequency)
{
    const size_t block = wav.muRate / 100;
    if (burst.muFrom < 3 * block)
        return 1.0;
    double worst = 0.0;
    for (uint32_t channel = 0; channel < 2; ++channel)
    {
        const double before = ChannelToneEnergy(wav, channel, burst.muFrom - 3 * block, burst.muFrom, frequency) / 3.0;
        double loudest = 0.0;
        for (size_t from = burst.muFrom; from + block <= burst.muTo; from += block)
            loudest = std::max(loudest, ChannelToneEnergy(wav, channel, from, from + block, frequency));
        // The root turns energies into amplitudes. A tail with 0.01 of the energy has ratio 0.1,
        // and cancelling costs 0.92 dB, more than adding gains, so the tolerance becomes 1.92 dB.
        // A ratio of 1 or more has no usable logarithm and is passed over.
        const double ratio = loudest > 0.0 ? std::sqrt(before / loudest) : 0.0;
        if (ratio < 1.0)
            worst = std::max(worst, -20.0 * std::log10(1.0 - ratio));
    }
    return 1.0 + worst;
}

double PanBalanceDb(double pan)
{
    // Pan -1 to 1 becomes a whole step from 0 to 127. Centre lands on 64, just past the middle,
    // and so gives about -0.11 dB, not 0.
    double mix = 64.0 * (1.0 + pan);
    mix = mix > 0.0 ? (mix >= 127.0 ? 127.0 : std::floor(mix)) : 0.0;
    const double angle = mix / 127.0 * Qorv::kPiDouble / 2.0;
    return 20.0 * std::log10(std::cos(angle) / std::sin(angle));
}

bool LoggedPan(const std::string& log, const std::string& name, double& pan)
{
    std::istringstream in(log);
    // The name becomes part of the scan format, so it must hold no percent sign. Matching starts
    // at the beginning of each line, and the first match wins.
    const std::string format = "Sound: " + name + " pan %lf";
    for (std::string line; std::getline(in, line);)
        if (std::sscanf(line.c_str(), format.c_str(), &pan) == 1)
            return true;
    return false;
}

} // namespace QorvTest
