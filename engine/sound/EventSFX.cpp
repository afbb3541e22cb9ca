/*
 * Plays one bank sample on one mixer voice. Start marks the category playing and the emitter
 * active, then takes a voice or falls back to Muted. PlayEvent hands the voice its outputs and
 * envelope and enables it, while MuteEvent silences it and gives it back. Both rest on the voice
 * index: while it is kNoVoice no call that takes the index may reach the voice backend.
 */
#include "engine/sound/EventSFX.h"

#include "engine/sound/BankBackend.h"
#include "engine/sound/Category.h"
#include "engine/sound/Emitter.h"
#include "engine/sound/VoiceBackend.h"

namespace Qorv {
namespace Sound {

void EventSFX::Start()
{
    if (meStatus == kEventPlaying || meStatus == kEventPaused || IsPausePending())
        return;
    if (!BankBackend::Get().IsLoaded(muBank))
    {
        SetStatus(kEventWaitingForBank);
        return;
    }
    if (Category* category = Category::GetCategory(muCategory))
        category->SetStatus(kCategoryPlaying);
    if (Emitter* emitter = Emitter::GetEmitter(muEmitter))
    {
        emitter->SetStatus(kEmitterActive);
        // Refreshes the emitter with no time passing, so that the audibility tested next is
        // current before a voice is spent on it.
        emitter->Update(0.0f);
        if (emitter->IsAudible() && muVoice == kNoVoice)
            AcquireResources();
        else
            MuteEvent();
    }
    else if (muVoice == kNoVoice)
    {
        AcquireResources();
    }
    // Without a voice the event is wanted but silent: Muted, so that the
    // per-frame update retries it (a Created event is never updated).
    if (muVoice == kNoVoice && meStatus == kEventCreated)
        MuteEvent();
    Update(0.0f);
}

// While a voice is held this only asks for the kill, and Finished follows when ReleaseResources
// gives the voice back. A Muted event has nothing to wait for and finishes here.
void EventSFX::Stop()
{
    if (meStatus == kEventFree || meStatus == kEventCreated || meStatus == kEventFinished)
        return;
    if (muVoice != kNoVoice)
        VoiceBackend::Get().Kill(muVoice);
    if (meStatus == kEventMuted)
        SetStatus(kEventFinished);
}

void EventSFX::KillNow()
{
    if (meStatus == kEventFree || meStatus == kEventCreated || meStatus == kEventFinished)
        return;
    if (muVoice != kNoVoice)
        ReleaseResources();
    if (meStatus == kEventMuted)
        SetStatus(kEventFinished);
}

void EventSFX::Pause()
{
    if (meStatus == kEventPlaying)
    {
        if (muVoice != kNoVoice)
            VoiceBackend::Get().Pause(muVoice);
        SetStatus(kEventPaused);
    }
    else if (meStatus != kEventPaused)
    {
        // Not playing yet, so the wish is only noted. Start returns early while the bit is set,
        // and Resume clears it without calling Start itself.
        _setStateBit(kStatePausePending, true);
    }
}

void EventSFX::Resume()
{
    if (meStatus == kEventPaused)
    {
        if (muVoice != kNoVoice)
            VoiceBackend::Get().Resume(muVoice);
        SetStatus(kEventPlaying);
    }
    else
    {
        _setStateBit(kStatePausePending, false);
    }
}

void EventSFX::Reset()
{
    Event::Reset();
    muBank = kNoBank;
    muVoice = kNoVoice;
    muSample = 0;
    mfAttack = 0.1f;
    mfDecay = 0.1f;
    mfSustainTime = -1.0f;
    mfRelease = 0.1f;
    mfSustainLevel = 1.0f;
}

void EventSFX::Create(uint8_t category, bool ownEmitter)
{
    // Drops the index without releasing anything, so a voice still held must be given back before
    // this call.
    muVoice = kNoVoice;
    Event::Create(category, ownEmitter);
}

void EventSFX::AcquireResources()
{
    const uint8_t voice = VoiceBackend::Get().AcquireVoice(mID, muPriority);
    // The status stays as it was on failure; callers test muVoice to learn the result.
    if (voice == kNoVoice)
        return;
    muVoice = voice;
    SetStatus(kEventReady);
}

void EventSFX::ReleaseResources()
{
    if (muVoice == kNoVoice)
        return;
    VoiceBackend& voices = VoiceBackend::Get();
    // Read before the release, because the index is gone by the time the value is tested below.
    const EVoiceStatus voiceStatus = voices.GetStatus(muVoice);
    voices.ReleaseVoice(muVoice);
    muVoice = kNoVoice;
    // Muted survives the release, so the event still counts as wanted and can be tried again; from
    // other states the release ends it.
    if (meStatus != kEventMuted)
        SetStatus(kEventFinished);
    if (voiceStatus == kVoiceDone)
        _refreshOwnersActiveStatus();
    _setStateBit(kStateAudible, false);
}

void EventSFX::PlayEvent()
{
    VoiceBackend& voices = VoiceBackend::Get();
    if (muVoice == kNoVoice && BankBackend::Get().IsLoaded(muBank))
        AcquireResources();
    if (muVoice == kNoVoice)
    {
        MuteEvent();
        return;
    }
    const EVoiceStatus voiceStatus = voices.GetStatus(muVoice);
    // A voice already under way is not enabled a second time.
    if (voiceStatus == kVoiceStarting || voiceStatus == kVoicePlaying)
        return;
    // Pan, volume, pitch and envelope go in before Enable, so the voice starts with this event's
    // values.
    voices.SetPan(muVoice, mfPan);
    voices.SetVolPitch(muVoice, mfOutputVolume, mfOutputEffectVolume, mfOutputPitch);
    voices.SetADSR(muVoice, mfAttack, mfDecay, mfSustainTime, mfRelease, mfSustainLevel);
    if (voices.Enable(muVoice))
        SetStatus(kEventPlaying);
    else
        MuteEvent();
}

void EventSFX::MuteEvent()
{
    if (muVoice == kNoVoice)
    {
        SetStatus(kEventMuted);
        return;
    }
    VoiceBackend& voices = VoiceBackend::Get();
    const EVoiceStatus voiceStatus = voices.GetStatus(muVoice);
    if (voiceStatus != kVoiceAcquired && voiceStatus != kVoiceStarting && voiceStatus != kVoicePlaying &&
        voiceStatus != kVoiceStopped)
        return;
    voices.Disable(muVoice);
    // Muted has to be set before the release, which would otherwise finish the event. A voice that
    // had already stopped skips this, so its event ends up Finished instead of waiting for a
    // retry.
    if (voiceStatus != kVoiceStopped)
        SetStatus(kEventMuted);
    ReleaseResources();
}

void EventSFX::SetSample(Bank* bank, int sample)
{
    muBank = bank ? BankBackend::Get().GetIndex(bank) : kNoBank;
    // Kept in 16 bits: 65535 fits, 65536 would wrap to 0.
    muSample = uint16_t(sample);
}

void EventSFX::SetADSR(float attack, float decay, float sustainTime, float release, float sustainLevel)
{
    mfAttack = attack;
    mfDecay = decay;
    mfSustainTime = sustainTime;
    mfRelease = release;
    mfSustainLevel = sustainLevel;
}

Voice* EventSFX::GetVoice() const
{
    return muVoice != kNoVoice ? VoiceBackend::Get().GetVoice(muVoice) : nullptr;
}

void EventSFX::_applyOutputs()
{
    if (muVoice == kNoVoice)
        return;
    VoiceBackend& voices = VoiceBackend::Get();
    voices.SetPan(muVoice, mfPan);
    voices.SetVolPitch(muVoice, mfOutputVolume, mfOutputEffectVolume, mfOutputPitch);
}

} // namespace Sound
} // namespace Qorv
