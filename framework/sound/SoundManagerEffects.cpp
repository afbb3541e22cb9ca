// SoundManager: the DSP effect stack.
#include "engine/sound/Device.h"
#include "framework/sound/CDSPEffectParams.h"
#include "framework/sound/SoundManager.h"

namespace {

// Keeps one effect in force and up to two displaced ones, and records what the sound device was
// last told. Switching on pushes the tuple in force and makes the new one current; switching off
// pops the last one pushed or, with an empty stack, clears everything. The functions share
// sCurrent, saStack and suStackDepth, and sDevice is updated even while no device exists. The
// device is told only when the setting changes, so a second owner of the same setting restarts no
// fade.
struct SDSPEffectTuple
{
    const CDSPEffectParams* mpParams = nullptr;
    void* mpOwner = nullptr;

    bool operator==(const SDSPEffectTuple& o) const { return mpParams == o.mpParams && mpOwner == o.mpOwner; }
};

constexpr unsigned int kStackSize = 2;

SDSPEffectTuple sCurrent;
SDSPEffectTuple saStack[kStackSize];
unsigned int suStackDepth = 0;
SoundManager::SDeviceEffect sDevice;

// With both slots taken the tuple is dropped: after A, B, C and D are switched on in turn, the
// stack holds A and B, and C is lost.
void pushCurrent()
{
    if (suStackDepth < kStackSize)
        saStack[suStackDepth++] = sCurrent;
}

// The device takes the setting (fading in), or switches off with the fade-out of
// the setting in force, which then leaves with the whole stack.
void applyToDevice(const CDSPEffectParams& effect)
{
    const SDSPEffectSettings& params = effect.mSettings;
    sDevice.mfMix = params.mfWet;
    sDevice.muType = params.muType;
    sDevice.mfControl1 = params.mfDelay;
    sDevice.mfControl2 = params.mfFeedback;
    sDevice.mfFadeTime = params.mfFadeIn;
    ++sDevice.muChanges;
    if (Qorv::Sound::Device* device = Qorv::Sound::DeviceMgr::mpDevice)
        device->SetEffects(params.mfWet, static_cast<Qorv::Sound::Device::EffectType>(params.muType), params.mfDelay,
                           params.mfFeedback, params.mfFadeIn);
}

void switchOffDevice()
{
    sDevice.mfMix = 0.0f;
    sDevice.muType = 0;
    sDevice.mfControl1 = 0.0f;
    sDevice.mfControl2 = 0.0f;
    // The fade comes from the setting in force, so it is read before sCurrent is reset below;
    // callers check that there is one.
    sDevice.mfFadeTime = sCurrent.mpParams->mSettings.mfFadeOut;
    ++sDevice.muChanges;
    if (Qorv::Sound::Device* device = Qorv::Sound::DeviceMgr::mpDevice)
        device->SetEffects(0.0f, Qorv::Sound::Device::kEffectNone, 0.0f, 0.0f, sDevice.mfFadeTime);
    suStackDepth = 0;
    sCurrent = SDSPEffectTuple{};
}

// Takes out the oldest match only and closes the gap, so the rest keep their order of return.
void removeFromStack(const SDSPEffectTuple& tuple)
{
    for (unsigned int i = 0; i < suStackDepth; ++i)
    {
        if (!(saStack[i] == tuple))
            continue;
        for (unsigned int j = i + 1; j < suStackDepth; ++j)
            saStack[j - 1] = saStack[j];
        --suStackDepth;
        return;
    }
}

} // namespace

void SoundManager::TurnOnDSPEffect(const CDSPEffectParams* params, void* owner)
{
    if (sbIsQuiet || !sbInitialized || !params)
        return;
    if (sCurrent.mpParams)
        pushCurrent();
    // sCurrent still holds the displaced tuple here, so this compares the old setting with the new
    // one.
    if (params != sCurrent.mpParams)
        applyToDevice(*params);
    sCurrent = SDSPEffectTuple{params, owner};
}

void SoundManager::TurnOffDSPEffect(const CDSPEffectParams* params, void* owner)
{
    if (sbIsQuiet)
        return;
    const SDSPEffectTuple tuple{params, owner};
    if (params && !(tuple == sCurrent))
    {
        removeFromStack(tuple);
        return;
    }
    if (!sCurrent.mpParams)
        return;
    // A null setting skips the stack and goes on to the full switch-off.
    if (params && suStackDepth > 0)
    {
        const SDSPEffectTuple popped = saStack[--suStackDepth];
        if (popped.mpParams != sCurrent.mpParams)
            applyToDevice(*popped.mpParams);
        sCurrent = popped;
        return;
    }
    switchOffDevice();
}

void SoundManager::ForgetDSPEffect(const CDSPEffectParams* params)
{
    if (!params)
        return;
    unsigned int kept = 0;
    for (unsigned int i = 0; i < suStackDepth; ++i)
    {
        if (saStack[i].mpParams != params)
            saStack[kept++] = saStack[i];
    }
    // The stack is purged even when another setting is in force, so no later pop can return to the
    // forgotten one.
    suStackDepth = kept;
    if (sCurrent.mpParams == params)
        switchOffDevice();
}

const CDSPEffectParams* SoundManager::GetDSPEffectInForce()
{
    return sCurrent.mpParams;
}

unsigned int SoundManager::GetDSPEffectStackDepth()
{
    return suStackDepth;
}

const SoundManager::SDeviceEffect& SoundManager::GetDeviceEffect()
{
    return sDevice;
}
