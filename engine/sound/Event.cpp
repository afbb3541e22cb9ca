/*
 * Runs the SFX and stream event pools and computes what each sounding event outputs per frame. An
 * event is allocated from its pool, linked by Create into the id lists of a category and an
 * emitter, and unlinked by Destroy, which also returns the slot. Between those,
 * UpdateEventAudioParams advances a shared noise clock and calls Update, which combines the
 * event's own settings with those of its owners and starts or mutes the sound as it becomes
 * audible or inaudible. The free counters follow allocation and destruction.
 */
#include "engine/sound/Event.h"

#include "engine/core/math/Random.h"
#include "engine/sound/Category.h"
#include "engine/sound/Emitter.h"
#include "engine/sound/EventSFX.h"
#include "engine/sound/EventStream.h"
#include "engine/sound/SoundPool.h"
#include "platform/Log.h"

namespace Qorv {
namespace Sound {

EventSFX* Event::spSFXEvents = nullptr;
EventStream* Event::spStreamEvents = nullptr;
uint16_t Event::suNumSFXEvents = 0;
uint16_t Event::suNumStreamEvents = 0;
uint16_t Event::suNumFreeSFXEvents = 0;
uint16_t Event::suNumFreeStreamEvents = 0;
uint16_t Event::suNumActiveSFX = 0;
uint16_t Event::suNumMutedSFX = 0;
uint16_t Event::suNumActiveStreams = 0;
uint16_t Event::suNumMutedStreams = 0;
float Event::sfNoiseClock = 0.0f;

namespace {

// Near 10000 a float still resolves about 0.001 s, so the noise input stays fine-grained. The
// noise jumps at the wrap, roughly every 2.8 hours.
constexpr float kNoiseClockWrap = 10000.0f; // s
constexpr uint32_t kNoiseOctaves = 0;       // one octave

uint16_t ClampPool(uint16_t count, const char* what)
{
    if (count <= EventID::kMaxIndex)
        return count;
    Log::Error("sound", "Event::InitEvents: %u %s events, at most %u", count, what, EventID::kMaxIndex);
    return EventID::kMaxIndex;
}

float NoiseFactor(const Noise& noise, float clock, float frequency, float amplitude)
{
    // Amplitude 0.25 with a noise value of -1 gives 0.75; an amplitude of zero or less gives
    // exactly 1.
    return amplitude > 0.0f ? 1.0f + amplitude * noise.NegOneToOne(clock * frequency) : 1.0f;
}

bool IsSounding(EEventStatus status)
{
    // Ready counts although nothing plays yet, because Update is what starts a Ready event.
    return status == kEventReady || status == kEventPlaying || status == kEventMuted;
}

} // namespace

Event::Event() : mVolumeNoise(kNoiseOctaves, urand(0x7FFFFFFFu)), mPitchNoise(kNoiseOctaves, urand(0x7FFFFFFFu))
{}

void Event::InitEvents(uint16_t sfx, uint16_t stream)
{
    ShutdownEvents();
    sfx = ClampPool(sfx, "SFX");
    stream = ClampPool(stream, "stream");
    spSFXEvents = BuildPool<EventSFX>(sfx);
    spStreamEvents = BuildPool<EventStream>(stream);
    // A pool that could not be built gets count 0, so loops and lookups treat it as empty while
    // the other pool goes on working.
    suNumSFXEvents = spSFXEvents ? sfx : 0;
    suNumStreamEvents = spStreamEvents ? stream : 0;
    if (suNumSFXEvents != sfx || suNumStreamEvents != stream)
        Log::Error("sound", "Event::InitEvents: no memory for %u SFX and %u stream events", sfx, stream);
    ResetEvents();
}

void Event::ResetEvents()
{
    for (uint16_t i = 0; i < suNumSFXEvents; ++i)
    {
        Event& event = spSFXEvents[i];
        // Destroy needs the old id, category and emitter to leave their lists, so it must run
        // before the id is assigned and Reset wipes the links.
        if (event.meStatus != kEventFree)
            event.Destroy();
        event.mID = EventID::Make(false, i);
        event.Reset();
    }
    for (uint16_t i = 0; i < suNumStreamEvents; ++i)
    {
        Event& event = spStreamEvents[i];
        if (event.meStatus != kEventFree)
            event.Destroy();
        event.mID = EventID::Make(true, i);
        event.Reset();
    }
    // Written outright, because the Destroy calls above have also raised these counters.
    suNumFreeSFXEvents = suNumSFXEvents;
    suNumFreeStreamEvents = suNumStreamEvents;
}

void Event::ShutdownEvents()
{
    ReleasePool(spSFXEvents, suNumSFXEvents);
    ReleasePool(spStreamEvents, suNumStreamEvents);
    suNumSFXEvents = suNumStreamEvents = 0;
    suNumFreeSFXEvents = suNumFreeStreamEvents = 0;
    sfNoiseClock = 0.0f;
}

EventID Event::EventSFXAllocate()
{
    return _allocate(false);
}

EventID Event::EventStreamAllocate()
{
    return _allocate(true);
}

EventID Event::_allocate(bool stream)
{
    const uint16_t count = stream ? suNumStreamEvents : suNumSFXEvents;
    // Takes the first Free slot. The id was assigned by ResetEvents and survives Reset, so a slot
    // returns the same id each time it is reused.
    for (uint16_t i = 0; i < count; ++i)
    {
        Event& event = stream ? static_cast<Event&>(spStreamEvents[i]) : static_cast<Event&>(spSFXEvents[i]);
        if (event.meStatus != kEventFree)
            continue;
        event.Reset();
        event.meStatus = kEventCreated;
        --(stream ? suNumFreeStreamEvents : suNumFreeSFXEvents);
        return event.mID;
    }
    return EVENT_ID_NONE;
}

Event* Event::GetEvent(EventID id)
{
    // Checks the index against the pool but not the status: a Free event is returned too, and
    // callers have to test for that.
    const uint16_t index = id.GetIndex();
    if (id.IsStream())
        return index < suNumStreamEvents ? &spStreamEvents[index] : nullptr;
    return index < suNumSFXEvents ? &spSFXEvents[index] : nullptr;
}

void Event::UpdateEventAudioParams(float dt)
{
    sfNoiseClock += dt;
    if (sfNoiseClock > kNoiseClockWrap)
        sfNoiseClock = 0.0f;
    suNumActiveSFX = suNumMutedSFX = suNumActiveStreams = suNumMutedStreams = 0;
    for (uint16_t i = 0; i < suNumSFXEvents; ++i)
    {
        Event& event = spSFXEvents[i];
        if (!IsSounding(event.meStatus))
            continue;
        // Tallied before Update, so an event that is muted in this pass is counted as muted from
        // the next one.
        ++(event.meStatus == kEventMuted ? suNumMutedSFX : suNumActiveSFX);
        event.Update(dt);
    }
    for (uint16_t i = 0; i < suNumStreamEvents; ++i)
    {
        Event& event = spStreamEvents[i];
        const EEventStatus status = event.meStatus;
        // Streams in the middle of a switch are visited and counted as active too, although
        // Event::Update itself returns at once for those states.
        if (!IsSounding(status) && status != kEventSwitchPending && status != kEventSwitching)
            continue;
        ++(status == kEventMuted ? suNumMutedStreams : suNumActiveStreams);
        event.Update(dt);
    }
}

void Event::Reset()
{
    // Resets fields only. It leaves no list, releases nothing and calls no hook, so a live event
    // must go through Destroy first.
    muFlags = 0;
    muStreamFormat = 0;
    meStatus = kEventFree;
    mpfStatusHook = nullptr;
    mpHookUser = nullptr;
    muCategory = kNoCategory;
    muEmitter = kNoEmitter;
    muStateBits = 0;
    muPriority = kDefaultPriority;
    mfVolume = mfEffectSend = mfPitch = 1.0f;
    mfPan = 0.0f;
    mfOutputVolume = mfOutputEffectVolume = 0.0f;
    mfOutputPitch = 1.0f;
    mfVolumeNoiseFrequency = mfVolumeNoiseAmplitude = 0.0f;
    mfPitchNoiseFrequency = mfPitchNoiseAmplitude = 0.0f;
}

void Event::Create(uint8_t category, bool ownEmitter)
{
    SetStatus(kEventCreated);
    muCategory = category;
    if (Category* owner = Category::GetCategory(category))
        owner->AddEvent(mID);
    // When no emitter is free this stores kNoEmitter; the lookup below then returns null and the
    // event goes on without one.
    if (ownEmitter)
        muEmitter = Emitter::EmitterAllocate();
    if (Emitter* emitter = Emitter::GetEmitter(muEmitter))
        emitter->AddEvent(mID);
}

void Event::Create(uint8_t category, uint16_t emitter)
{
    // Set before the call, which then joins this emitter because it is told not to allocate its
    // own.
    muEmitter = emitter;
    Create(category, false);
}

void Event::Destroy()
{
    // Also keeps a second Destroy from raising the free counter twice.
    if (meStatus == kEventFree)
        return;
    KillNow();
    ReleaseResources();
    // The hook is still attached here, so it is told about the change to Free before it is
    // dropped.
    SetStatus(kEventFree);
    mpfStatusHook = nullptr;
    mpHookUser = nullptr;
    if (Category* category = Category::GetCategory(muCategory))
        category->RemoveEvent(mID);
    // If this was the last id on a private emitter that is not shared, the call also returns the
    // emitter to its pool.
    if (Emitter* emitter = Emitter::GetEmitter(muEmitter))
        emitter->RemoveEvent(mID);
    muEmitter = kNoEmitter;
    ++(mID.IsStream() ? suNumFreeStreamEvents : suNumFreeSFXEvents);
}

void Event::CleanUp()
{
    if (IsAutoCulled())
    {
        Destroy();
        return;
    }
    // An event waiting for its bank swaps its old resources for new ones and starts again.
    if (meStatus == kEventWaitingForBank)
    {
        ReleaseResources();
        AcquireResources();
        Start();
        return;
    }
    // The event keeps its slot, category and emitter and gives up only its resources.
    ReleaseResources();
}

bool Event::IsAutoCulled() const
{
    if (!(muFlags & kFlagAutoCull))
        return false;
    const Emitter* emitter = Emitter::GetEmitter(muEmitter);
    // A shared emitter overrides the auto-cull flag; having no emitter does not.
    return !emitter || !emitter->IsShared();
}

void Event::Update(float)
{
    const EEventStatus status = meStatus;
    // A held Ready event and one with a pause pending are left as they are, audible bit included.
    if (!IsSounding(status) || (status == kEventReady && (muFlags & kFlagHold)) || IsPausePending())
        return;
    float volume = 1.0f;
    float pitch = 1.0f;
    float pan = 0.0f;
    bool audible = true;
    if (const Category* category = Category::GetCategory(muCategory))
    {
        volume = category->mfVolume;
        pitch = category->mfPitch;
    }
    if (const Emitter* emitter = Emitter::GetEmitter(muEmitter))
    {
        volume *= emitter->GetOutputVolume();
        if (!(muFlags & kFlagNoDoppler))
            pitch *= emitter->GetOutputPitch();
        pan = emitter->GetOutputPan();
        audible = emitter->IsAudible();
    }
    // Read before the bit is rewritten at the end, since starting and muting depend on the change.
    const bool wasAudible = IsAudible();
    if (audible)
    {
        const float pitchNoise = NoiseFactor(mPitchNoise, sfNoiseClock, mfPitchNoiseFrequency, mfPitchNoiseAmplitude);
        const float volumeNoise =
            NoiseFactor(mVolumeNoise, sfNoiseClock, mfVolumeNoiseFrequency, mfVolumeNoiseAmplitude);
        // Event volume 0.8, category 0.5, emitter 0.5 and no noise give 0.2; with an effect send
        // of 0.25 the effect volume is 0.05.
        mfOutputVolume = mfVolume * volume * volumeNoise;
        mfOutputEffectVolume = mfVolume * mfEffectSend * volume * volumeNoise;
        mfOutputPitch = mfPitch * pitch * pitchNoise;
        mfPan = pan;
        _applyOutputs();
        // A Ready event starts on the frame it becomes audible, while a Muted one is played again
        // whenever it is audible. The outputs are applied first, so PlayEvent finds this frame's
        // values.
        if ((!wasAudible && meStatus == kEventReady) || meStatus == kEventMuted)
            PlayEvent();
    }
    else if (wasAudible && meStatus == kEventPlaying)
    {
        // Only a Playing event is muted; a Ready one just waits until it can be heard.
        MuteEvent();
    }
    _setStateBit(kStateAudible, audible);
}

void Event::SetStatus(EEventStatus status)
{
    if (status == meStatus)
        return;
    // Called before the field changes: the hook gets the new status as an argument while the event
    // still holds the old one. Setting the same status again does not call it.
    if (mpfStatusHook)
        mpfStatusHook(this, status, mpHookUser);
    meStatus = status;
}

void Event::SetStatusHook(StatusHook hook, void* user)
{
    mpfStatusHook = hook;
    mpHookUser = user;
}

void Event::SetFalloff(float min, float max)
{
    // Without an emitter the setting is dropped, and on a shared emitter it affects the other
    // events listed there too. The same holds for the three setters below.
    if (Emitter* emitter = Emitter::GetEmitter(muEmitter))
        emitter->SetFalloff(min, max);
}

void Event::SetMinVolume(float volume)
{
    if (Emitter* emitter = Emitter::GetEmitter(muEmitter))
        emitter->mfMinVolume = volume > 0.0f ? volume : 0.0f;
}

void Event::SetPos(const Vector3& position)
{
    if (Emitter* emitter = Emitter::GetEmitter(muEmitter))
        emitter->mPosition = position;
}

void Event::SetVelocity(const Vector3& velocity)
{
    if (Emitter* emitter = Emitter::GetEmitter(muEmitter))
        emitter->mVelocity = velocity;
}

void Event::_setStateBit(uint8_t bit, bool set)
{
    if (set)
        muStateBits |= bit;
    else
        muStateBits &= uint8_t(~bit);
}

void Event::_refreshOwnersActiveStatus()
{
    // Has to run after the event's own status has changed, because the emitter reads the statuses
    // of its listed events to choose its own.
    if (Category* category = Category::GetCategory(muCategory))
        category->UpdateActiveStatus();
    if (Emitter* emitter = Emitter::GetEmitter(muEmitter))
        emitter->UpdateActiveStatus();
}

} // namespace Sound
} // namespace Qorv
