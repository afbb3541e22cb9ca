/*
 * Checks the audio mixer from outside: a generated tone is placed in a small memory arena, voices
 * are set up over it, whole frames of interleaved stereo are pumped, and the output is compared
 * with the source samples, with block levels or with the voice's state. The fixture gives each
 * test a new arena and newly started audio layers, and holds the audio lock from set-up to
 * tear-down, so voices are changed and frames pumped with the lock held. A frame is 96 samples at
 * 32 kHz, or 3 ms. Several tests leave out the first frame, because a voice's level rises over it.
 */
#include "platform/audio/Mixer.h"
#include "platform/audio/AudioArena.h"
#include "platform/audio/AudioLock.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AuxEffects.h"
#include "tests/support/WavAnalysis.h"
#include "tools/lib/sound/AdpcmEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace Qorv::Audio;

namespace {

// One arena byte holds two ADPCM nibbles, and two bytes hold one 16-bit sample, so valid voice
// addresses end below kArenaBytes * 2 for ADPCM and below kArenaBytes / 2 for PCM16. The
// out-of-arena test builds its limits from this.
constexpr uint32_t kArenaBytes = 1u << 20;
// Pan 0 to 127 spans a quarter circle, and 64 lies just past its middle: the gains are 0.7027 left
// and 0.7115 right. The two sides therefore need a constant each.
const double kCentre = std::cos(64.0 / 127.0 * M_PI / 2.0); // left gain at the centre
const double kCentreRight = std::sin(64.0 / 127.0 * M_PI / 2.0);

// The sine starts at phase 0 and peaks at amplitude x 32767, so the default 0.5 gives about 16384.
// A looped tone joins without a step only if it holds whole periods: 500 Hz at 32000 has 64
// samples in each.
std::vector<int16_t> Tone(double frequency, double rate, uint32_t samples, double amplitude = 0.5)
{
    std::vector<int16_t> pcm(samples);
    for (uint32_t i = 0; i < samples; ++i)
        pcm[i] = int16_t(std::lrint(amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * i / rate)));
    return pcm;
}

// The mixer over a small arena of its own, started anew for each test.
class Mixer : public testing::Test
{
protected:
    void SetUp() override
    {
        // The arena must be filled and handed over before the audio layers start, and the lock is
        // taken last, once they are running. AXQuit comes first so that AXInit starts from a
        // stopped state whatever ran before.
        mArena.assign(kArenaBytes, 0);
        SetAudioArena(mArena.data(), kArenaBytes);
        AXQuit();
        AIInit(nullptr);
        AXInit();
        MIXInit();
        Qorv::Platform::AudioLock::Lock();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse. The arena pointer is cleared here because mArena is freed with
        // the fixture right after, and the audio layer must not keep an address into it.
        Qorv::Platform::AudioLock::Unlock();
        AXQuit();
        SetAudioArena(nullptr, 0);
    }

    // Copies bytes into the arena at a 32-byte aligned offset and returns it.
    uint32_t Place(const std::vector<uint8_t>& bytes)
    {
        const uint32_t at = muNext;
        std::memcpy(mArena.data() + at, bytes.data(), bytes.size());
        // Leaves a gap of at least 32 bytes and lands on a multiple of 32: 100 bytes at 64 end at
        // 164, and (64 + 100 + 63) & ~31 gives 224. Nothing checks the arena's end, so a test's
        // data must fit in it.
        muNext = (at + uint32_t(bytes.size()) + 63) & ~31u;
        return at;
    }

    // An ADPCM voice over an encoding placed in the arena, centred at full level.
    AXVPB* AdpcmVoice(const Qorv::Tools::SAdpcmEncoding& encoding, uint32_t samples, bool looping,
                      uint32_t loopSample = 0, uint32_t type = kVoiceTypeNormal, uint32_t placedAt = kNoPhysicalAddress)
    {
        // ADPCM addresses count nibbles, so the byte offset is doubled: offset 64 becomes 128. If
        // placedAt is given, the bytes already lie there and are not copied again, which lets the
        // stream test play a ring it filled itself.
        const uint32_t base = (placedAt != kNoPhysicalAddress ? placedAt : Place(encoding.data)) * 2;
        AXVPB* voice = AXAcquireVoice(15, nullptr, 0);
        AXSetVoiceType(voice, type);
        VoiceAddr addr;
        addr.mbLooping = looping;
        addr.meFormat = kFormatAdpcm;
        addr.muCurrentAddress = base + AdpcmNibbleOfSample(0);
        addr.muLoopAddress = base + AdpcmNibbleOfSample(loopSample);
        // The end address names the last sample played, not the one after it.
        addr.muEndAddress = base + AdpcmNibbleOfSample(samples - 1);
        AXSetVoiceAddr(voice, addr);
        VoiceAdpcm adpcm;
        std::memcpy(adpcm.maCoefficients, Qorv::Tools::AdpcmCoefficients(), sizeof(adpcm.maCoefficients));
        adpcm.muPredScale = encoding.muPredScale;
        AXSetVoiceAdpcm(voice, adpcm);
        VoiceAdpcmLoop loop;
        // The loop context holds the decoder state at the loop sample. It fits only if loopSample
        // equals the loop start the encoding was made with, as with 1024 in the SFX loop test.
        loop.muPredScale = encoding.muLoopPredScale;
        loop.miHistory1 = encoding.miLoopHistory1;
        loop.miHistory2 = encoding.miLoopHistory2;
        AXSetVoiceAdpcmLoop(voice, loop);
        MIXInitChannel(voice, 0, 0, kMixSilent, kMixSilent, kMixSilent, kMixPanCentre, 127, 0);
        // Kept in the voice's own address unit, nibbles here and 16-bit samples for PCM16, so that
        // a test can compare it with muCurrentAddress.
        mBase = base;
        return voice;
    }

    // Looping repeats the whole buffer, as the loop address is its first sample. The buffer must
    // not be empty, or the end address would lie before the start.
    AXVPB* Pcm16Voice(const std::vector<int16_t>& pcm, bool looping)
    {
        std::vector<uint8_t> bytes;
        for (int16_t s : pcm)
        {
            // Samples lie in the arena high byte first: -2 is 0xFFFE and is stored as FF, FE.
            bytes.push_back(uint8_t(uint16_t(s) >> 8));
            bytes.push_back(uint8_t(s));
        }
        // PCM16 addresses count samples, so a byte offset of 64 becomes 32.
        const uint32_t base = Place(bytes) / 2;
        AXVPB* voice = AXAcquireVoice(15, nullptr, 0);
        VoiceAddr addr;
        addr.mbLooping = looping;
        addr.meFormat = kFormatPcm16;
        addr.muCurrentAddress = addr.muLoopAddress = base;
        addr.muEndAddress = base + uint32_t(pcm.size()) - 1;
        AXSetVoiceAddr(voice, addr);
        MIXInitChannel(voice, 0, 0, kMixSilent, kMixSilent, kMixSilent, kMixPanCentre, 127, 0);
        mBase = base;
        return voice;
    }

    // Returns 192 values per frame, left at even indices and right at odd ones. Successive calls
    // carry on where the last one ended.
    std::vector<int16_t> Pump(uint32_t frames)
    {
        std::vector<int16_t> out(size_t(frames) * kFrameSamples * 2);
        PumpAudioFrames(frames, out.data());
        return out;
    }

    std::vector<uint8_t> mArena;
    // Starts above 0, so no voice data lies at the arena's first address.
    uint32_t muNext = 64;
    uint32_t mBase = 0;
};

TEST_F(Mixer, PlaysA22kHzAdpcmToneResampledByItsRateRatio)
{
    // The ratio is 16.16 fixed point: 22050 / 32000 x 65536 = 45158.4, held as 45158, which is
    // 0xB066.
    EXPECT_EQ(0xB066u, AXRateRatio(22050));
    EXPECT_EQ(0x10000u, AXRateRatio(32000));

    const uint32_t samples = 22050; // 1 s
    const auto encoding = Qorv::Tools::EncodeAdpcm(Tone(1000.0, 22050.0, samples));
    AXVPB* voice = AdpcmVoice(encoding, samples, false);
    AXSetVoiceSrcType(voice, kSrcLinear);
    AXSetVoiceSrcRatio(voice, float(AXRateRatio(22050)) / 65536.0f);
    AXSetVoiceState(voice, kVoiceRun);
    const uint32_t frames = 100;
    const auto out = Pump(frames);

    // Each output sample interpolates linearly between the decoded source samples around i x ratio.
    const uint32_t ratio = AXRateRatio(22050);
    double worst = 0.0;
    // Starts at the second frame, as the level still rises during the first.
    for (uint32_t i = kFrameSamples; i < frames * kFrameSamples; ++i)
    {
        const uint64_t position = uint64_t(i) * ratio;
        const uint32_t k = uint32_t(position >> 16);
        const double fraction = double(position & 0xFFFF) / 65536.0;
        // The converter works between the sample last taken in and the one before it, so output
        // lags by one source sample. For i = 96 the position is 96 x 45158 = 4335168, which gives
        // k = 66 and fraction 0.149, a point between samples 65 and 66.
        const double previous = k > 0 ? encoding.decoded[k - 1] : 0.0;
        const double expected = previous + (encoding.decoded[k] - previous) * fraction;
        worst = std::max(worst, std::fabs(out[i * 2] - expected * kCentre));
        worst = std::max(worst, std::fabs(out[i * 2 + 1] - expected * kCentreRight));
    }
    EXPECT_LT(worst, 2.0);
    // The address has moved past exactly the samples the converter took in.
    const uint32_t taken = uint32_t((uint64_t(frames) * kFrameSamples * ratio) >> 16) + 1;
    // 9600 outputs x 45158 >> 16 is 6614, plus the sample already taken for output 0 makes 6615.
    // That is far below 22050, so the voice has not reached its end.
    EXPECT_EQ(mBase + AdpcmNibbleOfSample(taken), voice->mAddr.muCurrentAddress);
    const auto left = WavChannel(out, 2, 0, kFrameSamples);
    // Played without conversion, the tone would come out at 1000 x 32000 / 22050 = 1451 Hz and
    // this energy would not lie at 1000 Hz.
    EXPECT_GT(GoertzelEnergy(left, 1000.0, 32000.0), 100.0 * GoertzelEnergy(left, 1378.0, 32000.0));
}

TEST_F(Mixer, AOneShotStopsAfterItsEndAndFallsSilent)
{
    for (bool adpcm : {true, false})
    {
        SCOPED_TRACE(adpcm ? "adpcm" : "pcm16");
        const uint32_t samples = 1000;
        const auto pcm = Tone(500.0, 32000.0, samples);
        AXVPB* voice = adpcm ? AdpcmVoice(Qorv::Tools::EncodeAdpcm(pcm), samples, false) : Pcm16Voice(pcm, false);
        AXSetVoiceState(voice, kVoiceRun);
        const auto out = Pump(12); // 1152 samples
        EXPECT_EQ(kVoiceStop, voice->muState);
        const auto left = WavChannel(out, 2, 0);
        // Block 5 covers samples 480 to 575, well inside the tone, which proves that the voice
        // sounded before the silence is checked.
        EXPECT_GT(BlockRms(left, 96)[5], 0.1);
        for (size_t i = samples + 1; i < left.size(); ++i)
            ASSERT_EQ(0.0f, left[i]) << i;
        if (!adpcm)
        {
            // Only PCM16 is compared with its source sample, since ADPCM is lossy.
            EXPECT_NEAR(pcm[300] * kCentre, out[300 * 2], 1.0);
        }
        AXFreeVoice(voice);
    }
}

// A hand-over inside a frame: the first voice plays that many more samples
// and stops, the second takes over on the next sample at its full level.
TEST_F(Mixer, AHandOverJoinsTwoVoicesSampleForSample)
{
    const auto first = Tone(500.0, 32000.0, 1000);
    const auto second = Tone(700.0, 32000.0, 1000, 0.3);
    // Covers both ends of a frame and a point inside it: at 0 the second voice starts at once, at
    // 96 the first still fills a whole frame.
    for (uint32_t samples : {0u, 37u, kFrameSamples})
    {
        SCOPED_TRACE(samples);
        AXVPB* from = Pcm16Voice(first, false);
        AXVPB* to = Pcm16Voice(second, false);
        AXSetVoiceState(from, kVoiceRun);
        Pump(1); // its level rises over this frame
        AXHandOverVoice(from, to, samples);
        EXPECT_EQ(kVoiceRun, to->muState);
        const auto out = Pump(3);
        EXPECT_EQ(kVoiceStop, from->muState);
        for (uint32_t i = 0; i < 3 * kFrameSamples; ++i)
        {
            // The first voice has already played one frame, so it goes on from first[96]. With 37
            // samples, output 36 is first[132] and output 37 is second[0], with no rise in level.
            const int16_t expected = i < samples ? first[kFrameSamples + i] : second[i - samples];
            ASSERT_NEAR(expected * kCentre, out[i * 2], 1.0) << i;
        }
        AXFreeVoice(from);
        AXFreeVoice(to);
    }
}

TEST_F(Mixer, SfxLoopsReloadTheirLoopContextAndContinueWithoutAClick)
{
    // 64 periods of 500 Hz in 4096 samples, looped from sample 1024: the loop is seamless in the source.
    const uint32_t samples = 4096;
    const auto pcm = Tone(500.0, 32000.0, samples);
    for (bool adpcm : {true, false})
    {
        SCOPED_TRACE(adpcm ? "adpcm" : "pcm16");
        AXVPB* voice =
            adpcm ? AdpcmVoice(Qorv::Tools::EncodeAdpcm(pcm, 1024), samples, true, 1024) : Pcm16Voice(pcm, true);
        AXSetVoiceState(voice, kVoiceRun);
        const auto left = WavChannel(Pump(200), 2, 0, kFrameSamples); // four laps and more
        EXPECT_EQ(kVoiceRun, voice->muState);
        // The steepest step of the clean sine at this gain is 0.098 x 0.5 x 0.7027 = 0.0345 of
        // full scale. A click at the loop point would exceed it by more than the 20 percent
        // allowed.
        const double cleanStep = 2.0 * M_PI * 500.0 / 32000.0 * 0.5 * kCentre;
        EXPECT_LT(MaxStep(left), cleanStep * 1.2);
        // 640 samples are ten whole periods, so each block has the same level wherever it starts,
        // and a gap or a wrong loop length would show.
        const auto rms = BlockRms(left, 640);
        for (size_t b = 0; b < rms.size(); ++b)
            EXPECT_NEAR(0.5 * kCentre / std::sqrt(2.0), rms[b], 0.01) << b;
        AXFreeVoice(voice);
    }
}

// A stream voice loops over a ring whose halves are refilled with the next
// data while the other half plays; across the wrap the decoder's history
// carries on, so the ring plays the encoded stream exactly.
TEST_F(Mixer, AStreamRingWrapsKeepingItsHistory)
{
    constexpr uint32_t kHalfFrames = 40;
    constexpr uint32_t kHalfBytes = kHalfFrames * kAdpcmFrameBytes;
    constexpr uint32_t kHalves = 12;
    // The frame callback captures nothing, so what it needs lives in statics. They are set anew
    // here on each run.
    static Qorv::Tools::SAdpcmEncoding sEncoding;
    sEncoding = Qorv::Tools::EncodeAdpcm(Tone(700.0, 32000.0, kHalves * kHalfFrames * kAdpcmFrameSamples));
    static uint8_t* spRing;
    static uint32_t suRingNibble, suNextHalf;
    static AXVPB* spVoice;
    const uint32_t ring = Place(std::vector<uint8_t>(sEncoding.data.begin(), sEncoding.data.begin() + 2 * kHalfBytes));
    spRing = mArena.data() + ring;
    suRingNibble = ring * 2;
    suNextHalf = 2;
    spVoice = AdpcmVoice(sEncoding, 2 * kHalfFrames * kAdpcmFrameSamples, true, 0, kVoiceTypeStream, ring);
    AXRegisterCallback([] {
        // Refill the half that is not playing with the next half of the stream.
        const uint32_t playing = (spVoice->mAddr.muCurrentAddress - suRingNibble) / (kHalfBytes * 2);
        // Half n of the stream goes to ring half n % 2, and may be written only while the other
        // half plays. Half 2 replaces half 0 once the address is in ring half 1, then half 3 waits
        // until play is back in ring half 0.
        if (suNextHalf < kHalves && playing == (suNextHalf + 1) % 2)
        {
            std::memcpy(spRing + (suNextHalf % 2) * kHalfBytes, sEncoding.data.data() + suNextHalf * kHalfBytes,
                        kHalfBytes);
            ++suNextHalf;
        }
    });
    AXSetVoiceState(spVoice, kVoiceRun);
    // Plays eleven of the twelve halves, rounded down to whole frames.
    const uint32_t frames = (kHalves - 1) * kHalfFrames * kAdpcmFrameSamples / kFrameSamples;
    const auto out = Pump(frames);
    for (uint32_t i = kFrameSamples; i < frames * kFrameSamples; ++i)
        ASSERT_NEAR(sEncoding.decoded[i] * kCentre, out[i * 2], 2.0) << i;
    // The callback uses this test's voice and ring, so it is taken off before they go.
    AXRegisterCallback(nullptr);
}

TEST_F(Mixer, LevelsAndPanFollowTheChannel)
{
    // Levels are tenths of a decibel: -59 is -5.9 dB, and 10^(-5.9 / 20) = 0.507. Very low levels
    // give exactly zero, not just a small gain.
    EXPECT_EQ(0.0f, MIXLevelToGain(kMixSilent));
    EXPECT_EQ(0.0f, MIXLevelToGain(-1199));
    EXPECT_FLOAT_EQ(1.0f, MIXLevelToGain(0));
    EXPECT_NEAR(0.507, MIXLevelToGain(-59), 0.001);

    const auto pcm = Tone(1000.0, 32000.0, 32000);
    struct Case
    {
        int32_t input, fader, pan;
        double left, right; // gains
    } cases[] = {
        {0, 0, 0, 1.0, 0.0},     {0, 0, 127, 0.0, 1.0},   {0, 0, 64, kCentre, kCentreRight}, {-59, 0, 0, 0.507, 0.0},
        {0, -60, 0, 0.501, 0.0}, {-904, 0, 64, 0.0, 0.0}, {0, kMixSilent, 64, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.input << " " << c.fader << " " << c.pan);
        AXVPB* voice = Pcm16Voice(pcm, true);
        MIXSetInput(voice, c.input);
        MIXSetFader(voice, c.fader);
        MIXSetPan(voice, c.pan);
        AXSetVoiceState(voice, kVoiceRun);
        const auto out = Pump(20);
        // Output and source are measured over the same 960 samples, the second block, so their
        // ratio is the gain alone, free of the first frame's rise.
        const double source = BlockRms(WavChannel(std::vector<int16_t>(pcm.begin(), pcm.begin() + 1920), 1, 0), 960)[1];
        EXPECT_NEAR(c.left, BlockRms(WavChannel(out, 2, 0), 960)[1] / source, 0.002);
        EXPECT_NEAR(c.right, BlockRms(WavChannel(out, 2, 1), 960)[1] / source, 0.002);
        AXFreeVoice(voice);
    }
}

TEST_F(Mixer, TheFrameCallbackRunsBeforeEachFrameIsMixed)
{
    static AXVPB* spVoice;
    static int siCalls;
    siCalls = 0;
    spVoice = Pcm16Voice(Tone(1000.0, 32000.0, 3200), true);
    AXRegisterCallback([] {
        // Starts the voice in the third frame: that frame already sounds.
        if (++siCalls == 3)
            AXSetVoiceState(spVoice, kVoiceRun);
    });
    const auto rms = BlockRms(WavChannel(Pump(4), 2, 0), 96);
    EXPECT_EQ(4, siCalls);
    // Two calls pass before the voice is started, so the second frame must be exactly silent.
    EXPECT_EQ(0.0, rms[1]);
    EXPECT_GT(rms[2], 0.05);
    EXPECT_EQ(4u, GetAudioFrameCount());
}

TEST_F(Mixer, VoicesOutsideTheArenaStopWithoutReading)
{
    struct Case
    {
        ESampleFormat format;
        // The first address is the arena's last nibble, so play starts inside and runs out at
        // once. The third is the first sample past the end, and the others lie near the 32-bit
        // limit, where adding to an address can wrap.
        uint32_t address;
    } cases[] = {{kFormatAdpcm, kArenaBytes * 2 - 1},
                 {kFormatAdpcm, 0xFFFFFFF0u},
                 {kFormatPcm16, kArenaBytes / 2},
                 {kFormatPcm16, 0xFFFFFFFFu}};
    for (const Case& c : cases)
    {
        AXVPB* voice = AXAcquireVoice(15, nullptr, 0);
        VoiceAddr addr;
        addr.meFormat = c.format;
        addr.mbLooping = true;
        addr.muCurrentAddress = addr.muLoopAddress = c.address;
        addr.muEndAddress = 0xFFFFFFFFu;
        AXSetVoiceAddr(voice, addr);
        AXSetVoiceSrcType(voice, kSrcLinear);
        // Three source samples are taken for each output sample, so the address moves on quickly,
        // and with the end at 0xFFFFFFFF only the arena's own limit can stop the voice early.
        AXSetVoiceSrcRatio(voice, 3.0f);
        AXSetVoiceState(voice, kVoiceRun);
        Pump(2);
        EXPECT_EQ(kVoiceStop, voice->muState) << c.address;
        AXFreeVoice(voice);
    }
}

TEST_F(Mixer, AcquisitionTakesFromLowerPriorityOnlyAndReportsTheDrop)
{
    static int siDropped;
    static AXVPB* spDropped;
    siDropped = 0;
    std::vector<AXVPB*> voices;
    for (uint32_t i = 0; i < kMaxVoices; ++i)
        voices.push_back(AXAcquireVoice(
            i == 10 ? 5 : 15,
            [](void* v) {
                ++siDropped;
                spDropped = static_cast<AXVPB*>(v);
            },
            i));
    // With the voices in use, only a strictly lower priority gives way: 5 does not displace the 5
    // at index 10, but 31 does. Afterwards 15 finds only equals or higher.
    EXPECT_EQ(nullptr, AXAcquireVoice(5, nullptr, 0));
    AXVPB* taken = AXAcquireVoice(31, nullptr, 99);
    ASSERT_EQ(voices[10], taken);
    EXPECT_EQ(1, siDropped);
    EXPECT_EQ(voices[10], spDropped);
    EXPECT_EQ(99u, taken->muUserContext);
    EXPECT_EQ(nullptr, AXAcquireVoice(15, nullptr, 0));
    // A free voice is handed out whatever the priority asked, here 1.
    AXFreeVoice(voices[3]);
    EXPECT_EQ(voices[3], AXAcquireVoice(1, nullptr, 0));
}

// A burst of tone, also sent to aux A, then a dry stop.
std::vector<float> AuxBurst(AXVPB* voice, uint32_t frames, uint32_t after)
{
    MIXSetAuxA(voice, 0);
    AXSetVoiceState(voice, kVoiceRun);
    std::vector<int16_t> out(size_t(frames + after) * kFrameSamples * 2);
    PumpAudioFrames(frames, out.data());
    AXSetVoiceState(voice, kVoiceStop);
    // Written right behind the first part, so block numbers count from the start of the burst.
    // With the voice stopped, only the aux effect can still sound.
    PumpAudioFrames(after, out.data() + size_t(frames) * kFrameSamples * 2);
    return WavChannel(out, 2, 0);
}

TEST_F(Mixer, AReverbTailRingsOnAfterADryStop)
{
    ReverbStd reverb;
    reverb.mfMix = 1.0f;
    reverb.mfTime = 2.0f;
    ASSERT_NE(0, AXFXReverbStdInit(&reverb));
    AXRegisterAuxACallback(AXFXReverbStdCallback, &reverb);
    AXVPB* voice = Pcm16Voice(Tone(440.0, 32000.0, 32000), true);
    const auto left = AuxBurst(voice, 60, 200);
    const auto rms = BlockRms(left, 960); // 30 ms blocks; the stop is at block 6
    EXPECT_GT(rms[4], 0.01);
    EXPECT_GT(rms[8], 0.2 * rms[5]); // still ringing 60 ms after the stop
    EXPECT_GT(rms[12], 0.0);
    EXPECT_LT(rms[25], rms[8]); // and dying away
    // No frame is pumped between this shutdown and the callback's removal, so the callback never
    // runs on an effect that has been shut down.
    EXPECT_NE(0, AXFXReverbStdShutdown(&reverb));

    // Without the effect the aux send is dropped: the stop is the end.
    AXRegisterAuxACallback(nullptr, nullptr);
    AXVPB* dry = Pcm16Voice(Tone(440.0, 32000.0, 32000), true);
    const auto dryRms = BlockRms(AuxBurst(dry, 60, 20), 960);
    EXPECT_GT(dryRms[4], 0.1);
    // The stop falls at the start of block 6; block 7 is the last one pumped and must be exact
    // silence.
    EXPECT_EQ(0.0, dryRms[7]);
}

TEST_F(Mixer, TheDelayRepeatsItsInputAndRefusesNoDelay)
{
    Delay refused;
    refused.muDelay[0] = refused.muDelay[1] = refused.muDelay[2] = 0;
    EXPECT_EQ(0, AXFXDelayInit(&refused));
    EXPECT_EQ(nullptr, refused.mpState);

    Delay delay;
    for (int c = 0; c < 3; ++c)
    {
        delay.muDelay[c] = 10; // 320 samples
        delay.muFeedback[c] = 50;
        delay.muOutput[c] = 100;
    }
    ASSERT_NE(0, AXFXDelayInit(&delay));
    AXRegisterAuxACallback(AXFXDelayCallback, &delay);
    // One frame of a loud tone, then silence: echoes at 320 and 640 samples, the second at half level.
    AXVPB* voice = Pcm16Voice(Tone(1000.0, 32000.0, 32000), true);
    const auto left = AuxBurst(voice, 1, 9);
    // At 32 samples a block the burst fills blocks 0 to 2 and its echoes blocks 10 to 12 and 20 to
    // 22. Block 5 lies in the gap, and 11 and 21 are the same part of the burst, so the rise in
    // level cancels out of their ratio.
    const auto rms = BlockRms(left, 32);
    EXPECT_EQ(0.0, rms[5]);
    EXPECT_GT(rms[11], 0.1);
    EXPECT_NEAR(0.5, rms[21] / rms[11], 0.05);
    EXPECT_NE(0, AXFXDelayShutdown(&delay));
}

} // namespace
