/*
 * Turns the difference between the current and the requested settings into work on one auxiliary
 * effect object. A new type replaces the object, while changed controls are written to its
 * parameter block and passed on through Settings. Init and Shutdown register and clear a callback
 * that points into that block, so the object must stay alive while initialised. spCurrentEffect
 * can be null although a type is set, after a mix of 0 or a failed allocation.
 */
#include "engine/sound/HardwareEffect.h"

#include "engine/core/memory/Memory.h"
#include "engine/sound/DisableInterrupt.h"
#include "engine/sound/MixerBackend.h"
#include "engine/sound/SoundMgr.h"

namespace Qorv {
namespace Sound {

HardwareEffect* HardwareEffect::spCurrentEffect = nullptr;

// Indexed by the type minus kEffectReverb1, so the rows must keep the order of the enum.
const CannedReverbEffect::Preset CannedReverbEffect::mCannedParameters[5] = {
    {0.6f, 1.0f, 0.4f, 0.02f}, {0.6f, 1.5f, 0.4f, 0.03f}, {0.6f, 2.0f, 0.4f, 0.02f},
    {0.6f, 2.0f, 0.4f, 0.02f}, {0.6f, 3.0f, 0.3f, 0.03f},
};

// Preset B's delay is a tenth of a second.
const CannedDelayEffect::Preset CannedDelayEffect::mCannedParameters[2] = {{80, 0.6f}, {100, 0.6f}};

namespace {

// Rounds to the nearest percent: 0.6 becomes 60.5 and then 60. The negated test also sends NaN to
// 0.
uint32_t ToPercent(float fraction)
{
    const float percent = fraction * 100.0f + 0.5f;
    if (!(percent > 0.0f))
        return 0;
    return percent < 100.0f ? uint32_t(percent) : 100;
}

// Cuts the fraction off instead of rounding; NaN gives the low bound.
uint32_t ClampTruncated(float value, uint32_t low, uint32_t high)
{
    if (!(value > float(low)))
        return low;
    return value < float(high) ? uint32_t(value) : high;
}

bool IsFreeDelay(Device::EffectType type)
{
    return type == Device::kEffectDelay || type == Device::kEffectDelayFree;
}

} // namespace

void* HardwareEffect::operator new(size_t size) noexcept
{
    // Because the operator is noexcept, a null result makes the new expression skip the
    // constructor and yield null, which _create tests for.
    return Memory::Malloc(size, gpEventToken, 16);
}

void HardwareEffect::operator delete(void* block)
{
    Memory::Free(block);
}

// ---- the device's effect

HardwareEffect* HardwareEffect::_create(const Device::EffectSettings& settings)
{
    const Device::EffectType type = settings.meType;
    HardwareEffect* effect = nullptr;
    if (type >= Device::kEffectReverb1 && type <= Device::kEffectReverb5)
    {
        CannedReverbEffect* reverb =
            Device::sSpeakerMode == 3 ? new CannedDpl2ReverbEffect(type) : new CannedReverbEffect(type);
        if (reverb)
            reverb->SetControls(type, settings.mfMix);
        effect = reverb;
    }
    else if (IsFreeDelay(type))
    {
        DelayEffect* delay = new DelayEffect(type);
        if (delay)
            delay->SetControls(settings.mfControl1, settings.mfControl2, settings.mfMix);
        effect = delay;
    }
    else if (type == Device::kEffectDelayA || type == Device::kEffectDelayB)
    {
        CannedDelayEffect* delay = new CannedDelayEffect(type);
        if (delay)
            delay->SetControls(type, settings.mfMix);
        effect = delay;
    }
    // The object is returned even when Init fails. mbInitialized then stays 0, so Settings does
    // nothing and the destructor skips Shutdown.
    if (effect)
        effect->Init();
    return effect;
}

void HardwareEffect::DeleteCurrent()
{
    // Deleting null is harmless in C++, which covers an effect already removed by a mix of 0.
    delete spCurrentEffect;
    spCurrentEffect = nullptr;
}

void HardwareEffect::UpdateEffects(const Device::EffectSettings& current, const Device::EffectSettings& requested)
{
    if (requested.meType != current.meType)
    {
        // The old effect goes first: both use bus A, and its Shutdown would otherwise clear the
        // callback the new one had just registered.
        if (current.meType != Device::kEffectNone)
            DeleteCurrent();
        if (requested.meType != Device::kEffectNone)
            spCurrentEffect = _create(requested);
        return;
    }
    const bool changed = requested.mfMix != current.mfMix || requested.mfControl1 != current.mfControl1 ||
                         requested.mfControl2 != current.mfControl2;
    if (requested.meType == Device::kEffectNone || !changed)
        return;
    if (requested.mfMix == 0.0f)
    {
        DeleteCurrent();
        return;
    }
    // A mix of 0 deleted the effect earlier: the same type with a mix again brings it back.
    if (!spCurrentEffect)
    {
        spCurrentEffect = _create(requested);
        return;
    }
    // The type is unchanged here, so it still tells the object's class. Presets are fixed by type,
    // which leaves the mix as their only control.
    if (IsFreeDelay(requested.meType))
        static_cast<DelayEffect*>(spCurrentEffect)
            ->SetControls(requested.mfControl1, requested.mfControl2, requested.mfMix);
    else
        spCurrentEffect->SetMix(requested.mfMix);
    spCurrentEffect->Settings();
}

// ---- reverbs

CannedReverbEffect::~CannedReverbEffect()
{
    // Runs while mBlock still exists, so the callback is not left pointing at a destroyed block.
    if (mbInitialized)
        Shutdown();
}

bool CannedReverbEffect::Init()
{
    DisableInterrupt guard;
    MixerBackend& mixer = MixerBackend::Get();
    if (!mixer.ReverbInit(&mBlock, mbSurround))
        return false;
    // Registered only after the library accepted the block. Init, callback and shutdown must agree
    // on mbSurround, which is fixed at construction.
    mixer.RegisterAuxACallback(mbSurround ? Audio::AXFXReverbStdCallbackDpl2 : Audio::AXFXReverbStdCallback, &mBlock);
    mbInitialized = 1;
    return true;
}

void CannedReverbEffect::Shutdown()
{
    DisableInterrupt guard;
    MixerBackend& mixer = MixerBackend::Get();
    // The callback is taken off the bus before the library shuts the block down, so no audio frame
    // can run on it afterwards.
    mixer.RegisterAuxACallback(nullptr, nullptr);
    mixer.ReverbShutdown(&mBlock, mbSurround);
    mbInitialized = 0;
}

void CannedReverbEffect::Settings()
{
    if (!mbInitialized)
        return;
    DisableInterrupt guard;
    MixerBackend::Get().ReverbSettings(&mBlock, mbSurround);
}

void CannedReverbEffect::SetControls(Device::EffectType type, float mix)
{
    mBlock.mfMix = mix;
    // The index is not checked, so the type must be one of the five reverbs.
    const Preset& preset = mCannedParameters[type - Device::kEffectReverb1];
    mBlock.mfColoration = preset.mfColoration;
    mBlock.mfTime = preset.mfTime;
    mBlock.mfDamping = preset.mfDamping;
    mBlock.mfPreDelay = preset.mfPreDelay;
}

// ---- delays

DelayEffectBase::~DelayEffectBase()
{
    if (mbInitialized)
        Shutdown();
}

bool DelayEffectBase::Init()
{
    DisableInterrupt guard;
    MixerBackend& mixer = MixerBackend::Get();
    if (!mixer.DelayInit(&mBlock))
        return false;
    mixer.RegisterAuxACallback(Audio::AXFXDelayCallback, &mBlock);
    mbInitialized = 1;
    return true;
}

void DelayEffectBase::Shutdown()
{
    DisableInterrupt guard;
    MixerBackend& mixer = MixerBackend::Get();
    // Same order as for the reverb: off the bus first, then shut down.
    mixer.RegisterAuxACallback(nullptr, nullptr);
    mixer.DelayShutdown(&mBlock);
    mbInitialized = 0;
}

void DelayEffectBase::Settings()
{
    if (!mbInitialized)
        return;
    DisableInterrupt guard;
    MixerBackend::Get().DelaySettings(&mBlock);
}

void DelayEffectBase::SetMix(float mix)
{
    const uint32_t output = ToPercent(mix);
    for (uint32_t& value : mBlock.muOutput)
        value = output;
}

// Gives all three channels the same values. Only the block changes; Init or Settings must follow
// for the library to take them.
void DelayEffectBase::_set(uint32_t delayMs, uint32_t feedbackPercent, float mix)
{
    for (int i = 0; i < 3; ++i)
    {
        mBlock.muDelay[i] = delayMs;
        mBlock.muFeedback[i] = feedbackPercent;
    }
    SetMix(mix);
}

void CannedDelayEffect::SetControls(Device::EffectType type, float mix)
{
    const Preset& preset = mCannedParameters[type == Device::kEffectDelayA ? 0 : 1];
    // Preset B yields 100 ms, 60 percent feedback.
    _set(preset.muDelay, ToPercent(preset.mfFeedback), mix);
}

void DelayEffect::SetControls(float delay, float feedback, float mix)
{
    // The factors sit just above 1000 and 100 so that truncation still reaches the top: a delay of
    // 1 gives 1001, clamped to 1000, 0.5 gives 500.5 and so 500, and 0 is raised to 10. A feedback
    // of 0.5 gives 50.5 and so 50.
    _set(ClampTruncated(1001.0f * delay, 10, 1000), ClampTruncated(101.0f * feedback, 0, 100), mix);
}

} // namespace Sound
} // namespace Qorv
