/*
 * Mixes up to kMaxVoices voices into stereo frames. RenderAudioFrame holds the audio lock while it
 * runs the frame callback and then MixFrame, which sends the running voices through MixVoice:
 * ReadVoice pulls input samples with Fetch, and the gains spread them over the main and aux
 * buffers. The per-voice AX and MIX setters just edit the parameter block and the VoiceState of
 * the same slot, so a change is heard once the next frame is rendered.
 */
#include "platform/audio/Mixer.h"

#include "platform/audio/AudioArena.h"
#include "platform/audio/AudioLock.h"
#include "platform/audio/AuxEffects.h"
#include "platform/audio/MixerFrame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace Qorv {
namespace Audio {

namespace {

constexpr int32_t kMixMax = 60; // +6 dB
// Highest resampling ratio, sixteen input samples per output sample; it bounds how often the
// converter calls Fetch for one output sample.
constexpr uint32_t kMaxRatio = 16u << 16;
constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kNoLimit = ~0u;

// While mbActive is false MixVoice ignores these levels and takes the voice's VoiceMix gains
// instead.
struct Channel
{
    bool mbActive = false;
    int32_t miInput = kMixSilent;
    int32_t miFader = 0;
    int32_t miPan = kMixPanCentre;
    int32_t miAuxA = kMixSilent;
};

// What the mixer keeps of a voice beside its parameter block.
struct VoiceState
{
    uint32_t muType = kVoiceTypeNormal;
    uint32_t muSrcType = kSrcNone;
    uint32_t muRatio = 0x10000;
    uint32_t muFraction = 0;
    AdpcmState mAdpcm;
    VoiceAdpcmLoop mLoop;
    VoiceMix mMix;
    VoiceVe mVe;
    Channel mChannel;
    AXVoiceCallback mpDropped = nullptr;
    bool mbPrimed = false; // the converter holds its first sample
    bool mbEnded = false;  // a one-shot played its end address
    // A stream has looped: the next Fetch must load predictor and scale from the header of the
    // frame it lands in.
    bool mbLoopHeader = false;
    // A hand-over in the next frame: output samples before the voice starts,
    // or after which it stops (kNoLimit: none); the level is not ramped up.
    uint32_t muStartAt = 0;
    uint32_t muStopAfter = kNoLimit;
    bool mbLevelAtOnce = false;
    int16_t miPrevious = 0;
    int16_t miCurrent = 0;
    // Gains of the last frame; each frame ramps from them to its own.
    float mfLeft = 0.0f;
    float mfRight = 0.0f;
    float mfAuxLeft = 0.0f;
    float mfAuxRight = 0.0f;
};

struct Mixer
{
    bool mbInitialized = false;
    AXVPB maVoices[kMaxVoices];
    VoiceState maStates[kMaxVoices];
    AXFrameCallback mpFrameCallback = nullptr;
    AXExceedCallback mpExceedCallback = nullptr;
    uint64_t muFrames = 0;
    float maMain[kFrameSamples * 2];
    float maAuxLeft[kFrameSamples];
    float maAuxRight[kFrameSamples];
    float maVoice[kFrameSamples];
};

Mixer& GetMixer()
{
    static Mixer sMixer;
    return sMixer;
}

// Without a callback MixFrame leaves the aux sends out of the mix.
AXAuxCallback spAuxCallback = nullptr;
void* spAuxContext = nullptr;

// Finds the state by slot number, so muIndex must keep the value ResetVoice gave it.
VoiceState& StateOf(const AXVPB* voice)
{
    return GetMixer().maStates[voice->muIndex];
}

// Puts a slot back to its defaults, which frees it (priority 0). The slot number is written again
// because a fresh AXVPB holds 0.
void ResetVoice(uint32_t index)
{
    Mixer& mixer = GetMixer();
    mixer.maVoices[index] = AXVPB();
    mixer.maVoices[index].muIndex = index;
    mixer.maStates[index] = VoiceState();
}

uint16_t ReadBig16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

void Stop(AXVPB& voice, VoiceState& state)
{
    voice.muState = kVoiceStop;
    state.mbEnded = false;
}

// The voice reached its end address: loop or end.
uint32_t AfterEnd(AXVPB& voice, VoiceState& state, uint32_t next)
{
    if (!voice.mAddr.mbLooping)
    {
        // The sample at the end address still has to be heard, so the voice is just marked here
        // and the following Fetch stops it.
        state.mbEnded = true;
        return next;
    }
    const uint32_t loop = voice.mAddr.muLoopAddress;
    if (voice.mAddr.meFormat == kFormatAdpcm)
    {
        if (state.muType == kVoiceTypeStream)
        {
            // The stream's history runs on across the ring; the loop frame's header is read below.
            state.mbLoopHeader = true;
        }
        else
        {
            // A normal voice takes up the saved loop context, since the loop point may lie inside
            // a frame, where DecodeAdpcmAt does not read the header.
            state.mAdpcm.muPredScale = state.mLoop.muPredScale;
            state.mAdpcm.miHistory1 = state.mLoop.miHistory1;
            state.mAdpcm.miHistory2 = state.mLoop.miHistory2;
        }
    }
    return loop;
}

// The next input sample of a voice, advancing its address as the DSP does;
// false when the voice has stopped.
bool Fetch(AXVPB& voice, VoiceState& state, int16_t& out)
{
    if (state.mbEnded)
    {
        Stop(voice, state);
        return false;
    }
    uint32_t address = voice.mAddr.muCurrentAddress;
    const uint32_t end = voice.mAddr.muEndAddress;
    uint32_t next;
    if (voice.mAddr.meFormat == kFormatAdpcm)
    {
        // An address on a header nibble moves to the frame's first sample: 17 becomes 18.
        if (address % kAdpcmFrameNibbles < 2)
            address = address - address % kAdpcmFrameNibbles + 2;
        // The address is now at least 2, so address / 2 - 1 cannot wrap. The two bytes asked for
        // are the sample's own and the one before it, which at a frame's first sample is the
        // header.
        if (!GetArenaPointer(address / 2 - 1, 2))
        {
            Stop(voice, state);
            return false;
        }
        if (state.mbLoopHeader)
        {
            // Byte offset of the frame's header: nibble 37 lies in frame 2, whose header is byte
            // 16. This covers a loop address inside a frame, where DecodeAdpcmAt would keep the
            // old header.
            state.mAdpcm.muPredScale = *GetArenaPointer(address / kAdpcmFrameNibbles * kAdpcmFrameBytes);
            state.mbLoopHeader = false;
        }
        out = DecodeAdpcmAt(GetAudioArenaBase(), address, state.mAdpcm);
        next = NextAdpcmNibble(address);
    }
    else
    {
        // Sample addresses are doubled to byte offsets, so those from 0x80000000 up would overflow
        // 32 bits; they stop the voice.
        const uint8_t* bytes = address < 0x80000000u ? GetArenaPointer(address * 2, 2) : nullptr;
        if (!bytes)
        {
            Stop(voice, state);
            return false;
        }
        out = int16_t(ReadBig16(bytes));
        next = address + 1;
    }
    // The second test catches an end address on a header nibble, which playback steps over: with
    // end 32, address 31 is followed by 34, and the end counts as reached.
    if (address == end || (address < end && next > end))
        next = AfterEnd(voice, state, next);
    voice.mAddr.muCurrentAddress = next;
    return true;
}

// The voice's input samples of one frame, resampled, into out; silence
// before a handed-over voice starts and after the voice stops on the way.
void ReadVoice(AXVPB& voice, VoiceState& state, float* out)
{
    uint32_t i = 0;
    for (; i < state.muStartAt; ++i) // at most a frame
        out[i] = 0.0f;
    state.muStartAt = 0;
    // Both hand-over counts run from the start of the frame, so the old voice ends and the new one
    // begins at the same output sample.
    const uint32_t end = state.muStopAfter < kFrameSamples ? state.muStopAfter : kFrameSamples;
    if (state.muSrcType == kSrcNone)
    {
        for (; i < end; ++i)
        {
            int16_t sample;
            if (!Fetch(voice, state, sample))
                break;
            out[i] = sample;
        }
    }
    else
    {
        // The first sample is fetched before any output. Until the fraction first wraps, the
        // output runs from miPrevious, which AXSetVoiceSrc fills, towards it.
        if (!state.mbPrimed)
        {
            state.mbPrimed = true;
            if (!Fetch(voice, state, state.miCurrent))
                state.miCurrent = 0;
        }
        for (; i < end && voice.muState == kVoiceRun; ++i)
        {
            const float fraction = float(state.muFraction) * (1.0f / 65536.0f);
            out[i] = float(state.miPrevious) + float(state.miCurrent - state.miPrevious) * fraction;
            // At ratio 0x18000 and fraction 0 the first output sample costs one fetch and leaves
            // 0x8000; the second reaches 0x20000 and costs two.
            state.muFraction += state.muRatio;
            while (state.muFraction >= 0x10000)
            {
                state.muFraction -= 0x10000;
                state.miPrevious = state.miCurrent;
                // A stop here leaves just the inner loop; the outer one then ends because the
                // voice no longer runs.
                if (!Fetch(voice, state, state.miCurrent))
                {
                    state.miCurrent = 0;
                    break;
                }
            }
        }
    }
    for (; i < kFrameSamples; ++i)
        out[i] = 0.0f;
    // The limit holds for one frame. A limit of 96 plays the whole frame and still stops the voice
    // here.
    if (state.muStopAfter != kNoLimit)
    {
        state.muStopAfter = kNoLimit;
        Stop(voice, state);
    }
}

void MixVoice(AXVPB& voice, VoiceState& state, Mixer& mixer)
{
    float* samples = mixer.maVoice;
    ReadVoice(voice, state, samples);

    const float volume = float(state.mVe.muVolume) * (1.0f / 32768.0f);
    float left, right, auxLeft, auxRight;
    if (state.mChannel.mbActive)
    {
        const Channel& channel = state.mChannel;
        const float gain = volume * MIXLevelToGain(channel.miInput) * MIXLevelToGain(channel.miFader);
        // Pan 0 to 127 maps to 0 to 90 degrees, so the squares of the two gains add up to 1. The
        // centre, 64, is about 45.4 degrees: gains of about 0.70 left and 0.71 right.
        const float angle = float(std::clamp(channel.miPan, 0, 127)) / 127.0f * (kPi / 2.0f);
        left = gain * std::cos(angle);
        right = gain * std::sin(angle);
        const float aux = gain * MIXLevelToGain(channel.miAuxA);
        auxLeft = aux * std::cos(angle);
        auxRight = aux * std::sin(angle);
    }
    else
    {
        const float scale = volume * (1.0f / 32768.0f);
        left = scale * state.mMix.muLeft;
        right = scale * state.mMix.muRight;
        auxLeft = scale * state.mMix.muAuxALeft;
        auxRight = scale * state.mMix.muAuxARight;
    }

    if (state.mbLevelAtOnce)
    {
        // It carries on another voice's sound: no rise from silence.
        state.mbLevelAtOnce = false;
        state.mfLeft = left;
        state.mfRight = right;
        state.mfAuxLeft = auxLeft;
        state.mfAuxRight = auxRight;
    }
    // Ramp from the last frame's gains across this one, so level changes do not click.
    const float step = 1.0f / float(kFrameSamples);
    const float dLeft = (left - state.mfLeft) * step, dRight = (right - state.mfRight) * step;
    const float dAuxLeft = (auxLeft - state.mfAuxLeft) * step, dAuxRight = (auxRight - state.mfAuxRight) * step;
    float gl = state.mfLeft, gr = state.mfRight, al = state.mfAuxLeft, ar = state.mfAuxRight;
    for (uint32_t i = 0; i < kFrameSamples; ++i)
    {
        gl += dLeft;
        gr += dRight;
        al += dAuxLeft;
        ar += dAuxRight;
        const float s = samples[i];
        mixer.maMain[i * 2] += s * gl;
        mixer.maMain[i * 2 + 1] += s * gr;
        mixer.maAuxLeft[i] += s * al;
        mixer.maAuxRight[i] += s * ar;
    }
    // Keeps the targets rather than the summed gains, so rounding errors do not build up from
    // frame to frame.
    state.mfLeft = left;
    state.mfRight = right;
    state.mfAuxLeft = auxLeft;
    state.mfAuxRight = auxRight;
}

// With a null out the voices still advance and the aux callback still runs; just the conversion to
// 16 bits is left out.
void MixFrame(int16_t* out)
{
    Mixer& mixer = GetMixer();
    std::memset(mixer.maMain, 0, sizeof(mixer.maMain));
    std::memset(mixer.maAuxLeft, 0, sizeof(mixer.maAuxLeft));
    std::memset(mixer.maAuxRight, 0, sizeof(mixer.maAuxRight));
    for (uint32_t v = 0; v < kMaxVoices; ++v)
    {
        AXVPB& voice = mixer.maVoices[v];
        if (voice.muPriority != 0 && voice.muState == kVoiceRun)
            MixVoice(voice, mixer.maStates[v], mixer);
    }
    if (spAuxCallback)
    {
        AuxBus bus{mixer.maAuxLeft, mixer.maAuxRight, kFrameSamples};
        spAuxCallback(bus, spAuxContext);
        for (uint32_t i = 0; i < kFrameSamples; ++i)
        {
            mixer.maMain[i * 2] += mixer.maAuxLeft[i];
            mixer.maMain[i * 2 + 1] += mixer.maAuxRight[i];
        }
    }
    if (!out)
        return;
    for (uint32_t i = 0; i < kFrameSamples * 2; ++i)
    {
        const float s = mixer.maMain[i];
        // The limits are tested before the cast, because a float outside the range of int16_t must
        // not be converted.
        out[i] = s >= 32767.0f ? int16_t(32767) : s <= -32768.0f ? int16_t(-32768) : int16_t(std::lrint(s));
    }
}

} // namespace

void SetAuxACallback(AXAuxCallback callback, void* context)
{
    spAuxCallback = callback;
    spAuxContext = context;
}

void RenderAudioFrame(int16_t* out)
{
    Mixer& mixer = GetMixer();
    // The clock starts before the lock is taken, so waiting for it counts towards the 3000
    // microseconds, the length of a frame (96 / 32000 s).
    const auto start = std::chrono::steady_clock::now();
    Platform::AudioLock::Lock();
    if (mixer.mpFrameCallback)
        mixer.mpFrameCallback();
    MixFrame(out);
    ++mixer.muFrames;
    // Copied under the lock, so the test and the call below use one value even if the callback is
    // replaced in between.
    AXExceedCallback exceed = mixer.mpExceedCallback;
    Platform::AudioLock::Unlock();
    const auto micro =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    if (exceed && micro > 3000)
    {
        Platform::AudioLock::Lock();
        exceed(uint32_t(micro));
        Platform::AudioLock::Unlock();
    }
}

uint64_t GetRenderedFrames()
{
    return GetMixer().muFrames;
}

void AIInit(void*)
{}

void AXInit()
{
    Platform::AudioLock::Lock();
    Mixer& mixer = GetMixer();
    // A second call without AXQuit in between changes nothing, so playing voices and callbacks
    // survive it.
    if (!mixer.mbInitialized)
    {
        for (uint32_t i = 0; i < kMaxVoices; ++i)
            ResetVoice(i);
        mixer.muFrames = 0;
        mixer.mbInitialized = true;
    }
    Platform::AudioLock::Unlock();
}

void MIXInit()
{}

void AXQuit()
{
    Platform::AudioLock::Lock();
    Mixer& mixer = GetMixer();
    for (uint32_t i = 0; i < kMaxVoices; ++i)
        ResetVoice(i);
    mixer.mpFrameCallback = nullptr;
    mixer.mpExceedCallback = nullptr;
    SetAuxACallback(nullptr, nullptr);
    mixer.mbInitialized = false;
    Platform::AudioLock::Unlock();
}

bool AXIsInitialized()
{
    return GetMixer().mbInitialized;
}

AXFrameCallback AXRegisterCallback(AXFrameCallback callback)
{
    Platform::AudioLock::Lock();
    AXFrameCallback old = GetMixer().mpFrameCallback;
    GetMixer().mpFrameCallback = callback;
    Platform::AudioLock::Unlock();
    return old;
}

AXExceedCallback AXRegisterExceedCallback(AXExceedCallback callback)
{
    Platform::AudioLock::Lock();
    AXExceedCallback old = GetMixer().mpExceedCallback;
    GetMixer().mpExceedCallback = callback;
    Platform::AudioLock::Unlock();
    return old;
}

AXVPB* AXAcquireVoice(uint32_t priority, AXVoiceCallback dropped, uintptr_t userContext)
{
    Mixer& mixer = GetMixer();
    if (!mixer.mbInitialized || priority == 0)
        return nullptr;
    priority = std::min(priority, kVoicePriorityMax);
    int32_t chosen = -1;
    for (uint32_t i = 0; i < kMaxVoices && chosen < 0; ++i)
        if (mixer.maVoices[i].muPriority == 0)
            chosen = int32_t(i);
    if (chosen < 0)
    {
        // Starts from the caller's priority with a strict compare, so an equal voice is not taken:
        // asking at 5 with voices at 5, 3 and 3 takes the first of the 3s.
        uint32_t lowest = priority;
        for (uint32_t i = 0; i < kMaxVoices; ++i)
            if (mixer.maVoices[i].muPriority < lowest)
            {
                lowest = mixer.maVoices[i].muPriority;
                chosen = int32_t(i);
            }
        if (chosen < 0)
            return nullptr;
        // The drop callback runs before the reset, while the voice still holds its address and
        // user context. The new owner gets the same slot, so an old pointer to it now means the
        // new voice.
        AXVPB& victim = mixer.maVoices[chosen];
        if (AXVoiceCallback callback = mixer.maStates[chosen].mpDropped)
            callback(&victim);
    }
    ResetVoice(uint32_t(chosen));
    AXVPB& voice = mixer.maVoices[chosen];
    voice.muPriority = priority;
    voice.muUserContext = userContext;
    mixer.maStates[chosen].mpDropped = dropped;
    return &voice;
}

void AXFreeVoice(AXVPB* voice)
{
    if (voice)
        ResetVoice(voice->muIndex);
}

// Priority 0 is ignored, as it would mark the slot free without resetting its state; a free voice
// stays free.
void AXSetVoicePriority(AXVPB* voice, uint32_t priority)
{
    if (voice && voice->muPriority != 0 && priority != 0)
        voice->muPriority = std::min(priority, kVoicePriorityMax);
}

// Values other than kVoiceStop count as run. Running clears the end mark, which would otherwise
// stop the voice at its first Fetch.
void AXSetVoiceState(AXVPB* voice, uint32_t state)
{
    voice->muState = state == kVoiceStop ? kVoiceStop : kVoiceRun;
    if (voice->muState == kVoiceRun)
        StateOf(voice).mbEnded = false;
}

void AXHandOverVoice(AXVPB* from, AXVPB* to, uint32_t samples)
{
    samples = std::min(samples, kFrameSamples);
    if (from && from->muState == kVoiceRun)
        StateOf(from).muStopAfter = samples;
    if (to)
    {
        VoiceState& state = StateOf(to);
        state.muStartAt = samples;
        // Drops a stop still pending from an earlier hand-over.
        state.muStopAfter = kNoLimit;
        state.mbLevelAtOnce = true;
        AXSetVoiceState(to, kVoiceRun);
    }
}

void AXSetVoiceType(AXVPB* voice, uint32_t type)
{
    StateOf(voice).muType = type == kVoiceTypeStream ? kVoiceTypeStream : kVoiceTypeNormal;
}

// A new address discards the converter's current sample and a pending end or loop header, which
// belong to the old position. The ADPCM history stays until AXSetVoiceAdpcm sets it.
void AXSetVoiceAddr(AXVPB* voice, const VoiceAddr& addr)
{
    voice->mAddr = addr;
    VoiceState& state = StateOf(voice);
    state.mbPrimed = false;
    state.mbEnded = false;
    state.mbLoopHeader = false;
}

void AXSetVoiceLoopAddr(AXVPB* voice, uint32_t address)
{
    voice->mAddr.muLoopAddress = address;
}

void AXSetVoiceEndAddr(AXVPB* voice, uint32_t address)
{
    voice->mAddr.muEndAddress = address;
}

void AXSetVoiceAdpcm(AXVPB* voice, const VoiceAdpcm& adpcm)
{
    AdpcmState& state = StateOf(voice).mAdpcm;
    std::memcpy(state.maCoefficients, adpcm.maCoefficients, sizeof(state.maCoefficients));
    state.muPredScale = adpcm.muPredScale;
    state.miHistory1 = adpcm.miHistory1;
    state.miHistory2 = adpcm.miHistory2;
}

void AXSetVoiceAdpcmLoop(AXVPB* voice, const VoiceAdpcmLoop& loop)
{
    StateOf(voice).mLoop = loop;
}

void AXSetVoiceSrcType(AXVPB* voice, uint32_t type)
{
    StateOf(voice).muSrcType = type == kSrcNone ? kSrcNone : kSrcLinear;
}

// Of the history only the first entry is used, as the sample before the first one fetched.
void AXSetVoiceSrc(AXVPB* voice, const VoiceSrc& src)
{
    VoiceState& state = StateOf(voice);
    state.muRatio = std::min(src.muRatio, kMaxRatio);
    state.muFraction = src.muCurrentFraction;
    state.miPrevious = src.maHistory[0];
    state.mbPrimed = false;
}

void AXSetVoiceSrcRatio(AXVPB* voice, float ratio)
{
    // A negative ratio or NaN fails the test and becomes 0, which holds the voice on its current
    // sample; 0.5 becomes 0x8000.
    const float fixed = ratio * 65536.0f;
    StateOf(voice).muRatio = fixed > 0.0f ? uint32_t(std::min(fixed, float(kMaxRatio))) : 0u;
}

void AXSetVoiceMix(AXVPB* voice, const VoiceMix& mix)
{
    StateOf(voice).mMix = mix;
}

void AXSetVoiceVe(AXVPB* voice, const VoiceVe& ve)
{
    StateOf(voice).mVe = ve;
}

// The product needs 64 bits from 65536 Hz up. A rate of 48000 gives 0x18000, one and a half input
// samples per output sample.
uint32_t AXRateRatio(uint32_t sampleRate)
{
    return uint32_t(uint64_t(sampleRate) * 65536 / kOutputRate);
}

// The unnamed parameters (mode, aux B, aux C and surround pan) have no effect.
void MIXInitChannel(AXVPB* voice, uint32_t, int32_t input, int32_t auxA, int32_t, int32_t, int32_t pan, int32_t,
                    int32_t fader)
{
    Channel& channel = StateOf(voice).mChannel;
    channel.mbActive = true;
    channel.miInput = input;
    channel.miAuxA = auxA;
    channel.miPan = pan;
    channel.miFader = fader;
}

// Clears mbActive too, so the voice falls back to its VoiceMix gains.
void MIXReleaseChannel(AXVPB* voice)
{
    StateOf(voice).mChannel = Channel();
}

void MIXSetInput(AXVPB* voice, int32_t level)
{
    StateOf(voice).mChannel.miInput = level;
}

void MIXSetFader(AXVPB* voice, int32_t level)
{
    StateOf(voice).mChannel.miFader = level;
}

void MIXSetPan(AXVPB* voice, int32_t pan)
{
    StateOf(voice).mChannel.miPan = pan;
}

void MIXSetAuxA(AXVPB* voice, int32_t level)
{
    StateOf(voice).mChannel.miAuxA = level;
}

void MIXUpdateSettings()
{}

// Levels above kMixMax count as 60, a gain of about 2; -60 gives about 0.5.
float MIXLevelToGain(int32_t level)
{
    if (level <= kMixSilent)
        return 0.0f;
    return std::pow(10.0f, float(std::min(level, kMixMax)) / 200.0f);
}

} // namespace Audio
} // namespace Qorv
