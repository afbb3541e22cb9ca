/*
 * Passes each request straight to the platform's mixer: AX functions for voices, MIX functions for
 * their channels and AXFX functions for effects. The methods are virtual, so a backend put in
 * place with Install can stand in for all of them, and HwVoices.cpp reaches them through Get. They
 * keep no state and check nothing, so a valid voice, the right order of calls and the audio lock
 * are the caller's business.
 */
#include "engine/sound/MixerBackend.h"

#include "engine/sound/BackendSeam.h"

namespace Qorv {
namespace Sound {

QORV_SOUND_BACKEND_SEAM(MixerBackend, MixerBackend)

Audio::AXVPB* MixerBackend::AcquireVoice(uint32_t priority, Audio::AXVoiceCallback dropped, uintptr_t context)
{
    // The dropped callback is how the owner learns that the mixer took the voice back;
    // HwVoices.cpp passes VoiceDroppedCallback with a context of 0.
    return Audio::AXAcquireVoice(priority, dropped, context);
}

void MixerBackend::FreeVoice(Audio::AXVPB* voice)
{
    // ReleaseHwVoice calls this only while the record still holds its voice, never after a drop.
    Audio::AXFreeVoice(voice);
}

void MixerBackend::SetVoiceState(Audio::AXVPB* voice, uint32_t state)
{
    Audio::AXSetVoiceState(voice, state);
}

void MixerBackend::HandOverVoice(Audio::AXVPB* from, Audio::AXVPB* to, uint32_t samples)
{
    Audio::AXHandOverVoice(from, to, samples);
}

void MixerBackend::SetVoiceType(Audio::AXVPB* voice, uint32_t type)
{
    Audio::AXSetVoiceType(voice, type);
}

void MixerBackend::SetVoiceAddr(Audio::AXVPB* voice, const Audio::VoiceAddr& addr)
{
    Audio::AXSetVoiceAddr(voice, addr);
}

void MixerBackend::SetVoiceLoopAddr(Audio::AXVPB* voice, uint32_t address)
{
    Audio::AXSetVoiceLoopAddr(voice, address);
}

void MixerBackend::SetVoiceEndAddr(Audio::AXVPB* voice, uint32_t address)
{
    Audio::AXSetVoiceEndAddr(voice, address);
}

void MixerBackend::SetVoicePriority(Audio::AXVPB* voice, uint32_t priority)
{
    Audio::AXSetVoicePriority(voice, priority);
}

void MixerBackend::SetVoiceAdpcm(Audio::AXVPB* voice, const Audio::VoiceAdpcm& adpcm)
{
    Audio::AXSetVoiceAdpcm(voice, adpcm);
}

void MixerBackend::SetVoiceAdpcmLoop(Audio::AXVPB* voice, const Audio::VoiceAdpcmLoop& loop)
{
    Audio::AXSetVoiceAdpcmLoop(voice, loop);
}

void MixerBackend::SetVoiceSrcType(Audio::AXVPB* voice, uint32_t type)
{
    Audio::AXSetVoiceSrcType(voice, type);
}

void MixerBackend::SetVoiceSrc(Audio::AXVPB* voice, const Audio::VoiceSrc& src)
{
    Audio::AXSetVoiceSrc(voice, src);
}

void MixerBackend::SetVoiceSrcRatio(Audio::AXVPB* voice, float ratio)
{
    // Takes the ratio as a float, whereas SetVoiceSrc carries it in muRatio with 65536 standing
    // for one.
    Audio::AXSetVoiceSrcRatio(voice, ratio);
}

void MixerBackend::SetVoiceMix(Audio::AXVPB* voice, const Audio::VoiceMix& mix)
{
    Audio::AXSetVoiceMix(voice, mix);
}

void MixerBackend::SetVoiceVe(Audio::AXVPB* voice, const Audio::VoiceVe& ve)
{
    Audio::AXSetVoiceVe(voice, ve);
}

void MixerBackend::InitChannel(Audio::AXVPB* voice, int32_t input, int32_t aux, int32_t pan, int32_t surroundPan,
                               int32_t fader)
{
    // The single aux level is used for all three aux sends.
    Audio::MIXInitChannel(voice, 0, input, aux, aux, aux, pan, surroundPan, fader);
}

void MixerBackend::ReleaseChannel(Audio::AXVPB* voice)
{
    Audio::MIXReleaseChannel(voice);
}

void MixerBackend::SetInput(Audio::AXVPB* voice, int32_t level)
{
    Audio::MIXSetInput(voice, level);
}

void MixerBackend::SetFader(Audio::AXVPB* voice, int32_t level)
{
    // ServeSFXVoice calls this in each frame of an active envelope, ahead of that frame's
    // UpdateSettings.
    Audio::MIXSetFader(voice, level);
}

void MixerBackend::SetPan(Audio::AXVPB* voice, int32_t pan)
{
    Audio::MIXSetPan(voice, pan);
}

void MixerBackend::SetAuxA(Audio::AXVPB* voice, int32_t level)
{
    Audio::MIXSetAuxA(voice, level);
}

void MixerBackend::UpdateSettings()
{
    // Works on all channels at once, so one call per audio frame is enough.
    Audio::MIXUpdateSettings();
}

void MixerBackend::RegisterAuxACallback(Audio::AXAuxCallback callback, void* context)
{
    Audio::AXRegisterAuxACallback(callback, context);
}

int MixerBackend::ReverbInit(Audio::ReverbStd* reverb, bool surround)
{
    // The surround flag picks between two sets of library functions, so a reverb must get the same
    // value here as in ReverbSettings and ReverbShutdown.
    return surround ? Audio::AXFXReverbStdInitDpl2(reverb) : Audio::AXFXReverbStdInit(reverb);
}

int MixerBackend::ReverbShutdown(Audio::ReverbStd* reverb, bool surround)
{
    return surround ? Audio::AXFXReverbStdShutdownDpl2(reverb) : Audio::AXFXReverbStdShutdown(reverb);
}

int MixerBackend::ReverbSettings(Audio::ReverbStd* reverb, bool surround)
{
    return surround ? Audio::AXFXReverbStdSettingsDpl2(reverb) : Audio::AXFXReverbStdSettings(reverb);
}

int MixerBackend::DelayInit(Audio::Delay* delay)
{
    // Unlike the reverb, the delay has one set of functions and takes no surround flag.
    return Audio::AXFXDelayInit(delay);
}

int MixerBackend::DelayShutdown(Audio::Delay* delay)
{
    return Audio::AXFXDelayShutdown(delay);
}

int MixerBackend::DelaySettings(Audio::Delay* delay)
{
    return Audio::AXFXDelaySettings(delay);
}

} // namespace Sound
} // namespace Qorv
