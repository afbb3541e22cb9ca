// The software mixer's audio frame: 10 s (3,333 frames) rendered offline with
// 21 resampled DSP-ADPCM voices, 8 stream channels and the reverb on aux A,
// beside empty frames in the same run. A frame is 3 ms; the mean should stay
// within a twentieth of it and the 99th percentile within a sixth.
#include "platform/audio/AudioArena.h"
#include "platform/audio/AudioLock.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AuxEffects.h"
#include "platform/audio/Mixer.h"
#include "tools/lib/sound/AdpcmEncoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace Qorv::Audio;

// 3,333 x 3 ms = 9.999 s of audio per benchmark iteration.
constexpr uint32_t kFrames = 3333;
constexpr uint32_t kSamples = 14 * 2000; // whole ADPCM frames

// Base is the data's byte offset in the audio arena. Voice addresses count 4-bit nibbles, hence
// base * 2: byte 64 is nibble 128.
void StartVoices(const Qorv::Tools::SAdpcmEncoding& encoding, uint32_t base)
{
    // Held until all 29 voices are running, so that the mixer cannot meet a half-configured one.
    Qorv::Platform::AudioLock::Lock();
    for (uint32_t v = 0; v < 29; ++v)
    {
        // Voices 0-20 are the 21 resampled ones and 21-28 the 8 stream channels.
        const bool stream = v >= 21;
        AXVPB* voice = AXAcquireVoice(stream ? 31 : 15, nullptr, 0);
        AXSetVoiceType(voice, stream ? kVoiceTypeStream : kVoiceTypeNormal);
        VoiceAddr addr;
        addr.mbLooping = true;
        // Each voice starts 97 samples after the one before; the last starts at 28 x 97 = 2,716,
        // well inside the 28,000 samples.
        addr.muCurrentAddress = base * 2 + AdpcmNibbleOfSample(v * 97);
        // The loop skips two nibbles, the header byte that opens the first ADPCM frame, and lands
        // on its first sample.
        addr.muLoopAddress = base * 2 + 2;
        addr.muEndAddress = base * 2 + AdpcmNibbleOfSample(kSamples - 1);
        AXSetVoiceAddr(voice, addr);
        VoiceAdpcm adpcm;
        std::memcpy(adpcm.maCoefficients, Qorv::Tools::AdpcmCoefficients(), sizeof(adpcm.maCoefficients));
        adpcm.muPredScale = encoding.data[0];
        AXSetVoiceAdpcm(voice, adpcm);
        if (!stream)
        {
            AXSetVoiceSrcType(voice, kSrcLinear);
            // Dividing by 65536 turns a ratio with 16 fraction bits into a float. Each voice is
            // then 1 % faster than the last: voice 0 at 1.00 times, voice 20 at 1.20.
            AXSetVoiceSrcRatio(voice, float(AXRateRatio(22050)) / 65536.0f * (1.0f + 0.01f * float(v)));
        }
        MIXInitChannel(voice, 0, -60, -100, kMixSilent, kMixSilent, int32_t(v * 4), 127, 0);
        AXSetVoiceState(voice, kVoiceRun);
    }
    Qorv::Platform::AudioLock::Unlock();
}

void RenderFrames(benchmark::State& state, bool busy)
{
    std::vector<int16_t> pcm(kSamples);
    // The two sines peak at 9000 + 3000 = 12000 at most, so the cast to 16 bits cannot overflow.
    for (uint32_t i = 0; i < kSamples; ++i)
        pcm[i] = int16_t(9000.0 * std::sin(double(i) * 0.07) + 3000.0 * std::sin(double(i) * 0.31));
    const auto encoding = Qorv::Tools::EncodeAdpcm(pcm);
    // Leaves 64 zero bytes before the data and 192 after it. The 64 must match the base passed to
    // StartVoices.
    std::vector<uint8_t> arena(encoding.data.size() + 256, 0);
    std::memcpy(arena.data() + 64, encoding.data.data(), encoding.data.size());
    SetAudioArena(arena.data(), uint32_t(arena.size()));

    std::vector<double> micros;
    int16_t out[kFrameSamples * 2];
    for (auto _ : state)
    {
        // Restarts the mixer so that no voice or effect from the previous iteration plays on.
        AXQuit();
        AXInit();
        ReverbStd reverb;
        reverb.mfMix = 0.5f;
        reverb.mfTime = 2.0f;
        if (busy)
        {
            // The reverb's state must be set up before the callback that uses it is registered.
            AXFXReverbStdInit(&reverb);
            AXRegisterAuxACallback(AXFXReverbStdCallback, &reverb);
            StartVoices(encoding, 64);
        }
        for (uint32_t f = 0; f < kFrames; ++f)
        {
            const auto start = std::chrono::steady_clock::now();
            PumpAudioFrames(1, out);
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
            benchmark::DoNotOptimize(out[0]);
        }
        AXFXReverbStdShutdown(&reverb);
    }
    AXQuit();
    // The arena is a local vector, so it is detached before it is freed, and only after AXQuit has
    // stopped the voices.
    SetAudioArena(nullptr, 0);
    double sum = 0.0;
    for (double m : micros)
        sum += m;
    std::sort(micros.begin(), micros.end());
    state.counters["mean_us"] = sum / double(micros.size());
    // Needs the sorted order. Three iterations give 9,999 timings, so this is element 9,999 x 99 /
    // 100 = 9,899.
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

void BM_MixerFrames29VoicesAndReverb(benchmark::State& state)
{
    RenderFrames(state, true);
}
BENCHMARK(BM_MixerFrames29VoicesAndReverb)->Unit(benchmark::kMillisecond)->Iterations(3);

// Baseline: the same frames with no voice and no effect.
void BM_MixerFramesEmpty(benchmark::State& state)
{
    RenderFrames(state, false);
}
BENCHMARK(BM_MixerFramesEmpty)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
