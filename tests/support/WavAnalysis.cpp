/*
 * Decodes a 16-bit PCM WAV into interleaved samples and measures tones, levels and breaks in them.
 * ReadWavFile fills an SWavData; WavChannel takes one channel out of it as floats from -1 to just
 * under 1, the form the measuring functions work on. WindowedToneEnergy does that step itself for
 * each channel, then hands the windowed samples to GoertzelEnergy. Nothing is kept between calls.
 */
#include "tests/support/WavAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

// Walks the RIFF chunks to the first data chunk that follows a format chunk; a data chunk ahead of
// the format is stepped over. An unreadable file yields no bytes and fails the size test. On
// failure wav may already hold a rate and channel count.
bool ReadWavFile(const std::string& path, SWavData& wav)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= file.size();)
    {
        const uint32_t size = Le32(file.data() + at + 4);
        const uint8_t* body = file.data() + at + 8;
        // The subtraction cannot wrap, as the loop condition guarantees 8 bytes here; adding size
        // to at could, with a 32-bit size_t.
        if (size > file.size() - at - 8)
            return false;
        if (std::memcmp(file.data() + at, "fmt ", 4) == 0 && size >= 16)
        {
            if (Le16(body) != 1 || Le16(body + 14) != 16)
                return false;
            wav.muChannels = Le16(body + 2);
            wav.muRate = Le32(body + 4);
            haveFormat = true;
        }
        else if (std::memcmp(file.data() + at, "data", 4) == 0 && haveFormat)
        {
            wav.maSamples.resize(size / 2);
            for (size_t i = 0; i < wav.maSamples.size(); ++i)
                wav.maSamples[i] = int16_t(Le16(body + i * 2));
            return true;
        }
        // Chunks are padded to an even length: one of 5 bytes advances 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return false;
}

std::vector<float> WavChannel(const std::vector<int16_t>& interleaved, uint32_t channels, uint32_t channel, size_t from,
                              size_t to)
{
    // Needs channels above zero, and channel below channels.
    const size_t frames = interleaved.size() / channels;
    to = to < frames ? to : frames;
    std::vector<float> out;
    for (size_t i = from; i < to; ++i)
        out.push_back(float(interleaved[i * channels + channel]) / 32768.0f);
    return out;
}

double GoertzelEnergy(const std::vector<float>& samples, double frequency, double rate)
{
    if (samples.empty())
        return 0.0;
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double s1 = 0.0, s2 = 0.0;
    for (float x : samples)
    {
        const double s = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    const double n = double(samples.size());
    // A full-scale sine gathers a power near n * n / 4, so the result is 2 / 4 = 0.5 whatever the
    // length.
    return 2.0 * power / (n * n);
}

double WindowedToneEnergy(const SWavData& wav, size_t from, size_t to, double frequency)
{
    double sum = 0.0;
    for (uint32_t channel = 0; channel < wav.muChannels; ++channel)
    {
        std::vector<float> samples = WavChannel(wav.maSamples, wav.muChannels, channel, from, to);
        const size_t n = samples.size();
        // n > 1 keeps the divisor n - 1 from being zero. The window halves a steady tone's
        // amplitude and this is not made up for, so a full-scale sine reads about 0.125 per
        // channel, not 0.5.
        for (size_t i = 0; n > 1 && i < n; ++i)
            samples[i] *= float(0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n - 1)));
        sum += GoertzelEnergy(samples, frequency, wav.muRate);
    }
    return sum;
}

std::vector<double> BlockRms(const std::vector<float>& samples, size_t blockSize)
{
    std::vector<double> out;
    // A short tail is dropped: 10 samples in blocks of 4 give 2 values. blockSize must be above
    // zero, as it is what moves the loop on.
    for (size_t at = 0; at + blockSize <= samples.size(); at += blockSize)
    {
        double sum = 0.0;
        for (size_t i = at; i < at + blockSize; ++i)
            sum += double(samples[i]) * samples[i];
        out.push_back(std::sqrt(sum / double(blockSize)));
    }
    return out;
}

double MaxStep(const std::vector<float>& samples)
{
    double step = 0.0;
    for (size_t i = 1; i < samples.size(); ++i)
        step = std::max(step, double(std::fabs(samples[i] - samples[i - 1])));
    return step;
}

double ToneFitError(const std::vector<float>& samples, double frequency, double rate)
{
    // Least squares over the basis cos, sin and 1: the normal equations,
    // solved by elimination.
    const double w = 2.0 * M_PI * frequency / rate;
    double m[3][4] = {};
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double basis[3] = {std::cos(w * double(i)), std::sin(w * double(i)), 1.0};
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                m[r][c] += basis[r] * basis[c];
            m[r][3] += basis[r] * samples[i];
        }
    }
    for (int p = 0; p < 3; ++p)
    {
        // A vanishing pivot means the samples cannot tell the three terms apart, as with no
        // samples at all, or with frequency 0, where the sine is zero throughout.
        if (std::fabs(m[p][p]) < 1e-12)
            return INFINITY;
        // Clears column p above the pivot as well as below, so that each unknown is a single
        // division afterwards.
        for (int r = 0; r < 3; ++r)
        {
            if (r == p)
                continue;
            const double f = m[r][p] / m[p][p];
            for (int c = p; c < 4; ++c)
                m[r][c] -= f * m[p][c];
        }
    }
    const double a = m[0][3] / m[0][0], b = m[1][3] / m[1][1], offset = m[2][3] / m[2][2];
    const double amplitude = std::sqrt(a * a + b * b);
    // Silence fits with amplitude 0, which cannot serve as the divisor below.
    if (amplitude <= 0.0)
        return INFINITY;
    double worst = 0.0;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double fit = a * std::cos(w * double(i)) + b * std::sin(w * double(i)) + offset;
        worst = std::max(worst, std::fabs(samples[i] - fit));
    }
    return worst / amplitude;
}
