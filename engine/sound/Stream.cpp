/*
 * Plays files from disc through a fixed pool of streams, each with one voice record per channel. A
 * stream is acquired, preloaded, played and stopped, and SetStatus carries out what each change of
 * status requires, down to returning the slot to the free list. Stopped voices, finished preloads
 * and failed reads only raise flags, which UpdateStreams later turns into status changes, so it
 * has to be called regularly. Each stream has two infos, so that a switch can prepare the next
 * file while the current one plays. Shared state is changed under DisableInterrupt, and
 * StreamPoolBackend offers the same operations by pool index.
 */
#include "engine/sound/Stream.h"

#include "engine/core/math/Scalar.h"
#include "engine/core/memory/Memory.h"
#include "engine/sound/DisableInterrupt.h"
#include "engine/sound/Event.h"
#include "engine/sound/HwVoices.h"
#include "engine/sound/MixerBackend.h"
#include "engine/sound/SoundMgr.h"
#include "engine/sound/Voice.h"
#include "platform/Log.h"
#include "platform/audio/AudioOutput.h"

#include <initializer_list>
#include <new>

namespace Qorv {
namespace Sound {

Stream* Stream::saStreams = nullptr;
uint16_t Stream::suMaxStreams = 0;
uint16_t Stream::suNumFreeStreams = 0;
uint16_t Stream::sFirstFreeStream = kNoStream;

namespace {

// Time given to voices that were asked to stop before ResetStreams tears them down itself.
constexpr uint32_t kResetWaitMs = 3;

// Decibels of a stream gain: a gain of 0 is the lowest level there is.
int32_t StreamGainToDecibels(float gain)
{
    // Zero and negative gains have no logarithm, so they skip the conversion.
    return gain > 0.0f ? LinearToDecibels(gain) : -32768;
}

// Installed as the stopped hook. It gets the record of one channel but stops both when that
// channel belongs to the stream's current info, so a stereo pair never ends half running.
void StopChannels(VoiceInfo* record)
{
    Stream* stream = static_cast<Stream*>(record->mpOwner);
    STRMInfo* info = stream ? stream->CurrentInfo() : nullptr;
    MixerBackend& mixer = MixerBackend::Get();
    VoiceInfo* channels[2] = {record, nullptr};
    // A record outside the current info, such as one of a file switched away from, is stopped
    // alone.
    if (info && (info->mpLeft == record || info->mpRight == record))
    {
        channels[0] = info->mpLeft;
        channels[1] = info->mpRight;
    }
    for (VoiceInfo* channel : channels)
    {
        if (!channel)
            continue;
        if (channel->mpVoice)
            mixer.SetVoiceState(channel->mpVoice, Audio::kVoiceStop);
        // Marked free even without a mixer voice: SetStatus reads this state to decide whether a
        // stop has to wait.
        channel->meState = kHwVoiceFree;
    }
    if (stream)
        stream->VoiceStopped();
}

} // namespace

// ---- the pool

void Stream::InitStreams(uint16_t count)
{
    // A second call replaces the pool instead of leaking it.
    if (saStreams)
        ShutdownStreams();
    if (count == 0)
        return;
    void* block = Memory::Malloc(sizeof(Stream) * count, gpPersistentToken, Memory::ObjectAlignment<Stream>());
    if (!block)
    {
        // The pool stays null and the free list empty, so later calls find no stream and return
        // without effect.
        Log::Error("sound", "no memory for %u streams", unsigned(count));
        return;
    }
    saStreams = new (block) Stream[count];
    suMaxStreams = count;
    StreamVoiceHooks hooks;
    hooks.mpfServe = ServeStreamVoice;
    hooks.mpfStopped = StopChannels;
    SetStreamVoiceHooks(hooks);
    Audio::SetAudioServeHook(CompletePendingReads);
    // Links the slots into the free list, which is empty until then.
    ResetStreams();
    PlatformInit();
}

// Voices and hooks go first, with interrupts disabled, so nothing serves a stream any more when
// the pool's memory is freed.
void Stream::ShutdownStreams()
{
    if (!saStreams)
        return;
    {
        DisableInterrupt guard;
        for (uint16_t i = 0; i < suMaxStreams; ++i)
        {
            ReleaseStrmInfo(&saStreams[i].maInfo[0]);
            ReleaseStrmInfo(&saStreams[i].maInfo[1]);
        }
        // Default hooks take the place of the functions that would reach into the pool.
        SetStreamVoiceHooks(StreamVoiceHooks());
        Audio::SetAudioServeHook(nullptr);
    }
    // The disc worker may still run a completion that finds its file closed.
    CompletePendingReads();
    for (uint16_t i = 0; i < suMaxStreams; ++i)
        saStreams[i].~Stream();
    Memory::Free(saStreams);
    saStreams = nullptr;
    suMaxStreams = suNumFreeStreams = 0;
    // With the list empty, AcquireStream refuses instead of indexing a null array.
    sFirstFreeStream = kNoStream;
}

// Asks all busy streams to stop, gives the audio side a moment, handles what it reported, then
// forces every slot into its initial state and rebuilds the free list.
void Stream::ResetStreams()
{
    if (!saStreams)
        return;
    for (uint16_t i = 0; i < suMaxStreams; ++i)
        if (saStreams[i].meStatus != kStreamFree)
            ReleaseStream(i);
    Audio::AudioWaitMilliseconds(kResetWaitMs);
    // Streams that finish here push themselves on the free list; that is harmless, as the list is
    // rebuilt below.
    UpdateStreams(0.0f);
    DisableInterrupt guard;
    for (uint16_t i = 0; i < suMaxStreams; ++i)
    {
        Stream& stream = saStreams[i];
        // Without an audio thread nothing stopped the voices: tear down here.
        ReleaseStrmInfo(&stream.maInfo[0]);
        ReleaseStrmInfo(&stream.maInfo[1]);
        stream.muIndex = i;
        // With three streams the links are 0 to 1, 1 to 2, and 2 to kNoStream.
        stream.muNextFree = uint16_t(i + 1 < suMaxStreams ? i + 1 : kNoStream);
        stream.mOwner = EVENT_ID_NONE;
        stream.Reset();
    }
    sFirstFreeStream = 0;
    suNumFreeStreams = suMaxStreams;
}

// Writes meStatus directly, so no hook runs and the slot is not pushed on the free list. Index,
// link and owner are left to the caller.
void Stream::Reset()
{
    ClearInfo(&maInfo[0]);
    ClearInfo(&maInfo[1]);
    maInfo[0].mpStream = maInfo[1].mpStream = this;
    muCurrentInfo = 0;
    mbSwitchReady = mbVoiceStopped = mbPreloadDone = mbReadFailed = 0;
    mpfHook = nullptr;
    mpHookUser = nullptr;
    mpCurrentFile = mpNextFile = nullptr;
    muSwitchPosition = 0;
    miStopArg = 0;
    mfPan = 0.0f;
    mfVolume = 1.0f;
    meStatus = kStreamFree;
}

Stream* Stream::GetStream(uint16_t index)
{
    return saStreams && index < suMaxStreams ? &saStreams[index] : nullptr;
}

// Pops the head of the free list. The priority is not used: with no free slot the call fails, and
// no playing stream is taken over.
uint16_t Stream::AcquireStream(EventID owner, uint32_t)
{
    DisableInterrupt guard;
    if (sFirstFreeStream == kNoStream)
        return kNoStream;
    Stream& stream = saStreams[sFirstFreeStream];
    sFirstFreeStream = stream.muNextFree;
    stream.muNextFree = kNoStream;
    --suNumFreeStreams;
    stream.mOwner = owner;
    stream.meStatus = kStreamAllocated;
    return stream.muIndex;
}

// The slot becomes the next one handed out. It must not be on the list already, or the list would
// loop.
void Stream::PushFree(Stream* stream)
{
    stream->muNextFree = sFirstFreeStream;
    sFirstFreeStream = stream->muIndex;
    ++suNumFreeStreams;
}

// Cuts the tie between a stream and its owner. An allocated stream is freed at once; one that has
// gone further is stopped and returns to the pool when its voices have ended.
void Stream::ReleaseStream(uint16_t index)
{
    Stream* stream = GetStream(index);
    if (!stream)
        return;
    DisableInterrupt guard;
    if (stream->meStatus == kStreamAllocated)
    {
        // Never preloaded: nothing to tear down, so the slot is free again now.
        stream->mOwner = EVENT_ID_NONE;
        // Owner and hook are cleared before the status change, so neither is told about it.
        stream->mpfHook = nullptr;
        stream->SetStatus(kStreamFinished);
        return;
    }
    if (stream->meStatus != kStreamFree)
    {
        // Runs while hook and owner are still set: the hook hears of the stop, and a stream
        // without a live voice finishes on the spot and cleans up its event.
        stream->Stop(0);
        stream->mpfHook = nullptr;
    }
    // The file records belong to the owner, which may be gone before the
    // voices have wound down: nothing serves them after the release.
    stream->mpCurrentFile = stream->mpNextFile = nullptr;
    stream->mOwner = EVENT_ID_NONE;
}

// Handles reads first, then turns each stream's flags into status changes in the order failed
// read, stopped voice, finished preload.
void Stream::UpdateStreams(float)
{
    if (!saStreams)
        return;
    HandleStreamDataReadRequests();
    DisableInterrupt guard;
    for (uint16_t i = 0; i < suMaxStreams; ++i)
    {
        Stream& stream = saStreams[i];
        if (stream.mbReadFailed)
        {
            stream.mbReadFailed = 0;
            // A free or merely allocated stream has nothing to stop, so the flag is just dropped.
            if (stream.meStatus != kStreamFree && stream.meStatus != kStreamAllocated)
                stream.SetStatus(kStreamStoppingNow);
        }
        if (stream.mbVoiceStopped)
        {
            stream.mbVoiceStopped = 0;
            // The range test relies on the order of the enum: the values from playing to stopping
            // now must stay together.
            if (stream.meStatus >= kStreamPlaying && stream.meStatus <= kStreamStoppingNow)
                stream.SetStatus(kStreamFinished);
            // With its voice gone the stream must not be reported ready below.
            stream.mbPreloadDone = 0;
        }
        if (stream.mbPreloadDone)
        {
            stream.mbPreloadDone = 0;
            stream.SetStatus(kStreamReady);
            if (Event* owner = Event::GetEvent(stream.mOwner))
                owner->SetStatus(kEventReady);
        }
    }
}

// ---- control

bool Stream::IsLooping() const
{
    // A released stream has no owner and so counts as not looping.
    const Event* owner = Event::GetEvent(mOwner);
    return owner && (owner->muFlags & Event::kFlagLoop) != 0;
}

// Fills the info from the owner's flags, then finds, checks and opens the file. On false the
// caller must release the info, as PreLoad and Switch do.
bool Stream::OpenFile(STRMInfo* info, StreamFileInfo* file)
{
    ClearInfo(info);
    info->mpStream = this;
    const Event* owner = Event::GetEvent(mOwner);
    // Without an owner the stream is taken as ADPCM and mono.
    info->muFormat = owner && owner->muStreamFormat != 0 ? kStreamFormatPcm16 : kStreamFormatAdpcm;
    info->mbStereo = owner && (owner->muFlags & Event::kFlagStereo) != 0;
    char path[StreamFileInfo::kPathSize];
    for (uint32_t i = 0; i < sizeof(path); ++i)
        path[i] = file->macPath[i];
    // Ends the copy even if the record's path fills its whole array; such a path loses its last
    // character.
    path[sizeof(path) - 1] = '\0';
    // 32-bit FNV-1a hash of the path, a compact way to remember which path was already reported.
    uint32_t hash = 2166136261u;
    for (const char* c = path; *c; ++c)
        hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
    // Logs a refusal once per path, so a caller that retries does not flood the log; another path
    // in the same record is reported again. A length of 0 leaves the byte count out.
    const auto refuse = [&](const char* reason, uint32_t length) {
        if (file->muReportedPath != hash && length != 0)
            Log::Warning("sound", "stream file \"%s\" %s (%u bytes); the stream stays silent", path, reason,
                         unsigned(length));
        else if (file->muReportedPath != hash)
            Log::Warning("sound", "stream file \"%s\" %s; the stream stays silent", path, reason);
        file->muReportedPath = hash;
        return false;
    };
    const int entry = Platform::DiscLookup(path);
    if (entry < 0 || Platform::DiscEntryIsDir(entry))
        return refuse("is not on the disc", 0);
    // A stereo file, for example, needs its header and at least 64 bytes.
    const uint32_t length = Platform::DiscEntrySize(entry);
    // Anything shorter holds no whole 32-byte read per channel.
    if (length < info->HeaderSize() + 32 * info->ChannelCount())
        return refuse("is too short", length);
    const int descriptor = Platform::DiscOpen(entry);
    if (descriptor < 0)
        return refuse("cannot be opened", length);
    info->mFile.miDescriptor = descriptor;
    info->mFile.muLength = length;
    info->mFile.mpInfo = info;
    return true;
}

// Opens the file and sets up the current info. Works only from the allocated status, so once per
// acquisition.
bool Stream::PreLoad(StreamFileInfo* file)
{
    DisableInterrupt guard;
    if (meStatus != kStreamAllocated || !file)
        return false;
    const Event* owner = Event::GetEvent(mOwner);
    // One buffer per channel. When too few are free the stream stays allocated, and the call can
    // be repeated later.
    const uint32_t buffers = owner && (owner->muFlags & Event::kFlagStereo) ? 2 : 1;
    if (GetNumFreeBuffers() < buffers)
        return false;
    SetStatus(kStreamPreloading);
    STRMInfo* info = CurrentInfo();
    if (!OpenFile(info, file))
    {
        ReleaseStrmInfo(info);
        return false;
    }
    InitStrmInfo(info, file);
    mpCurrentFile = file;
    mbSwitchReady = 0;
    return true;
}

// Prepares a second file while the first plays on. Only a playing stream can switch, so a second
// switch has to wait until the first is done.
bool Stream::Switch(StreamFileInfo* file, uint32_t position)
{
    DisableInterrupt guard;
    if (meStatus != kStreamPlaying || !file)
        return false;
    // A frame has been mixed since the last switch handed over.
    ReleaseRetired(true);
    STRMInfo* current = CurrentInfo();
    // Back to the first sample, not into a DSP-ADPCM file's header.
    if (current->muNextRead >= current->muLength)
        current->muNextRead = current->HeaderSize();
    const Event* owner = Event::GetEvent(mOwner);
    // These come on top of the buffers the current file still holds.
    const uint32_t buffers = owner && (owner->muFlags & Event::kFlagStereo) ? 2 : 1;
    if (GetNumFreeBuffers() < buffers)
        return false;
    STRMInfo* next = NextInfo();
    if (!OpenFile(next, file))
    {
        // Only the next info is undone; the status is still playing and the current file goes on.
        ReleaseStrmInfo(next);
        return false;
    }
    SetStatus(kStreamSwitching);
    if (Event* ownerEvent = Event::GetEvent(mOwner))
        ownerEvent->SetStatus(kEventSwitchPending);
    InitStrmInfo(next, file);
    mpNextFile = file;
    muSwitchPosition = position;
    return true;
}

// Starts both channels of a preloaded stream. The first argument is not used.
void Stream::Play(int32_t, bool keepPosition)
{
    DisableInterrupt guard;
    STRMInfo* info = CurrentInfo();
    // Without a left channel record nothing has been preloaded.
    if (!info->mpLeft)
        return;
    if (!keepPosition && mpCurrentFile)
        mpCurrentFile->muPosition = 0;
    MixerBackend& mixer = MixerBackend::Get();
    for (VoiceInfo* channel : {info->mpLeft, info->mpRight})
    {
        if (!channel)
            continue;
        channel->meState = kHwVoiceRunning;
        if (channel->mpVoice)
            mixer.SetVoiceState(channel->mpVoice, Audio::kVoiceRun);
    }
    // This calls ResumeHwVoice, which finds nothing to do because the channels are already marked
    // running.
    SetStatus(kStreamPlaying);
}

// An argument below 1 stops now and a larger one lets the stream wind down: Stop(0) gives
// kStreamStoppingNow, Stop(200) kStreamStopping.
void Stream::Stop(int32_t arg)
{
    DisableInterrupt guard;
    if (meStatus == kStreamFree || meStatus == kStreamAllocated || meStatus == kStreamStoppingNow ||
        meStatus == kStreamFinished)
        return;
    // A stream that is winding down can be cut short by Stop(0), but another gradual stop does not
    // restart it.
    if (meStatus == kStreamStopping && arg != 0)
        return;
    // Resumes the voices first, so they run again and can wind down.
    if (meStatus == kStreamPaused)
        SetStatus(kStreamPlaying);
    miStopArg = arg;
    SetStatus(arg < 1 ? kStreamStoppingNow : kStreamStopping);
}

// Only a playing stream becomes paused. In other statuses, such as switching or stopping, just the
// voices are held and the status stays as it is.
void Stream::Pause()
{
    if (meStatus == kStreamPlaying)
        SetStatus(kStreamPaused);
    else
        PauseHwVoice();
}

// Mirrors Pause: the status change resumes the voices itself, otherwise they are resumed directly.
void Stream::Resume()
{
    if (meStatus == kStreamPaused)
        SetStatus(kStreamPlaying);
    else
        ResumeHwVoice();
}

void Stream::PauseHwVoice()
{
    DisableInterrupt guard;
    STRMInfo* info = CurrentInfo();
    for (VoiceInfo* channel : {info->mpLeft, info->mpRight})
    {
        // Only running channels are paused, and marked so, which lets ResumeHwVoice restart
        // exactly these.
        if (!channel || !channel->mpVoice || channel->meState != kHwVoiceRunning)
            continue;
        MixerBackend::Get().SetVoiceState(channel->mpVoice, Audio::kVoiceStop);
        channel->meState = kHwVoicePaused;
    }
}

void Stream::ResumeHwVoice()
{
    DisableInterrupt guard;
    STRMInfo* info = CurrentInfo();
    for (VoiceInfo* channel : {info->mpLeft, info->mpRight})
    {
        if (!channel || !channel->mpVoice || channel->meState != kHwVoicePaused)
            continue;
        MixerBackend::Get().SetVoiceState(channel->mpVoice, Audio::kVoiceRun);
        channel->meState = kHwVoiceRunning;
    }
}

void Stream::SetVolume(float volume)
{
    mfVolume = volume;
    UpdateVolumeAndBalance(1.0f);
}

void Stream::UpdateVolumeAndBalance(float scale)
{
    DisableInterrupt guard;
    ApplyGains(CurrentInfo(), scale);
}

// Sends the volume and pan to the mixer. Stereo balances the two channels against each other; mono
// sets one level and, for a positional event, a pan.
void Stream::ApplyGains(STRMInfo* info, float scale)
{
    if (!info->mpLeft || !info->mpLeft->mpVoice)
        return;
    const Event* owner = Event::GetEvent(mOwner);
    const uint16_t flags = owner ? owner->muFlags : 0;
    MixerBackend& mixer = MixerBackend::Get();
    if (info->mbStereo)
    {
        const float v = mfVolume * scale;
        // With volume and scale 1, pan 0 gives 0.5 on each side and pan 1 gives 0 left and 1
        // right.
        const float left = Clamp01(0.5f * v * (1.0f - mfPan));
        const float right = Clamp01(0.5f * v * (1.0f + mfPan));
        mixer.SetInput(info->mpLeft->mpVoice, StreamGainToDecibels(left));
        if (info->mpRight && info->mpRight->mpVoice)
            mixer.SetInput(info->mpRight->mpVoice, StreamGainToDecibels(right));
        return;
    }
    // The floor keeps a volume of 0 out of the logarithm.
    mixer.SetInput(info->mpLeft->mpVoice, LinearToDecibels(mfVolume > 0.000001f ? mfVolume : 0.000001f));
    if (flags & Event::kFlagPositional)
    {
        // Maps -1..1 to the mixer's range: -1 gives 0, 0 gives 64, and 1 gives 128, which is cut
        // to 127.
        float pan = 64.0f * (1.0f + mfPan);
        pan = pan < 0.0f ? 0.0f : (pan > 127.0f ? 127.0f : pan);
        mixer.SetPan(info->mpLeft->mpVoice, int32_t(pan));
    }
}

// There is one hook per stream: a new one replaces the old, and null removes it.
void Stream::SetStatusHook(StatusHook hook, void* user)
{
    mpfHook = hook;
    mpHookUser = user;
}

// Every status change outside Reset goes through here. It can call itself, so the stream may have
// moved on to a further status when it returns.
void Stream::SetStatus(EStreamStatus status)
{
    DisableInterrupt guard;
    if (status == meStatus)
        return;
    // Called before the change: the hook gets the new status while GetStatus still gives the old
    // one.
    if (mpfHook)
        mpfHook(this, status, mpHookUser);
    meStatus = status;
    switch (status)
    {
        case kStreamPaused:
            PauseHwVoice();
            break;
        case kStreamPlaying:
            ResumeHwVoice();
            break;
        // Finished is only passed through: the slot is freed at once and the status ends as
        // kStreamFree, which the hook is not told.
        case kStreamFinished:
        {
            ReleaseStrmInfo(&maInfo[0]);
            ReleaseStrmInfo(&maInfo[1]);
            mpCurrentFile = mpNextFile = nullptr;
            mbVoiceStopped = 0;
            PushFree(this);
            meStatus = kStreamFree;
            // The event is cleaned up last, when the stream is already back in the pool and holds
            // no voices or files.
            const EventID owner = mOwner;
            if (owner != EVENT_ID_NONE)
                if (Event* event = Event::GetEvent(owner))
                    event->CleanUp();
            break;
        }
        case kStreamStopping:
        case kStreamStoppingNow:
        {
            // A preload that completed just before must not turn the stopping stream ready.
            mbPreloadDone = 0;
            STRMInfo* info = CurrentInfo();
            VoiceInfo* left = info->mpLeft;
            // With a live voice the stop is only requested; the stream finishes in UpdateStreams
            // after the voice has reported its end.
            if (left && left->meState != kHwVoiceFree)
            {
                info->muFlags |= STRMInfo::kFlagStopRequested;
                // Reached, for example, when Pause held the voices during a switch. Both channels
                // get the request together.
                if (left->meState == kHwVoicePaused)
                {
                    left->meState = kHwVoiceStopRequested;
                    if (info->mpRight)
                        info->mpRight->meState = kHwVoiceStopRequested;
                }
            }
            else
            {
                // No voice will report an end, so pending reads of both files are cancelled and
                // the stream finishes right away.
                CancelStreamDataReadRequest(&maInfo[0].mFile);
                CancelStreamDataReadRequest(&maInfo[1].mFile);
                SetStatus(kStreamFinished);
            }
            break;
        }
        default:
            break;
    }
}

// Gives 0 in every status but playing, so also while paused or switching.
uint32_t Stream::GetPlayPosition() const
{
    return meStatus == kStreamPlaying && mpCurrentFile ? mpCurrentFile->muPosition : 0;
}

// A free status is not enough: the current info must have let go of its voice too.
bool Stream::IsFreedByAX() const
{
    const VoiceInfo* left = CurrentInfo()->mpLeft;
    return meStatus == kStreamFree && (!left || !left->mpVoice);
}

// Only raises a flag; UpdateStreams makes the status change.
void Stream::VoiceStopped()
{
    if (CurrentInfo()->mpLeft && meStatus != kStreamFree)
        mbVoiceStopped = 1;
}

// ---- the seam

uint16_t StreamPoolBackend::AcquireStream(EventID owner, uint32_t priority)
{
    return Stream::AcquireStream(owner, priority);
}

EStreamStatus StreamPoolBackend::GetStatus(uint16_t index)
{
    const Stream* stream = Stream::GetStream(index);
    // An index without a stream reads as free.
    return stream ? stream->GetStatus() : kStreamFree;
}

bool StreamPoolBackend::IsFreedByAX(uint16_t index)
{
    const Stream* stream = Stream::GetStream(index);
    // A missing stream counts as freed, so a caller waiting for it is not held up.
    return !stream || stream->IsFreedByAX();
}

bool StreamPoolBackend::PreLoad(uint16_t index, StreamFileInfo* file)
{
    Stream* stream = Stream::GetStream(index);
    // A missing stream gives the same false as a refused preload.
    return stream && stream->PreLoad(file);
}

bool StreamPoolBackend::Switch(uint16_t index, StreamFileInfo* file, uint32_t position)
{
    Stream* stream = Stream::GetStream(index);
    return stream && stream->Switch(file, position);
}

void StreamPoolBackend::Play(uint16_t index, int32_t arg, bool keepPosition)
{
    // Controls on an index without a stream do nothing, here and in the functions below.
    if (Stream* stream = Stream::GetStream(index))
        stream->Play(arg, keepPosition);
}

void StreamPoolBackend::Stop(uint16_t index, int32_t arg)
{
    if (Stream* stream = Stream::GetStream(index))
        stream->Stop(arg);
}

void StreamPoolBackend::Pause(uint16_t index)
{
    if (Stream* stream = Stream::GetStream(index))
        stream->Pause();
}

void StreamPoolBackend::Resume(uint16_t index)
{
    if (Stream* stream = Stream::GetStream(index))
        stream->Resume();
}

void StreamPoolBackend::SetPan(uint16_t index, float pan)
{
    if (Stream* stream = Stream::GetStream(index))
        stream->SetPan(pan);
}

void StreamPoolBackend::SetVolume(uint16_t index, float volume)
{
    if (Stream* stream = Stream::GetStream(index))
        stream->SetVolume(volume);
}

uint32_t StreamPoolBackend::GetPlayPosition(uint16_t index)
{
    const Stream* stream = Stream::GetStream(index);
    // Position 0 can mean no stream, not playing, or the very start.
    return stream ? stream->GetPlayPosition() : 0;
}

} // namespace Sound
} // namespace Qorv
