#pragma once
// The calls hardware voices and hardware effects make of the platform's mixer:
// mixer voices, their mixer channels and the auxiliary effects. By default
// they go straight to platform/audio; tests install a recorder to see exactly
// what a voice asked the mixer for, frame by frame.
//
// Every call is made holding the audio lock: inside the interrupt guard or
// from the audio-frame callback.
#include "platform/audio/AuxEffects.h"
#include "platform/audio/Mixer.h"

#include <cstdint>

namespace Qorv {
namespace Sound {

class MixerBackend
{
public:
    virtual ~MixerBackend() = default;

    // Not owned; null returns to the platform's mixer.
    static void Install(MixerBackend* backend);
    static MixerBackend& Get();

    // ---- mixer voices
    virtual Audio::AXVPB* AcquireVoice(uint32_t priority, Audio::AXVoiceCallback dropped, uintptr_t context);
    virtual void FreeVoice(Audio::AXVPB* voice);
    virtual void SetVoiceState(Audio::AXVPB* voice, uint32_t state);
    // from stops after samples output samples of the next frame and to starts there (either may be null).
    virtual void HandOverVoice(Audio::AXVPB* from, Audio::AXVPB* to, uint32_t samples);
    virtual void SetVoiceType(Audio::AXVPB* voice, uint32_t type);
    virtual void SetVoiceAddr(Audio::AXVPB* voice, const Audio::VoiceAddr& addr);
    virtual void SetVoiceLoopAddr(Audio::AXVPB* voice, uint32_t address);
    virtual void SetVoiceEndAddr(Audio::AXVPB* voice, uint32_t address);
    virtual void SetVoicePriority(Audio::AXVPB* voice, uint32_t priority);
    virtual void SetVoiceAdpcm(Audio::AXVPB* voice, const Audio::VoiceAdpcm& adpcm);
    virtual void SetVoiceAdpcmLoop(Audio::AXVPB* voice, const Audio::VoiceAdpcmLoop& loop);
    virtual void SetVoiceSrcType(Audio::AXVPB* voice, uint32_t type);
    virtual void SetVoiceSrc(Audio::AXVPB* voice, const Audio::VoiceSrc& src);
    virtual void SetVoiceSrcRatio(Audio::AXVPB* voice, float ratio);
    virtual void SetVoiceMix(Audio::AXVPB* voice, const Audio::VoiceMix& mix);
    virtual void SetVoiceVe(Audio::AXVPB* voice, const Audio::VoiceVe& ve);

    // ---- mixer channels, levels in tenths of a decibel
    virtual void InitChannel(Audio::AXVPB* voice, int32_t input, int32_t aux, int32_t pan, int32_t surroundPan,
                             int32_t fader);
    virtual void ReleaseChannel(Audio::AXVPB* voice);
    virtual void SetInput(Audio::AXVPB* voice, int32_t level);
    virtual void SetFader(Audio::AXVPB* voice, int32_t level);
    virtual void SetPan(Audio::AXVPB* voice, int32_t pan);
    virtual void SetAuxA(Audio::AXVPB* voice, int32_t level);
    virtual void UpdateSettings();

    // ---- auxiliary effects; the library's results (non-zero on success)
    virtual void RegisterAuxACallback(Audio::AXAuxCallback callback, void* context);
    virtual int ReverbInit(Audio::ReverbStd* reverb, bool surround);
    virtual int ReverbShutdown(Audio::ReverbStd* reverb, bool surround);
    virtual int ReverbSettings(Audio::ReverbStd* reverb, bool surround);
    virtual int DelayInit(Audio::Delay* delay);
    virtual int DelayShutdown(Audio::Delay* delay);
    virtual int DelaySettings(Audio::Delay* delay);
};

} // namespace Sound
} // namespace Qorv
