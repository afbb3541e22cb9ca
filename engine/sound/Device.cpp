/*
 * Owns the one Device, sizes the pools from the start-up record and runs the frame through Flush.
 * Emitters compute their outputs first, events read them, and ended sounds are collected at the
 * end of the same call. That collection goes through the active categories' lists, asks the voice
 * or stream backend whether a sound is over, and lets the event decide between destruction and a
 * plain release. Effect changes are stored as a request and become current in UpdateEffects.
 */
#include "engine/sound/Device.h"

#include "engine/core/math/Scalar.h"
#include "engine/sound/BankBackend.h"
#include "engine/sound/Category.h"
#include "engine/sound/DisableInterrupt.h"
#include "engine/sound/Emitter.h"
#include "engine/sound/EventSFX.h"
#include "engine/sound/EventStream.h"
#include "engine/sound/Listener.h"
#include "engine/sound/SoundMgr.h"
#include "engine/sound/StreamBackend.h"
#include "engine/sound/VoiceBackend.h"

#include <new>

namespace Qorv {
namespace Sound {

Device* DeviceMgr::mpDevice = nullptr;
int32_t Device::sSpeakerMode = 1;
uint32_t Device::sFrames = 0;

namespace {

Device* spDevice = nullptr;

} // namespace

Device* Device::Instance()
{
    // A failed allocation leaves the pointer null, so a later call tries again.
    if (!spDevice)
    {
        void* block = Memory::Malloc(sizeof(Device), gpPersistentToken, Memory::ObjectAlignment<Device>());
        if (block)
            spDevice = new (block) Device();
    }
    return spDevice;
}

void Device::Shutdown()
{
    if (spDevice)
    {
        // Placement new into a Memory::Malloc block needs the explicit destructor call before the
        // block is freed.
        spDevice->~Device();
        Memory::Free(spDevice);
    }
    spDevice = nullptr;
    DeviceMgr::mpDevice = nullptr;
    // Back at 0, the next device's first Flush stops after the banks again.
    sFrames = 0;
}

void Device::Init(const InitStruct& init)
{
    muNumSFXEvents = init.uNumSFXEvents;
    muNumStreamEvents = init.uNumStreamEvents;
    muNumBanks = init.uNumBanks;
    muNumStreams = init.uNumStreams;
    muNumListeners = init.uNumListeners;
    muNumEmitters = init.uNumEmitters;
    muNumCategories = init.uNumCategories;
    PlatformInit();
    BankBackend::Get().InitBanks(init.uNumBanks);
    Emitter::InitEmitters(init.uNumEmitters, init.uNumEventsPerEmitter);
    Event::InitEvents(init.uNumSFXEvents, init.uNumStreamEvents);
    Category::InitCategories(init.uNumCategories, init.uNumEventsPerCategory);
    Listener::InitListeners(init.uNumListeners);
    VoiceBackend::Get().InitVoices();
    StreamBackend::Get().InitStreams(init.uNumStreams);
    // Set last, so IsInitialized stays false while a first Init is still building the pools.
    muInitialized = 1;
}

void Device::PlatformInit()
{
    VoiceBackend::Get().PlatformInit();
}

void Device::Flush(float dt)
{
    mfFrameTimeStep = dt;
    UpdateEffects(dt);
    BankBackend::Get().UpdateBanks();
    // Works as a flag: Flush moves it from 0 to 1 and never counts further.
    if (sFrames == 0)
    {
        sFrames = 1;
        return;
    }
    if (Listener::GetNumActiveListeners() > 0)
    {
        // Emitters go first because Event::Update reads their volume, pitch and pan; the other way
        // round events would lag one frame behind.
        Emitter::UpdateEmitterAudioParams(dt);
        Event::UpdateEventAudioParams(dt);
    }
    StreamBackend::Get().UpdateStreams(dt);
    DisableInterrupt guard;
    CleanupResources();
}

void Device::SetEffects(float mix, EffectType type, float control1, float control2, float)
{
    mRequestedEffect.meType = type;
    mRequestedEffect.mfMix = type == kEffectNone ? 0.0f : Clamp01(mix);
    mRequestedEffect.mfControl1 = Clamp01(control1);
    mRequestedEffect.mfControl2 = Clamp01(control2);
}

void Device::UpdateEffects(float dt)
{
    // The backend runs while mCurrentEffect still holds the previous settings; copying first would
    // hide the change from it.
    VoiceBackend::Get().UpdateEffects(*this, dt);
    mCurrentEffect = mRequestedEffect;
}

// Lists and counts are read live: an event that leaves its category's list
// during the pass moves the next one into its place, which this pass then
// passes over and the next frame's pass visits.
void Device::CleanupResources()
{
    for (uint16_t c = 0; c < Category::GetNumCategories(); ++c)
    {
        if (!Category::IsActive(uint8_t(c)))
            continue;
        Category* category = Category::GetCategory(uint8_t(c));
        for (uint16_t i = 0; i < category->GetEventCount(); ++i)
        {
            Event* event = Event::GetEvent(category->GetEvent(i));
            if (!event || event->GetStatus() == kEventFree)
                continue;
            // The index tests matter because both helpers return true for an event without a voice
            // or stream. Such an event would otherwise be cleaned up again on every pass.
            bool ended = false;
            if (EventStream* stream = EventStream::FromEvent(event))
                ended = stream->GetStreamIndex() != kNoStream && CleanUpStreamEvent(event);
            else
                ended = static_cast<EventSFX*>(event)->GetVoiceIndex() != kNoVoice && CleanUpVoiceEvent(event);
            if (ended)
                event->CleanUp();
            else if (event->IsAutoCulled() && !event->IsAudible())
                event->Destroy();
        }
    }
}

bool Device::CleanUpVoiceEvent(Event* event)
{
    const uint8_t voice = static_cast<EventSFX*>(event)->GetVoiceIndex();
    if (voice == kNoVoice)
        return true;
    VoiceBackend& voices = VoiceBackend::Get();
    const EVoiceStatus status = voices.GetStatus(voice);
    // A playing or stopped voice that the hardware has freed is marked done here; the status is
    // then read again, so a voice that was done before counts as well.
    if ((status == kVoicePlaying || status == kVoiceStopped) && voices.IsFreedByAX(voice))
        voices.SetStatus(voice, kVoiceDone);
    return voices.GetStatus(voice) == kVoiceDone;
}

bool Device::CleanUpStreamEvent(Event* event)
{
    const uint16_t stream = static_cast<EventStream*>(event)->GetStreamIndex();
    return stream == kNoStream || StreamBackend::Get().IsFreedByAX(stream);
}

} // namespace Sound
} // namespace Qorv
