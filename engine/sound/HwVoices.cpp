/*
 * Moves a fixed pool of records between a free list and two active lists, one for samples and one
 * for streams, while stepping each record through its states. Acquisition pairs a free record with
 * a mixer voice and marks it to start; AudioFrameCallback then walks the pool, has ServeRecord
 * start or advance each record, and hands those that must end to TakeDown. ReleaseHwVoice closes
 * the circle by giving back the mixer voice and the record. The mixer's callbacks share the lists
 * and records, so acquisition, release and stop requests change them under DisableInterrupt.
 * InitHwVoice must come first: without records acquisition fails and the frame callback returns at
 * once.
 */
#include "engine/sound/HwVoices.h"

#include "engine/core/memory/Memory.h"
#include "engine/sound/DisableInterrupt.h"
#include "engine/sound/Event.h"
#include "engine/sound/MixerBackend.h"
#include "engine/sound/SoundMgr.h"
#include "engine/sound/Voice.h"
#include "platform/audio/AudioArena.h"
#include "platform/audio/AudioOutput.h"

#include <new>

namespace Qorv {
namespace Sound {

namespace {

// Longer than one 3 ms audio frame, so that a frame callback falls inside the wait.
constexpr uint32_t kStopAllWaitMs = 5;

// A fixed-capacity list of records; removal keeps the order.
struct RecordList
{
    uint32_t muCount = 0;
    uint32_t muCapacity = 0;
    VoiceInfo* mapItems[kNumHwVoices] = {};

    bool IsFull() const { return muCount >= muCapacity; }
    // Does not check the capacity; callers test IsFull first where a limit applies. The array
    // itself has room for the whole pool.
    void Append(VoiceInfo* record) { mapItems[muCount++] = record; }
    VoiceInfo* PopBack() { return muCount ? mapItems[--muCount] : nullptr; }
    bool Remove(VoiceInfo* record)
    {
        for (uint32_t i = 0; i < muCount; ++i)
        {
            if (mapItems[i] != record)
                continue;
            for (uint32_t j = i + 1; j < muCount; ++j)
                mapItems[j - 1] = mapItems[j];
            --muCount;
            return true;
        }
        return false;
    }
    // Must not be given null: a record whose voice was dropped holds a null mpVoice and would
    // match.
    VoiceInfo* FindByMixerVoice(const void* mixerVoice) const
    {
        for (uint32_t i = 0; i < muCount; ++i)
            if (mapItems[i]->mpVoice == mixerVoice)
                return mapItems[i];
        return nullptr;
    }
};

VoiceInfo* spRecords = nullptr;
// The count stays zero until InitHwVoice fills the list, so an earlier _acquireVoice finds nothing
// to hand out.
RecordList sFreeRecords{0, kNumHwVoices, {}};
RecordList sActiveSFX{0, kNumSFXHwVoices, {}};
RecordList sActiveStreams{0, kNumStreamHwVoices, {}};
StreamVoiceHooks sStreamHooks;
uint32_t suOverruns = 0;

// Voices own their record only while the record also names them: a record
// whose voice was detached and reused must not touch the voice's new one.
Voice* OwningVoice(const VoiceInfo* record)
{
    Voice* voice = static_cast<Voice*>(record->mpOwner);
    return voice && voice->GetHwVoice() == record ? voice : nullptr;
}

bool IsMixerVoiceRunning(const VoiceInfo* record)
{
    return record->mpVoice && record->mpVoice->muState != Audio::kVoiceStop;
}

// Stops a stream channel's mixer voice in place; the stream releases the record.
void StopStreamChannel(VoiceInfo* record)
{
    if (record->mpVoice)
        MixerBackend::Get().SetVoiceState(record->mpVoice, Audio::kVoiceStop);
    record->meState = kHwVoiceFree;
}

void TakeDown(VoiceInfo* record)
{
    // A stream's channels stop together through the hook, and their records stay listed until
    // ReleaseHwVoice is called for them.
    if (record->meKind == kHwVoiceStream)
    {
        if (sStreamHooks.mpfStopped)
            sStreamHooks.mpfStopped(record);
        else
            StopStreamChannel(record);
        return;
    }
    // The voice is told before the release, because ReleaseHwVoice clears mpOwner and OwningVoice
    // could no longer find it.
    if (Voice* voice = OwningVoice(record))
        voice->VoiceStopped();
    ReleaseHwVoice(record);
}

// Whether a record must stop this frame; starts records that asked to.
bool ServeRecord(VoiceInfo* record)
{
    switch (record->meState)
    {
        case kHwVoiceRunning:
            // A mixer voice that has stopped by itself, or is gone, ends the record here, whatever
            // its envelope says.
            if (!IsMixerVoiceRunning(record))
                return true;
            if (record->meKind == kHwVoiceSFX)
                return ServeSFXVoice(record);
            return sStreamHooks.mpfServe && sStreamHooks.mpfServe(record);
        case kHwVoiceStopRequested:
            return true;
        case kHwVoiceStartRequested:
            // A record that lost its owner or its mixer voice between the request and this frame
            // is taken down without ever sounding.
            if (!record->mpOwner || !record->mpVoice)
                return true;
            MixerBackend::Get().SetVoiceState(record->mpVoice, Audio::kVoiceRun);
            record->meState = kHwVoiceRunning;
            if (record->meKind == kHwVoiceSFX)
            {
                if (Voice* voice = OwningVoice(record))
                    voice->SetStatus(kVoicePlaying);
            }
            return false;
        // Free and paused records are left as they are, which is why the callback can walk the
        // whole pool instead of the active lists.
        default:
            return false;
    }
}

// Nibble addresses of the sample as the mixer takes them; false when any of
// them would lie outside the audio arena.
bool SampleAddresses(const void* data, const SampleInfo& info, bool looping, Audio::VoiceAddr& addr)
{
    const uint32_t physical = Audio::GetPhysicalAddress(data);
    if (physical == Audio::kNoPhysicalAddress)
        return false;
    // Two nibbles to a byte; 64 bits keep the doubling from overflowing. A physical address of
    // 4096 with muStart 2 and muEnd 1000 gives base 8192, current address 8194 and end address
    // 9192.
    const uint64_t base = uint64_t(physical) * 2;
    // The furthest nibble the voice may reach: a loop end beyond the normal end counts only when
    // looping. Halving it gives back a byte offset, 9192 becoming 4596, which must be below the
    // arena size.
    const uint64_t last = base + (looping && info.muLoopEnd > info.muEnd ? info.muLoopEnd : info.muEnd);
    if (last / 2 >= Audio::GetAudioArenaSize())
        return false;
    addr.mbLooping = looping;
    addr.meFormat = Audio::kFormatAdpcm;
    addr.muCurrentAddress = uint32_t(base + info.muStart);
    // A sample that does not loop still gets a loop address, its own start, so the field holds an
    // address inside the sample.
    addr.muLoopAddress = uint32_t(base + (looping ? info.muLoopStart : info.muStart));
    addr.muEndAddress = uint32_t(base + (looping ? info.muLoopEnd : info.muEnd));
    return true;
}

bool OwnerLoops(const Voice* voice)
{
    // An owner whose event can't be found counts as not looping, so its sample plays once.
    const Event* event = Event::GetEvent(voice->GetOwner());
    return event && (event->muFlags & Event::kFlagLoop) != 0;
}

} // namespace

void SetStreamVoiceHooks(const StreamVoiceHooks& hooks)
{
    sStreamHooks = hooks;
}

// ---- start-up

void InitHwVoice()
{
    if (spRecords)
        return;
    void* block =
        Memory::Malloc(sizeof(VoiceInfo) * kNumHwVoices, gpPersistentToken, Memory::ObjectAlignment<VoiceInfo>());
    // On failure spRecords stays null, which IsHwVoiceInitialized reports and a later call may try
    // again.
    if (!block)
        return;
    spRecords = new (block) VoiceInfo[kNumHwVoices];
    sFreeRecords.muCount = sActiveSFX.muCount = sActiveStreams.muCount = 0;
    for (uint32_t i = 0; i < kNumHwVoices; ++i)
        sFreeRecords.Append(&spRecords[i]);
    suOverruns = 0;
    // Registered last, when the records and the free list are complete, since a frame may run as
    // soon as the mixer knows the callback.
    Audio::AXRegisterCallback(AudioFrameCallback);
    Audio::AXRegisterExceedCallback(AudioFrameExceedCallback);
}

void ShutdownHwVoice()
{
    if (!spRecords)
        return;
    {
        // Held from unregistering the callbacks until the lists are empty, so that no frame sees a
        // half-released pool.
        DisableInterrupt guard;
        Audio::AXRegisterCallback(nullptr);
        Audio::AXRegisterExceedCallback(nullptr);
        for (uint32_t i = 0; i < kNumHwVoices; ++i)
        {
            VoiceInfo& record = spRecords[i];
            if (Voice* voice = OwningVoice(&record))
                voice->VoiceStopped();
            // Also reaches records that are already free: they hold no mixer voice and are in no
            // active list, so nothing is freed or listed twice.
            ReleaseHwVoice(&record);
        }
        sFreeRecords.muCount = sActiveSFX.muCount = sActiveStreams.muCount = 0;
    }
    // No destructors need to run, because VoiceInfo holds only plain values and pointers.
    Memory::Free(spRecords);
    spRecords = nullptr;
}

bool IsHwVoiceInitialized()
{
    return spRecords != nullptr;
}

// ---- acquisition and release

VoiceInfo* _acquireVoice(void* owner)
{
    // The returned record is in no list. The caller must put it in an active one, because
    // ReleaseHwVoice returns a record to the free list only when it finds it there. Until its
    // state changes from free, the frame callback ignores it.
    DisableInterrupt guard;
    if (sFreeRecords.muCount == 0)
        return nullptr;
    MixerBackend& mixer = MixerBackend::Get();
    // Taken before a record is popped, so that a refusal by the mixer leaves the free list
    // unchanged.
    Audio::AXVPB* mixerVoice = mixer.AcquireVoice(kHwVoicePriority, VoiceDroppedCallback, 0);
    if (!mixerVoice)
        return nullptr;
    mixer.InitChannel(mixerVoice, Audio::kMixSilent, Audio::kMixSilent, Audio::kMixPanCentre, 127, 0);
    // Comes from the end of the list, so the record released last is reused first; the assignment
    // below wipes the envelope, flags and kind left by its previous use.
    VoiceInfo* record = sFreeRecords.PopBack();
    *record = VoiceInfo();
    record->mpOwner = owner;
    record->mpVoice = mixerVoice;
    return record;
}

VoiceInfo* AcquireSFXVoiceADPCM(Voice* voice, const Bank::IndexTableEntry& entry, const SampleInfo& info,
                                const ADPCMInfo& adpcm, const void* data)
{
    DisableInterrupt guard;
    // This limit and the address check come before _acquireVoice, so a failure has no record or
    // mixer voice to give back.
    if (sActiveSFX.IsFull())
        return nullptr;
    const bool looping = OwnerLoops(voice);
    Audio::VoiceAddr addr;
    if (!SampleAddresses(data, info, looping, addr))
        return nullptr;
    VoiceInfo* record = _acquireVoice(voice);
    if (!record)
        return nullptr;
    sActiveSFX.Append(record);
    record->meKind = kHwVoiceSFX;
    // Set before the mixer voice is configured, which works because the guard keeps the frame
    // callback out until this method returns.
    record->meState = kHwVoiceStartRequested;
    // With the flag clear ServeSFXVoice leaves the level alone, and the sample plays until its
    // mixer voice stops or a stop is requested.
    record->muFlags &= uint8_t(~VoiceInfo::kFlagEnvelopeActive);
    record->mePhase = kEnvelopeNone;

    MixerBackend& mixer = MixerBackend::Get();
    Audio::AXVPB* mixerVoice = record->mpVoice;
    mixer.SetVoiceType(mixerVoice, Audio::kVoiceTypeNormal);
    mixer.SetVoiceAddr(mixerVoice, addr);
    Audio::VoiceAdpcm state;
    for (uint32_t i = 0; i < Audio::kAdpcmCoefficientCount; ++i)
        state.maCoefficients[i] = adpcm.maCoefficients[i];
    state.muGain = adpcm.muGain;
    state.muPredScale = adpcm.muPredScale;
    state.miHistory1 = adpcm.miHistory1;
    state.miHistory2 = adpcm.miHistory2;
    mixer.SetVoiceAdpcm(mixerVoice, state);
    // ADPCM decodes each sample from the ones before it, so a jump back to the loop start needs
    // the predictor and history that belong to that point.
    if (looping)
    {
        Audio::VoiceAdpcmLoop loop;
        loop.muPredScale = adpcm.muLoopPredScale;
        loop.miHistory1 = adpcm.miLoopHistory1;
        loop.miHistory2 = adpcm.miLoopHistory2;
        mixer.SetVoiceAdpcmLoop(mixerVoice, loop);
    }
    Audio::VoiceSrc src;
    // Fixed point with 65536 standing for one: a sample at the output rate gives 65536, one at
    // half that rate 32768, which steps through the data half as fast.
    src.muRatio = uint32_t(65536.0f * entry.mfSampleRate / float(Audio::kOutputRate));
    mixer.SetVoiceSrcType(mixerVoice, Audio::kSrcLinear);
    mixer.SetVoiceSrc(mixerVoice, src);
    mixer.SetVoiceMix(mixerVoice, Audio::VoiceMix());
    mixer.SetVoiceVe(mixerVoice, Audio::VoiceVe());
    record->mbAcquired = 1;
    return record;
}

bool AddActiveStreamHwVoice(VoiceInfo* record)
{
    DisableInterrupt guard;
    if (!record || sActiveStreams.IsFull())
        return false;
    // ReleaseHwVoice picks the list by this kind, so it must be set together with the listing. A
    // refused record keeps its old kind.
    record->meKind = kHwVoiceStream;
    sActiveStreams.Append(record);
    return true;
}

// Accepts null and records already released. It runs both from the frame callback and from callers
// outside it.
void ReleaseHwVoice(VoiceInfo* record)
{
    if (!record)
        return;
    DisableInterrupt guard;
    // Skipped for a voice the mixer took away. Otherwise the voice stops first, and its channel
    // goes before the voice that identifies it.
    if (spRecords && record->mpVoice)
    {
        MixerBackend& mixer = MixerBackend::Get();
        mixer.SetVoiceState(record->mpVoice, Audio::kVoiceStop);
        mixer.ReleaseChannel(record->mpVoice);
        mixer.FreeVoice(record->mpVoice);
    }
    RecordList& active = record->meKind == kHwVoiceStream ? sActiveStreams : sActiveSFX;
    // Only a record that was listed as active returns to the free list; a second release finds
    // nothing to remove and cannot add it twice.
    if (active.Remove(record))
        sFreeRecords.Append(record);
    // Clearing these makes OwningVoice return null and ServeRecord pass the record by.
    record->mpVoice = nullptr;
    record->mpOwner = nullptr;
    record->meState = kHwVoiceFree;
    record->mbAcquired = 0;
}

void StopAllHwVoices()
{
    {
        // The guard ends with this block, before the wait. Records still waiting to start are
        // overwritten too and so never start, and paused ones are served again.
        DisableInterrupt guard;
        for (uint32_t i = 0; i < sActiveStreams.muCount; ++i)
            sActiveStreams.mapItems[i]->meState = kHwVoiceStopRequested;
        for (uint32_t i = 0; i < sActiveSFX.muCount; ++i)
            sActiveSFX.mapItems[i]->meState = kHwVoiceStopRequested;
    }
    // The callback needs the audio lock to take them down, whatever the caller holds.
    Audio::AudioWaitMilliseconds(kStopAllWaitMs);
}

// ---- the mixer's callbacks

void AudioFrameCallback()
{
    if (!spRecords)
        return;
    // The earlier value is restored at the end instead of false, so a nested call doesn't clear
    // the flag for the outer one.
    const bool wasInCallback = DisableInterrupt::sbInAudioFrameCallback;
    DisableInterrupt::sbInAudioFrameCallback = true;
    // Goes by pool index, so TakeDown may remove records from the active lists without upsetting
    // the loop.
    for (uint32_t i = 0; i < kNumHwVoices; ++i)
    {
        VoiceInfo* record = &spRecords[i];
        if (ServeRecord(record))
            TakeDown(record);
    }
    // Comes after the loop, so that one call covers the fader levels set for this frame's records.
    MixerBackend::Get().UpdateSettings();
    DisableInterrupt::sbInAudioFrameCallback = wasInCallback;
}

void AudioFrameExceedCallback(uint32_t)
{
    // Counts occurrences only; how long the frame overran is ignored.
    ++suOverruns;
}

void VoiceDroppedCallback(void* mixerVoice)
{
    if (!spRecords || !mixerVoice)
        return;
    DisableInterrupt guard;
    if (VoiceInfo* record = sActiveSFX.FindByMixerVoice(mixerVoice))
    {
        if (Voice* voice = OwningVoice(record))
            voice->VoiceStopped();
        // The null pointer keeps later code from touching the lost voice. The record stays listed,
        // and counts towards the limit, until the next frame's TakeDown releases it.
        record->mpVoice = nullptr;
        record->meState = kHwVoiceStopRequested;
        return;
    }
    if (VoiceInfo* record = sActiveStreams.FindByMixerVoice(mixerVoice))
    {
        // With a hook installed, the record's pointer and state are left for the hook to settle.
        if (sStreamHooks.mpfDropped)
        {
            sStreamHooks.mpfDropped(record);
            return;
        }
        record->mpVoice = nullptr;
        record->meState = kHwVoiceStopRequested;
    }
}

// Moves the phase forward by at most one branch, then applies the step of the resulting phase.
// Starting in attack with ends at 2, 4, 6 and 8 and a release step, frame 1 attacks, frames 2 and
// 3 decay, 4 and 5 sustain, 6 and 7 release, and frame 8 returns true.
bool ServeSFXVoice(VoiceInfo* record)
{
    if (!record->IsEnvelopeActive())
        return false;
    bool mustStop = false;
    const uint32_t frame = ++record->muFrame;
    // A release step of zero means no release: the voice holds its sustain level, and the sustain
    // and release ends are ignored.
    const bool releases = record->mfReleaseStep != 0.0f;
    // Tested from the latest phase to the earliest, so ends that coincide skip the phases between
    // them; attack and decay ends of 0 lead straight to sustain in frame 1.
    if (releases && record->muReleaseEnd <= frame && record->mePhase < kEnvelopeEnd)
    {
        record->mePhase = kEnvelopeEnd;
        mustStop = true;
    }
    else if (releases && record->muSustainEnd <= frame && record->mePhase < kEnvelopeRelease)
    {
        record->mePhase = kEnvelopeRelease;
    }
    else if (record->muDecayEnd <= frame && record->mePhase < kEnvelopeSustain)
    {
        record->mePhase = kEnvelopeSustain;
        // Without a release nothing changes after this frame, so the envelope switches itself off
        // once the sustain level below is applied.
        if (!releases)
            record->muFlags &= uint8_t(~VoiceInfo::kFlagEnvelopeActive);
    }
    else if (record->muAttackEnd <= frame && record->mePhase < kEnvelopeDecay)
    {
        record->mePhase = kEnvelopeDecay;
    }

    float level = record->mfLevel;
    switch (record->mePhase)
    {
        case kEnvelopeAttack:
            level += record->mfAttackStep;
            break;
        case kEnvelopeDecay:
            level += record->mfDecayStep;
            break;
        case kEnvelopeRelease:
            level += record->mfReleaseStep;
            break;
        case kEnvelopeSustain:
            // Read anew in each sustain frame, so a changed level is followed while the envelope
            // is active. A detached record keeps its last level.
            if (const Voice* voice = OwningVoice(record))
                level = voice->GetSustainLevel();
            break;
        default:
            break;
    }
    // Keeps rounding or a step past the target from leaving the range 0 to 1: 0.95 plus a step of
    // 0.1 becomes 1.
    record->mfLevel = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
    if (record->mpVoice)
        MixerBackend::Get().SetFader(record->mpVoice, LinearToDecibels(record->mfLevel));
    return mustStop;
}

// ---- inspection

VoiceInfo* GetHwVoice(uint32_t index)
{
    return spRecords && index < kNumHwVoices ? &spRecords[index] : nullptr;
}

// A record handed out by _acquireVoice but not yet listed is in none of the three counts, so their
// sum can be below 29.
uint32_t GetNumFreeHwVoices()
{
    return sFreeRecords.muCount;
}

uint32_t GetNumActiveSFXHwVoices()
{
    return sActiveSFX.muCount;
}

uint32_t GetNumActiveStreamHwVoices()
{
    return sActiveStreams.muCount;
}

// Counted since the last successful InitHwVoice; shutting down doesn't reset it.
uint32_t GetAudioFrameOverruns()
{
    return suOverruns;
}

} // namespace Sound
} // namespace Qorv
