/*
 * Keeps a fixed pool of voices for sound effects and drives the mixer voice behind each one.
 * AcquireVoice hands out an index, the setters store levels and envelope times, and Enable then
 * looks up the owner's sample, takes a hardware record and sends it everything stored so far. From
 * then on setters go straight to the mixer while the record is live. Kill cuts the tie between
 * voice and record, so a sound can fade out on its record while the voice is already free for
 * another event. The pool, its free list and the records are changed under DisableInterrupt,
 * because the audio frame works on the same records.
 */
#include "engine/sound/Voice.h"

#include "engine/core/memory/Memory.h"
#include "engine/sound/BankBackend.h"
#include "engine/sound/DisableInterrupt.h"
#include "engine/sound/EventSFX.h"
#include "engine/sound/HwVoices.h"
#include "engine/sound/MixerBackend.h"
#include "engine/sound/SoundMgr.h"
#include "platform/Log.h"
#include "platform/audio/Mixer.h"

#include <cmath>
#include <new>

namespace Qorv {
namespace Sound {

Voice* Voice::saVoices = nullptr;
uint32_t Voice::suNumVoices = 0;
uint32_t Voice::suNumFreeVoices = 0;
// Head of a list threaded through muNextFree by index; suNumFreeVoices has to match its length.
uint8_t Voice::sFirstFreeVoice = Voice::kEndOfList;
bool Voice::sbInitialized = false;

namespace {

constexpr const char* kChannel = "Sound";
constexpr float kAudioFramesPerSecond = 333.3333f;
// A smaller change is not stored either, so slow drift adds up against the last value sent until
// it reaches this size.
constexpr float kChangeThreshold = 0.001f;
constexpr float kMaxSampleRate = 65536.0f * 32000.0f; // keeps the 16.16 ratio within 32 bits

// An owner that no longer resolves counts as priority 0, which makes its voice among the first to
// be taken over.
uint32_t PriorityOf(EventID owner)
{
    const Event* event = Event::GetEvent(owner);
    return event ? event->muPriority : 0;
}

} // namespace

// The result is in tenths of a decibel: 1.0 gives 0, and 0.5 gives -59.7, cut to -59. Zero,
// negative and NaN levels all take the floor of 0.000001, which gives -1199 and keeps log10
// defined.
int16_t LinearToDecibels(float level)
{
    const float decibels = 0.5f + 200.0f * std::log10(level > 0.000001f ? level : 0.000001f);
    if (!(decibels < 32767.0f))
        return 32767;
    return decibels > -32768.0f ? int16_t(decibels) : int16_t(-32768);
}

// Maps -1 to 0, the centre to 64, and +1 to 128, which is held at 127. The negated comparison also
// sends NaN to 0.
int32_t PanToMix(float pan)
{
    const float mix = 64.0f * (1.0f + pan);
    if (!(mix > 0.0f))
        return 0;
    return mix >= 127.0f ? 127 : int32_t(mix);
}

// Rounds to the nearest frame: 0.3 seconds is 100 frames. Negative times and NaN give 0.
uint32_t SecondsToAudioFrames(float seconds)
{
    const float frames = seconds * kAudioFramesPerSecond + 0.5f;
    if (!(frames > 0.0f))
        return 0;
    // 4294967040 is the largest float below 2^32; converting anything beyond the range of uint32_t
    // would be undefined, so long times saturate.
    return frames < 4294967040.0f ? uint32_t(frames) : 0xFFFFFFFFu;
}

// ---- the pool

void Voice::InitVoices()
{
    sbInitialized = true;
    if (!saVoices)
    {
        // The pool is allocated once and reused by later calls. If this fails, saVoices stays null
        // and AcquireVoice answers kNoVoice.
        void* block =
            Memory::Malloc(sizeof(Voice) * kNumSFXVoices, gpPersistentToken, Memory::ObjectAlignment<Voice>());
        if (!block)
            return;
        saVoices = new (block) Voice[kNumSFXVoices];
        suNumVoices = kNumSFXVoices;
    }
    ResetVoices();
    InitHwVoice();
}

void Voice::ShutdownVoices()
{
    // Records can still point at voices through mpOwner, so the hardware side goes down before the
    // pool's memory does.
    ShutdownHwVoice();
    Memory::Free(saVoices);
    saVoices = nullptr;
    suNumVoices = suNumFreeVoices = 0;
    sFirstFreeVoice = kEndOfList;
    sbInitialized = false;
}

void Voice::ResetVoices()
{
    DisableInterrupt guard;
    for (uint32_t i = 0; i < suNumVoices; ++i)
    {
        Voice& voice = saVoices[i];
        // Its record plays on until it is stopped, but no longer for this voice.
        if (voice.mpHwVoice)
            voice.mpHwVoice->mpOwner = nullptr;
        voice._reset();
        voice.muIndex = uint8_t(i);
        // Links the voices in index order; with three voices the list runs 0, 1, 2, end.
        voice.muNextFree = i + 1 < suNumVoices ? uint8_t(i + 1) : kEndOfList;
    }
    sFirstFreeVoice = suNumVoices ? 0 : kEndOfList;
    suNumFreeVoices = suNumVoices;
}

void Voice::_reset()
{
    mOwner = EVENT_ID_NONE;
    meStatus = kVoiceFree;
    mfPan = 0.0f;
    mfVolume = 0.0f;
    mfPitch = 1.0f;
    mfEffectSend = 0.0f;
    mfAttack = 0.0f;
    mfDecay = 0.0f;
    // Negative means no timed end. With the other defaults it gives a voice that plays at full
    // level without an envelope.
    mfSustainTime = -1.0f;
    mfRelease = 0.0f;
    mfSustainLevel = 1.0f;
    mpHwVoice = nullptr;
    mfRateRatio = 1.0f;
}

// Tries the free list, then a stopped voice, then the holder with the lowest priority. A holder is
// replaced only by a strictly higher priority: if all voices are held at 5, 3 and 3, a request at
// 3 gets nothing and one at 4 takes index 1.
uint8_t Voice::AcquireVoice(EventID owner, uint32_t priority)
{
    if (!saVoices)
        return kNoVoice;
    DisableInterrupt guard;
    uint32_t chosen = kEndOfList;
    if (sFirstFreeVoice != kEndOfList)
        chosen = sFirstFreeVoice;
    for (uint32_t i = 0; chosen == kEndOfList && i < suNumVoices; ++i)
        if (saVoices[i].meStatus == kVoiceStopped)
            chosen = i;
    if (chosen == kEndOfList)
    {
        uint32_t lowest = kNeverStolenPriority;
        for (uint32_t i = 0; i < suNumVoices; ++i)
        {
            const uint32_t held = PriorityOf(saVoices[i].mOwner);
            if (held < lowest)
            {
                lowest = held;
                chosen = i;
            }
        }
        if (chosen == kEndOfList || lowest >= priority)
            return kNoVoice;
    }

    Voice& voice = saVoices[chosen];
    if (voice.meStatus != kVoiceFree)
    {
        if (Event* robbed = Event::GetEvent(voice.mOwner))
            robbed->ReleaseResources();
        // An owner that no longer held this voice did not free it.
        if (voice.meStatus != kVoiceFree)
            voice.Free();
    }
    voice.meStatus = kVoiceAcquired;
    voice.mOwner = owner;
    // This removes the voice only if it is the head of the list. A free one was chosen as the
    // head, and Free pushes one that was taken over to the head.
    sFirstFreeVoice = voice.muNextFree;
    voice.muNextFree = kEndOfList;
    --suNumFreeVoices;
    return voice.muIndex;
}

void Voice::ReleaseVoice(unsigned short index)
{
    Voice* voice = GetVoice(uint8_t(index));
    if (index == kNoVoice || !voice)
        return;
    voice->Free();
    // Free leaves mOwner as it was, so the voice would otherwise still name its old event.
    voice->mOwner = EVENT_ID_NONE;
}

Voice* Voice::GetVoice(uint8_t index)
{
    return saVoices && index < suNumVoices ? &saVoices[index] : nullptr;
}

void Voice::Free()
{
    DisableInterrupt guard;
    // Freeing twice would link the voice to itself and count it twice.
    if (meStatus == kVoiceFree)
        return;
    Kill();
    meStatus = kVoiceFree;
    muNextFree = sFirstFreeVoice;
    sFirstFreeVoice = muIndex;
    ++suNumFreeVoices;
}

// ---- playing

bool Voice::Enable()
{
    // A refusal here changes nothing, while the failures further down leave the voice in
    // kVoiceDone.
    if (mpHwVoice || meStatus != kVoiceAcquired)
        return false;
    const Event* owner = Event::GetEvent(mOwner);
    // Only a non-stream owner may be cast to EventSFX. A null event falls through to a null data
    // pointer and the warning below.
    const EventSFX* event = owner && !mOwner.IsStream() ? static_cast<const EventSFX*>(owner) : nullptr;
    const Bank* bank = event ? BankBackend::Get().GetBank(event->GetBankID()) : nullptr;
    Bank::IndexTableEntry entry;
    SampleInfo info;
    ADPCMInfo adpcm;
    const uint8_t* data = nullptr;
    if (bank && bank->GetEntry(event->GetSampleIndex(), entry) && bank->GetSampleInfo(event->GetSampleIndex(), info) &&
        bank->GetADPCMInfo(event->GetSampleIndex(), adpcm))
        data = bank->GetSampleData(event->GetSampleIndex());
    // The data pointer is tested first because entry is known to be filled only when data was
    // found.
    if (!data || !(entry.mfSampleRate > 0.0f && entry.mfSampleRate < kMaxSampleRate))
    {
        Log::Warning(kChannel, "voice %u: sample %u of bank %u cannot be played", muIndex,
                     event ? event->GetSampleIndex() : 0u, event ? event->GetBankID() : 255u);
        meStatus = kVoiceDone;
        return false;
    }
    // A sample at half the output rate gets 0.5; a pitch of 2 then brings the mixer ratio to 1.
    mfRateRatio = entry.mfSampleRate / float(Audio::kOutputRate);
    if ((event->muFlags & Event::kFlagLoop) && !(entry.muFlags & kBankSampleFlagLoop))
    {
        // Loop the whole sample: back to its start, with the decoder as it was there.
        entry.muFlags |= kBankSampleFlagLoop;
        info.muLoopStart = info.muStart;
        info.muLoopEnd = info.muEnd;
        adpcm.muLoopPredScale = adpcm.muPredScale;
        adpcm.miLoopHistory1 = adpcm.miHistory1;
        adpcm.miLoopHistory2 = adpcm.miHistory2;
    }

    DisableInterrupt guard;
    mpHwVoice = AcquireSFXVoiceADPCM(this, entry, info, adpcm, data);
    if (!mpHwVoice)
    {
        meStatus = kVoiceDone;
        return false;
    }
    if (_isLive())
    {
        // Everything the event gave the voice before it had a hardware voice.
        MixerBackend& mixer = MixerBackend::Get();
        mixer.SetInput(mpHwVoice->mpVoice, LinearToDecibels(mfVolume));
        mixer.SetVoiceSrcRatio(mpHwVoice->mpVoice, mfPitch * mfRateRatio);
        mixer.SetPan(mpHwVoice->mpVoice, PanToMix(mfPan));
        mixer.SetAuxA(mpHwVoice->mpVoice, LinearToDecibels(mfEffectSend));
    }
    // Needs mpHwVoice to be set; before this point SetADSR has only stored its values.
    _setActiveADSR();
    meStatus = kVoiceStarting;
    return true;
}

// A record that is free or about to stop may still be linked here, and its mixer voice must then
// be left alone.
bool Voice::_isLive() const
{
    return mpHwVoice && mpHwVoice->mpVoice && mpHwVoice->meState != kHwVoiceFree &&
           mpHwVoice->meState != kHwVoiceStopRequested;
}

void Voice::Kill()
{
    DisableInterrupt guard;
    VoiceInfo* record = mpHwVoice;
    if (!record)
        return;
    const bool running = record->mpVoice && record->mpVoice->muState != Audio::kVoiceStop;
    // A voice that is not running has no sound to fade, so the release is skipped.
    if (record->meState == kHwVoicePaused || !running)
    {
        record->meState = kHwVoiceStopRequested;
    }
    else if (record->meState != kHwVoiceFree)
    {
        if (mfRelease > 0.0f)
        {
            // Moves the release to start almost at once. At frame 100 with the decay over at 40
            // and a release of 0.3 seconds, sustain ends at 101 and release at 201. If the decay
            // were due to end at 250, it is cut to 101, giving 102 and 202.
            const uint32_t now = record->muFrame;
            if (record->muDecayEnd > now)
                record->muDecayEnd = now + 1;
            record->muSustainEnd = (now > record->muDecayEnd ? now : record->muDecayEnd) + 1;
            record->muReleaseEnd = record->muSustainEnd + SecondsToAudioFrames(mfRelease);
            // Keeps the divisor below from being zero when the release rounds to no frames.
            if (record->muReleaseEnd == record->muSustainEnd)
                ++record->muReleaseEnd;
            record->mfReleaseStep = -mfSustainLevel / float(record->muReleaseEnd - record->muSustainEnd);
            // The envelope may have been switched off for a voice at full level, and the fade
            // needs it.
            record->muFlags |= VoiceInfo::kFlagEnvelopeActive;
        }
        else
        {
            record->meState = kHwVoiceStopRequested;
        }
    }
    VoiceStopped();
}

void Voice::Pause()
{
    DisableInterrupt guard;
    if ((meStatus != kVoiceStarting && meStatus != kVoicePlaying) || !mpHwVoice)
        return;
    // Only a running mixer voice can be held; otherwise the voice ends here instead of pausing.
    if (mpHwVoice->mpVoice && mpHwVoice->mpVoice->muState != Audio::kVoiceStop)
    {
        MixerBackend::Get().SetVoiceState(mpHwVoice->mpVoice, Audio::kVoiceStop);
        mpHwVoice->meState = kHwVoicePaused;
        meStatus = kVoicePaused;
        return;
    }
    mpHwVoice->meState = kHwVoiceStopRequested;
    VoiceStopped();
}

void Voice::Resume()
{
    DisableInterrupt guard;
    if (meStatus != kVoicePaused || !mpHwVoice)
        return;
    if (mpHwVoice->mpVoice)
    {
        MixerBackend::Get().SetVoiceState(mpHwVoice->mpVoice, Audio::kVoiceRun);
        mpHwVoice->meState = kHwVoiceRunning;
        meStatus = kVoicePlaying;
        return;
    }
    mpHwVoice->meState = kHwVoiceStopRequested;
    VoiceStopped();
}

// ---- levels

void Voice::SetPan(float pan)
{
    // Pan is kept in every state, so one set before Enable is sent by it. NaN fails the comparison
    // and is ignored.
    if (!(std::fabs(mfPan - pan) > kChangeThreshold))
        return;
    mfPan = pan;
    DisableInterrupt guard;
    if (_isLive())
        MixerBackend::Get().SetPan(mpHwVoice->mpVoice, PanToMix(pan));
}

void Voice::SetVolPitch(float volume, float effectSend, float pitch)
{
    // Before Enable the values are only kept, so that the voice starts with them.
    if (meStatus == kVoiceAcquired)
    {
        mfVolume = volume;
        mfEffectSend = effectSend;
        mfPitch = pitch;
        return;
    }
    // In other states, paused included, the values are dropped, not kept for later.
    if (meStatus != kVoiceStarting && meStatus != kVoicePlaying)
        return;
    DisableInterrupt guard;
    MixerBackend& mixer = MixerBackend::Get();
    const bool live = _isLive();
    if (std::fabs(mfPitch - pitch) >= kChangeThreshold)
    {
        mfPitch = pitch;
        if (live)
            mixer.SetVoiceSrcRatio(mpHwVoice->mpVoice, pitch * mfRateRatio);
    }
    if (std::fabs(mfVolume - volume) >= kChangeThreshold)
    {
        mfVolume = volume;
        if (live)
            mixer.SetInput(mpHwVoice->mpVoice, LinearToDecibels(volume));
    }
    if (std::fabs(mfEffectSend - effectSend) >= kChangeThreshold)
    {
        mfEffectSend = effectSend;
        if (live)
            mixer.SetAuxA(mpHwVoice->mpVoice, LinearToDecibels(effectSend));
    }
}

void Voice::SetADSR(float attack, float decay, float sustainTime, float release, float sustainLevel)
{
    mfAttack = attack;
    mfDecay = decay;
    mfSustainTime = sustainTime;
    mfRelease = release;
    mfSustainLevel = sustainLevel;
    // On a voice already sounding this restarts the envelope from silence, unless it needs no
    // envelope at all.
    if (meStatus == kVoiceStarting || meStatus == kVoicePlaying || meStatus == kVoicePaused)
    {
        DisableInterrupt guard;
        _setActiveADSR();
    }
}

// The envelope in audio frames, run by the audio-frame callback from here on.
void Voice::_setActiveADSR()
{
    VoiceInfo* record = mpHwVoice;
    if (!record || !record->mpVoice || record->meState == kHwVoiceFree)
        return;
    if (mfAttack <= 0.0f && mfSustainTime <= 0.0f && mfSustainLevel >= 1.0f)
    {
        // Full level, which a later release fades from.
        record->muFlags &= uint8_t(~VoiceInfo::kFlagEnvelopeActive);
        record->mfLevel = 1.0f;
        MixerBackend::Get().SetFader(record->mpVoice, 0);
        return;
    }
    // With attack 0.03, decay 0.06, sustain 0.3, release 0.15 and level 0.5, the phases end at
    // frames 10, 30, 130 and 180, with a decay step of -0.025 and a release step of -0.01. Each
    // end is forced past the one its step is measured from, so no step divides by zero.
    uint32_t attackEnd = SecondsToAudioFrames(mfAttack);
    if (attackEnd < 1)
        attackEnd = 1;
    record->muAttackEnd = attackEnd;
    record->mfAttackStep = 1.0f / float(attackEnd);
    if (mfSustainLevel < 1.0f)
    {
        uint32_t decayEnd = SecondsToAudioFrames(mfAttack + mfDecay);
        if (decayEnd <= attackEnd)
            decayEnd = attackEnd + 1;
        record->muDecayEnd = decayEnd;
        record->mfDecayStep = -(1.0f - mfSustainLevel) / float(decayEnd - attackEnd);
    }
    else
    {
        // With nothing to decay to, the stored time is cleared so that the sums below do not count
        // it.
        mfDecay = 0.0f;
        record->muDecayEnd = attackEnd;
        record->mfDecayStep = 0.0f;
    }
    if (mfSustainTime >= 0.0f)
    {
        const uint32_t sustainEnd = SecondsToAudioFrames(mfAttack + mfDecay + mfSustainTime);
        uint32_t releaseEnd = SecondsToAudioFrames(mfAttack + mfDecay + mfSustainTime + mfRelease);
        if (releaseEnd <= sustainEnd)
            releaseEnd = sustainEnd + 1;
        record->muSustainEnd = sustainEnd;
        record->muReleaseEnd = releaseEnd;
        record->mfReleaseStep = -mfSustainLevel / float(releaseEnd - sustainEnd);
    }
    else
    {
        // No end is scheduled; Kill writes both frames when the voice is let go.
        record->muSustainEnd = record->muReleaseEnd = 0;
        record->mfReleaseStep = 0.0f;
    }
    record->muFlags |= VoiceInfo::kFlagEnvelopeActive;
    record->mePhase = kEnvelopeAttack;
    record->muFrame = 0;
    record->mfLevel = 0.0f;
    // Matches the level of 0 above, so nothing is heard at full volume before the attack begins.
    MixerBackend::Get().SetFader(record->mpVoice, Audio::kMixSilent);
}

// ---- the hardware voice

void Voice::VoiceStopped()
{
    // Clears both directions of the link together, so that neither side keeps a pointer to the
    // other. A voice already free or done keeps its status.
    DisableInterrupt guard;
    if (mpHwVoice)
    {
        mpHwVoice->mpOwner = nullptr;
        mpHwVoice = nullptr;
    }
    if (meStatus != kVoiceFree && meStatus != kVoiceDone)
        meStatus = kVoiceStopped;
}

bool Voice::IsFreedByAX() const
{
    DisableInterrupt guard;
    // Also true right after Kill, even while the record is still fading, because the link is gone
    // by then.
    return !mpHwVoice || mpHwVoice->meState == kHwVoiceFree;
}

} // namespace Sound
} // namespace Qorv
