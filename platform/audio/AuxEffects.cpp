/*
 * Runs a comb-and-allpass reverb and a two-channel delay in place on the aux bus. Each parameter
 * block owns one EffectState through mpState: Init creates it, the callback advances it sample by
 * sample, and Shutdown frees it. A callback that finds mpState null leaves the bus as it was.
 * Changing settings keeps the sound in the lines, except that a delay of a new length gets a fresh
 * state. The Dpl2 functions run the same reverb code.
 */
#include "platform/audio/AuxEffects.h"

#include "platform/audio/AudioLock.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/MixerFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Qorv {
namespace Audio {

namespace {

AXFXAllocFunc spAlloc = nullptr;
AXFXFreeFunc spFree = nullptr;

void* Allocate(uint32_t bytes)
{
    return spAlloc ? spAlloc(bytes) : std::malloc(bytes);
}

void Release(void* memory)
{
    // Uses the hooks set at this moment, so they must not change while a state from other hooks is
    // still allocated.
    if (spFree)
        spFree(memory);
    else
        std::free(memory);
}

// Comb and allpass lengths in samples at 32 kHz, mutually prime; the right
// channel's are longer by a few samples for width.
constexpr uint32_t kCombs = 4;
constexpr uint32_t kAllpasses = 2;
constexpr uint32_t kCombLengths[kCombs] = {811, 863, 929, 983};
constexpr uint32_t kAllpassLengths[kAllpasses] = {401, 317};
constexpr uint32_t kStereoSpread = 23;
// The longest line, that of the right channel: 983 + 23 = 1006 samples. A longer entry in
// kCombLengths needs this raised too.
constexpr uint32_t kMaxComb = 983 + kStereoSpread;
constexpr uint32_t kMaxAllpass = 401 + kStereoSpread;
constexpr uint32_t kMaxPreDelay = kOutputRate / 10; // 0.1 s
constexpr float kCombInput = 0.25f;                 // the four combs sum to about unity

} // namespace

// The library's state of one effect.
struct EffectState
{
    struct Comb
    {
        float maLine[kMaxComb];
        uint32_t muLength;
        uint32_t muPos;
        float mfFeedback;
        float mfFiltered;
    };

    struct Allpass
    {
        float maLine[kMaxAllpass];
        uint32_t muLength;
        uint32_t muPos;
    };

    struct ReverbChannel
    {
        Comb maCombs[kCombs];
        Allpass maAllpasses[kAllpasses];
        // The extra slot lets the full delay of 3200 samples reach the oldest value instead of the
        // one just written.
        float maPreDelay[kMaxPreDelay + 1];
    };

    // Reverb
    ReverbChannel maChannels[2];
    uint32_t muPreDelay;
    uint32_t muPreDelayPos;
    float mfDamping;
    float mfAllpassGain;
    float mfMix;
    // Delay
    float* mpLines[2];
    uint32_t muDelayLength;
    uint32_t muDelayPos;
    float mfFeedback[2];
    float mfOutput[2];
};

namespace {

EffectState* NewState(uint32_t extraFloats)
{
    // The extra floats follow the struct in the same block, so one Release frees both.
    void* memory = Allocate(uint32_t(sizeof(EffectState) + extraFloats * sizeof(float)));
    if (!memory)
        return nullptr;
    std::memset(memory, 0, sizeof(EffectState) + extraFloats * sizeof(float));
    return new (memory) EffectState;
}

// Takes the pointer by reference and nulls it, so a second Shutdown does nothing and the callback
// sees that the state is gone.
void FreeState(EffectState*& state)
{
    if (state)
    {
        state->~EffectState();
        Release(state);
        state = nullptr;
    }
}

float Clamp(float value, float low, float high)
{
    return value > low ? (value < high ? value : high) : low; // NaN gives low
}

void ApplyReverbSettings(const ReverbStd& reverb, EffectState& state)
{
    // The lower bound also keeps the division below away from zero.
    const float time = Clamp(reverb.mfTime, 0.01f, 10.0f);
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < kCombs; ++i)
        {
            EffectState::Comb& comb = state.maChannels[c].maCombs[i];
            // The length sets the feedback: at 1 s the comb of 811 samples gets 10^(-3 x 811 /
            // 32000), about 0.84. Longer combs get less, so all die away at the same rate.
            comb.muLength = kCombLengths[i] + c * kStereoSpread;
            // Decays by 60 dB over the reverb time.
            comb.mfFeedback = std::pow(10.0f, -3.0f * float(comb.muLength) / (time * float(kOutputRate)));
            // The position is kept within the line rather than reset, so the tail carries on
            // through a change of settings.
            comb.muPos %= comb.muLength;
        }
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < kAllpasses; ++i)
        {
            EffectState::Allpass& allpass = state.maChannels[c].maAllpasses[i];
            allpass.muLength = kAllpassLengths[i] + c * kStereoSpread;
            allpass.muPos %= allpass.muLength;
        }
    // At a damping of 1 the low-pass would take in nothing new, so the cap stays below it.
    state.mfDamping = Clamp(reverb.mfDamping, 0.0f, 0.95f);
    state.mfAllpassGain = Clamp(reverb.mfColoration, 0.0f, 0.95f);
    state.mfMix = Clamp(reverb.mfMix, 0.0f, 1.0f);
    state.muPreDelay = uint32_t(Clamp(reverb.mfPreDelay, 0.0f, 0.1f) * float(kOutputRate));
    state.muPreDelayPos %= kMaxPreDelay + 1;
}

void RunReverb(EffectState& state, AuxBus& bus)
{
    float* io[2] = {bus.mpLeft, bus.mpRight};
    const uint32_t preDelaySize = kMaxPreDelay + 1;
    const float damping = state.mfDamping;
    const float allpassGain = state.mfAllpassGain;
    for (uint32_t n = 0; n < bus.muSamples; ++n)
    {
        const uint32_t write = state.muPreDelayPos;
        // The size is added before subtracting so that the unsigned value cannot wrap: write 10
        // with a delay of 640 reads slot 10 + 3201 - 640 = 2571.
        const uint32_t read = (write + preDelaySize - state.muPreDelay) % preDelaySize;
        for (uint32_t c = 0; c < 2; ++c)
        {
            EffectState::ReverbChannel& channel = state.maChannels[c];
            // Stored before the read below, so a pre-delay of 0 yields the current sample.
            channel.maPreDelay[write] = io[c][n];
            const float input = channel.maPreDelay[read] * kCombInput;
            float sum = 0.0f;
            for (EffectState::Comb& comb : channel.maCombs)
            {
                // The slot holds the value from muLength samples ago and must be read before it is
                // overwritten. The combs run in parallel on the same input, and the low-pass sits
                // only in the feedback path.
                const float out = comb.maLine[comb.muPos];
                comb.mfFiltered = out * (1.0f - damping) + comb.mfFiltered * damping;
                comb.maLine[comb.muPos] = input + comb.mfFiltered * comb.mfFeedback;
                if (++comb.muPos == comb.muLength)
                    comb.muPos = 0;
                sum += out;
            }
            for (EffectState::Allpass& allpass : channel.maAllpasses)
            {
                const float delayed = allpass.maLine[allpass.muPos];
                // The allpasses run in series: each takes sum as its input and leaves its output
                // there for the next. The line stores the input plus the gain times the output.
                const float out = delayed - allpassGain * sum;
                allpass.maLine[allpass.muPos] = sum + allpassGain * out;
                if (++allpass.muPos == allpass.muLength)
                    allpass.muPos = 0;
                sum = out;
            }
            io[c][n] = sum * state.mfMix;
        }
        // Both channels share this position, so it moves once per sample, after both are done.
        state.muPreDelayPos = (write + 1) % preDelaySize;
    }
}

int ReverbInit(ReverbStd* reverb)
{
    if (!reverb)
        return 0;
    // Calling Init again frees the old state and starts from silence. mpState must be null or a
    // live state on entry.
    FreeState(reverb->mpState);
    reverb->mpState = NewState(0);
    if (!reverb->mpState)
        return 0;
    ApplyReverbSettings(*reverb, *reverb->mpState);
    return 1;
}

int ReverbShutdown(ReverbStd* reverb)
{
    if (!reverb)
        return 0;
    FreeState(reverb->mpState);
    return 1;
}

int ReverbSettings(ReverbStd* reverb)
{
    if (!reverb || !reverb->mpState)
        return 0;
    ApplyReverbSettings(*reverb, *reverb->mpState);
    return 1;
}

void ReverbCallback(AuxBus& bus, void* context)
{
    ReverbStd* reverb = static_cast<ReverbStd*>(context);
    if (reverb && reverb->mpState)
        RunReverb(*reverb->mpState, bus);
}

constexpr uint32_t kMaxDelayMs = 5000;

} // namespace

void AXFXSetHooks(AXFXAllocFunc alloc, AXFXFreeFunc free)
{
    // The hooks are taken as a pair or not at all, so memory from one allocator is never handed to
    // the other's free.
    spAlloc = alloc && free ? alloc : nullptr;
    spFree = alloc && free ? free : nullptr;
}

void AXRegisterAuxACallback(AXAuxCallback callback, void* context)
{
    // The lock keeps a frame from running with the new callback and the old context.
    Platform::AudioLock::Lock();
    SetAuxACallback(callback, context);
    Platform::AudioLock::Unlock();
}

int AXFXReverbStdInit(ReverbStd* reverb)
{
    return ReverbInit(reverb);
}

int AXFXReverbStdShutdown(ReverbStd* reverb)
{
    return ReverbShutdown(reverb);
}

int AXFXReverbStdSettings(ReverbStd* reverb)
{
    return ReverbSettings(reverb);
}

void AXFXReverbStdCallback(AuxBus& bus, void* context)
{
    ReverbCallback(bus, context);
}

int AXFXReverbStdInitDpl2(ReverbStd* reverb)
{
    return ReverbInit(reverb);
}

int AXFXReverbStdShutdownDpl2(ReverbStd* reverb)
{
    return ReverbShutdown(reverb);
}

int AXFXReverbStdSettingsDpl2(ReverbStd* reverb)
{
    return ReverbSettings(reverb);
}

void AXFXReverbStdCallbackDpl2(AuxBus& bus, void* context)
{
    ReverbCallback(bus, context);
}

int AXFXDelayInit(Delay* delay)
{
    if (!delay)
        return 0;
    // With the state gone, AXFXDelaySettings has to allocate cleared lines; its result becomes
    // that of Init.
    FreeState(delay->mpState);
    return AXFXDelaySettings(delay);
}

int AXFXDelayShutdown(Delay* delay)
{
    if (!delay)
        return 0;
    FreeState(delay->mpState);
    return 1;
}

int AXFXDelaySettings(Delay* delay)
{
    if (!delay)
        return 0;
    // Both lines share one length: the longer of the two channels' times.
    const uint32_t ms = std::max(delay->muDelay[0], delay->muDelay[1]);
    // A refused setting returns before the state is touched, so a running delay goes on as before.
    if (delay->muDelay[0] == 0 || delay->muDelay[1] == 0 || ms > kMaxDelayMs)
        return 0;
    // 250 ms gives 8000 samples per line, and the 5000 ms limit gives 160000.
    const uint32_t length = ms * (kOutputRate / 1000);
    EffectState* state = delay->mpState;
    // With the length unchanged only the levels below change and the echoes carry on. If the new
    // allocation fails, mpState stays null.
    if (!state || state->muDelayLength != length)
    {
        FreeState(delay->mpState);
        state = delay->mpState = NewState(length * 2);
        if (!state)
            return 0;
        // The lines start right after the struct, the left one first and the right one length
        // floats later.
        float* lines = reinterpret_cast<float*>(state + 1);
        state->mpLines[0] = lines;
        state->mpLines[1] = lines + length;
        state->muDelayLength = length;
    }
    for (uint32_t c = 0; c < 2; ++c)
    {
        state->mfFeedback[c] = float(std::min(delay->muFeedback[c], 100u)) / 100.0f;
        state->mfOutput[c] = float(std::min(delay->muOutput[c], 100u)) / 100.0f;
    }
    return 1;
}

void AXFXDelayCallback(AuxBus& bus, void* context)
{
    Delay* delay = static_cast<Delay*>(context);
    if (!delay || !delay->mpState)
        return;
    EffectState& state = *delay->mpState;
    float* io[2] = {bus.mpLeft, bus.mpRight};
    for (uint32_t n = 0; n < bus.muSamples; ++n)
    {
        for (uint32_t c = 0; c < 2; ++c)
        {
            float& slot = state.mpLines[c][state.muDelayPos];
            const float out = slot;
            // The echo is fed back before the output level applies. An input of 1.0 with feedback
            // 50 and output 80 returns as 0.8, then 0.4.
            slot = io[c][n] + out * state.mfFeedback[c];
            io[c][n] = out * state.mfOutput[c];
        }
        if (++state.muDelayPos == state.muDelayLength)
            state.muDelayPos = 0;
    }
}

} // namespace Audio
} // namespace Qorv
