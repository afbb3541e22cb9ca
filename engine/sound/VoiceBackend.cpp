/*
 * Adapts the backend's index-based calls to the voice pool and starts the audio libraries under
 * it. A per-voice call looks its index up with Voice::GetVoice, which gives null for an index out
 * of range or before InitVoices. Callers may therefore pass kNoVoice: setters then do nothing, and
 * queries give the answer that fits having no voice.
 */
#include "engine/sound/VoiceBackend.h"

#include "engine/sound/BackendSeam.h"

#include "engine/core/memory/Memory.h"
#include "engine/sound/Device.h"
#include "engine/sound/HardwareEffect.h"
#include "engine/sound/HwVoices.h"
#include "engine/sound/SoundMgr.h"
#include "engine/sound/Voice.h"
#include "platform/audio/AuxEffects.h"
#include "platform/audio/Mixer.h"

namespace Qorv {
namespace Sound {

namespace {

void* AllocateEffectMemory(uint32_t bytes)
{
    // The block has to come back through FreeEffectMemory, its partner in the hooks, since both
    // use the engine's own heap.
    return Memory::Malloc(bytes, gpEventToken);
}

void FreeEffectMemory(void* memory)
{
    Memory::Free(memory);
}

// The voice pool, its hardware voices and the hardware effect.
class PoolBackend final : public VoiceBackend
{
public:
    void PlatformInit() override
    {
        Audio::AIInit(nullptr);
        Audio::AXInit();
        Audio::MIXInit();
        // The effect library allocates through these hooks, so they must be in place before the
        // first effect is created.
        Audio::AXFXSetHooks(AllocateEffectMemory, FreeEffectMemory);
    }
    void InitVoices() override { Voice::InitVoices(); }
    void ResetVoices() override { Voice::ResetVoices(); }
    void ShutdownVoices() override
    {
        // AXQuit comes last because the effect and the hardware voices both run on top of AX.
        HardwareEffect::DeleteCurrent();
        Voice::ShutdownVoices();
        Audio::AXQuit();
    }
    // The qualifier matters: a bare StopAllHwVoices() would find this method and call itself
    // without end.
    void StopAllHwVoices() override { Sound::StopAllHwVoices(); }
    void UpdateEffects(Device& device, float) override
    {
        HardwareEffect::UpdateEffects(device.mCurrentEffect, device.mRequestedEffect);
    }

    uint8_t AcquireVoice(EventID owner, uint32_t priority) override { return Voice::AcquireVoice(owner, priority); }
    void ReleaseVoice(uint8_t voice) override { Voice::ReleaseVoice(voice); }
    Voice* GetVoice(uint8_t voice) override { return Voice::GetVoice(voice); }
    EVoiceStatus GetStatus(uint8_t voice) override
    {
        const Voice* found = Voice::GetVoice(voice);
        // A missing voice reads as Free, the same as one that no event holds.
        return found ? found->GetStatus() : kVoiceFree;
    }
    void SetStatus(uint8_t voice, EVoiceStatus status) override
    {
        if (Voice* found = Voice::GetVoice(voice))
            found->SetStatus(status);
    }
    bool IsFreedByAX(uint8_t voice) override
    {
        const Voice* found = Voice::GetVoice(voice);
        // A missing voice counts as freed, so nobody waits on hardware for kNoVoice (255, past the
        // last index 20).
        return !found || found->IsFreedByAX();
    }

    void SetPan(uint8_t voice, float pan) override
    {
        if (Voice* found = Voice::GetVoice(voice))
            found->SetPan(pan);
    }
    void SetVolPitch(uint8_t voice, float volume, float effectSend, float pitch) override
    {
        if (Voice* found = Voice::GetVoice(voice))
            found->SetVolPitch(volume, effectSend, pitch);
    }
    void SetADSR(uint8_t voice, float attack, float decay, float sustainTime, float release,
                 float sustainLevel) override
    {
        if (Voice* found = Voice::GetVoice(voice))
            found->SetADSR(attack, decay, sustainTime, release, sustainLevel);
    }
    bool Enable(uint8_t voice) override
    {
        Voice* found = Voice::GetVoice(voice);
        // False covers both a missing voice and one that could not start; a caller that must tell
        // them apart has to ask GetVoice.
        return found && found->Enable();
    }
    void Disable(uint8_t voice) override
    {
        if (Voice* found = Voice::GetVoice(voice))
            found->Disable();
    }
    void Kill(uint8_t voice) override
    {
        if (Voice* found = Voice::GetVoice(voice))
            found->Kill();
    }
    void Pause(uint8_t voice) override
    {
        if (Voice* found = Voice::GetVoice(voice))
            found->Pause();
    }
    void Resume(uint8_t voice) override
    {
        if (Voice* found = Voice::GetVoice(voice))
            found->Resume();
    }
};

} // namespace

QORV_SOUND_BACKEND_SEAM(VoiceBackend, PoolBackend)

} // namespace Sound
} // namespace Qorv
