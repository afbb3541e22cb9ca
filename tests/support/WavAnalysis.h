#pragma once
// Measures interleaved 16-bit sound: what tests of the mixer and of the demo's
// capture ask of it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SWavData
{
    uint32_t muRate = 0;
    uint32_t muChannels = 0;
    std::vector<int16_t> maSamples; // interleaved
    size_t Frames() const { return muChannels ? maSamples.size() / muChannels : 0; }
};

// A 16-bit PCM WAV file; false when it is not one.
bool ReadWavFile(const std::string& path, SWavData& wav);

// One channel of interleaved samples, frames [from, to).
std::vector<float> WavChannel(const std::vector<int16_t>& interleaved, uint32_t channels, uint32_t channel,
                              size_t from = 0, size_t to = SIZE_MAX);

// Power of one frequency (Goertzel), normalised so that a full-scale sine
// of that frequency gives about 0.5.
double GoertzelEnergy(const std::vector<float>& samples, double frequency, double rate);
// The tone's power over frames [from, to), summed over the channels, each
// Hann-windowed first so that tones nearby leak little into it.
double WindowedToneEnergy(const SWavData& wav, size_t from, size_t to, double frequency);
// RMS of consecutive blocks of blockSize samples.
std::vector<double> BlockRms(const std::vector<float>& samples, size_t blockSize);
// Largest step between neighbouring samples: a click shows as a step far
// above a clean tone's 2 pi f / rate x amplitude.
double MaxStep(const std::vector<float>& samples);
// Largest distance of the samples from the sine of that frequency (with an
// offset) that fits them best, as a fraction of its amplitude: a tone that
// runs on unbroken stays within its quantisation, while a gap, a click or a
// jump of phase inside the window stands far out.
double ToneFitError(const std::vector<float>& samples, double frequency, double rate);
