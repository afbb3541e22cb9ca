/*
 * Plays one disc stream. The stream must be held before Start: PreLoad acquires it and loads the
 * file description, and PlayEvent goes ahead only once the backend reports it ready. Stop leaves a
 * sounding event in Stopping, and ReleaseResources later turns that into Finished. Backend calls
 * that take the stream index are made only when it is not kNoStream.
 */
#include "engine/sound/EventStream.h"

#include "engine/sound/Category.h"
#include "engine/sound/DisableInterrupt.h"
#include "engine/sound/Emitter.h"
#include "engine/sound/StreamBackend.h"

namespace Qorv {
namespace Sound {

EventStream* EventStream::FromEvent(Event* event)
{
    // The id's stream bit takes the place of a runtime type check, so the cast holds only while
    // stream ids belong to EventStream objects.
    return event && event->GetID().IsStream() ? static_cast<EventStream*>(event) : nullptr;
}

bool EventStream::PreLoad()
{
    if (muStream == kNoStream)
        AcquireResources();
    if (muStream == kNoStream)
        return false;
    return StreamBackend::Get().PreLoad(muStream, mpStreamInfo);
}

void EventStream::Start()
{
    // Without a stream the call has no effect, not even on the category or emitter, so PreLoad or
    // AcquireResources must have succeeded first.
    if (muStream == kNoStream || meStatus == kEventPlaying || meStatus == kEventPaused || IsPausePending())
        return;
    if (Category* category = Category::GetCategory(muCategory))
        category->SetStatus(kCategoryPlaying);
    if (Emitter* emitter = Emitter::GetEmitter(muEmitter))
    {
        emitter->SetStatus(kEmitterActive);
        emitter->Update(0.0f);
    }
    Update(0.0f);
}

void EventStream::Stop()
{
    if (muStream == kNoStream)
    {
        if (meStatus == kEventMuted)
            SetStatus(kEventFinished);
        return;
    }
    StreamBackend::Get().Stop(muStream, miStopArg);
    // A Muted event is silent already and finishes at once; others wait in Stopping while the
    // stream ends.
    SetStatus(meStatus == kEventMuted ? kEventFinished : kEventStopping);
}

void EventStream::KillNow()
{
    if (muStream == kNoStream)
        return;
    // Overrides the configured stop argument so that no fade is played. The 0 stays until
    // SetStreamInfo or Reset writes the field again.
    miStopArg = 0;
    Stop();
}

void EventStream::Pause()
{
    if (meStatus == kEventPlaying || meStatus == kEventSwitchPending || meStatus == kEventSwitching)
    {
        if (muStream != kNoStream)
            StreamBackend::Get().Pause(muStream);
        if (meStatus == kEventPlaying)
            SetStatus(kEventPaused);
        else
            _setStateBit(kStatePausePending, true);
    }
    else if (meStatus != kEventPaused)
    {
        _setStateBit(kStatePausePending, true);
    }
}

void EventStream::Resume()
{
    if (meStatus == kEventPaused || meStatus == kEventSwitchPending || meStatus == kEventSwitching)
    {
        if (muStream != kNoStream)
            StreamBackend::Get().Resume(muStream);
        if (meStatus == kEventPaused)
            SetStatus(kEventPlaying);
    }
    _setStateBit(kStatePausePending, false);
}

void EventStream::Reset()
{
    Event::Reset();
    muStream = kNoStream;
    mpStreamInfo = nullptr;
    miPlayArg = 0;
    miStopArg = 0;
}

void EventStream::Create(uint8_t category, bool ownEmitter)
{
    muStream = kNoStream;
    Event::Create(category, ownEmitter);
}

void EventStream::AcquireResources()
{
    // The guard covers both the call and the store, so no interrupt sees a stream acquired for
    // this event while muStream is still unset. Unlike the sample event, the status is not
    // changed.
    DisableInterrupt guard;
    muStream = StreamBackend::Get().AcquireStream(mID, muPriority);
}

void EventStream::ReleaseResources()
{
    DisableInterrupt guard;
    if (muStream == kNoStream)
        return;
    StreamBackend::Get().ReleaseStream(muStream);
    muStream = kNoStream;
    // A Muted event keeps its status, so SetStatus is not called and the owners are refreshed
    // directly.
    if (meStatus == kEventMuted)
        _refreshOwnersActiveStatus();
    else
        SetStatus(kEventFinished);
    _setStateBit(kStateAudible, false);
}

void EventStream::PlayEvent()
{
    StreamBackend& streams = StreamBackend::Get();
    if (muStream == kNoStream || streams.GetStatus(muStream) != kStreamReady)
    {
        MuteEvent();
        return;
    }
    // Streams take only pan and volume; the computed pitch and effect volume are not passed on.
    streams.SetPan(muStream, mfPan);
    streams.SetVolume(muStream, mfOutputVolume);
    streams.Play(muStream, miPlayArg, true);
    SetStatus(kEventPlaying);
}

// With a stream held the status is left alone here, and the stream is stopped with 0 instead of
// miStopArg, so it does not fade.
void EventStream::MuteEvent()
{
    if (muStream == kNoStream)
        SetStatus(kEventMuted);
    else
        StreamBackend::Get().Stop(muStream, 0);
}

void EventStream::SetStreamInfo(StreamFileInfo* info, int play, int stop)
{
    mpStreamInfo = info;
    miPlayArg = play;
    miStopArg = stop;
}

bool EventStream::SwitchStream(StreamFileInfo* info, unsigned int position)
{
    if (muStream == kNoStream)
        return false;
    return StreamBackend::Get().Switch(muStream, info, position);
}

Stream* EventStream::GetStream() const
{
    return muStream != kNoStream ? StreamBackend::Get().GetStream(muStream) : nullptr;
}

uint32_t EventStream::GetPlayPosition() const
{
    return muStream != kNoStream ? StreamBackend::Get().GetPlayPosition(muStream) : 0;
}

void EventStream::_applyOutputs()
{
    if (muStream == kNoStream)
        return;
    StreamBackend& streams = StreamBackend::Get();
    streams.SetPan(muStream, mfPan);
    streams.SetVolume(muStream, mfOutputVolume);
}

} // namespace Sound
} // namespace Qorv
