#pragma once
// What the scenes' tests measure in a capture: a tone's energy in short
// blocks, the bursts it sounds in and how they are balanced between the
// channels.
#include "tests/game/scenes/SceneRun.h"
#include "tests/support/WavAnalysis.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QorvTest {

// The mark's time into the scene's capture, in seconds; fails the test (and
// gives 0) when the scene has no such mark.
double MarkSeconds(const SSceneRun& run, const std::string& mark);

// Tone energy of one channel over frames [from, to), Hann-windowed so that a
// loud tone nearby (the Beacon's 220 Hz hum) does not leak into the measure.
double ChannelToneEnergy(const SWavData& wav, uint32_t channel, size_t from, size_t to, double frequency);

// Both channels' energy of the tone over the game's frames [fromFrame,
// toFrame) of the capture, 30 a second (the frames of the scene's input).
double FramesToneEnergy(const SWavData& wav, double fromFrame, double toFrame, double frequency);

// Both channels' energy of the tone in consecutive 10 ms blocks.
std::vector<double> ToneBlockEnergies(const SWavData& wav, double frequency);

// Amplitude of one tone in each 20 ms block of a channel (unwindowed).
std::vector<double> ToneLevels(const SWavData& wav, uint32_t channel, double frequency);

struct SToneBurst
{
    size_t muFrom, muTo; // frames
};

// Runs of 10 ms blocks (of ToneBlockEnergies) where the tone is clearly
// present, above 1.5 % of the loudest block: a transient of a block or two
// is no burst, a weak piece right after a burst is that burst's ringing, and
// each burst is trimmed to its body (the blocks round its peak above 5 % of it).
std::vector<SToneBurst> ToneBursts(const SWavData& wav, const std::vector<double>& energies);

// Left minus right, in dB, of the tone over the burst.
double BurstBalanceDb(const SWavData& wav, const SToneBurst& burst, double frequency);

// How far off a burst's balance may be measured: the hall still rings with
// earlier bursts of the same tone as one starts, and that coherent tail adds
// to or cancels each channel by up to the ratio of the amplitudes (the tail
// taken from the 30 ms before the burst, the burst at its loudest).
double BurstBalanceToleranceDb(const SWavData& wav, const SToneBurst& burst, double frequency);

// The mixer's constant-power pan of an event pan: left minus right in dB.
double PanBalanceDb(double pan);

// The pan logged as the named sound first starts ("Sound: <name> pan P");
// false when it never starts.
bool LoggedPan(const std::string& log, const std::string& name, double& pan);

} // namespace QorvTest
