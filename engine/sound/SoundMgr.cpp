/*
 * Brings the sound device and its pools up and down and hands out their objects. Init remembers
 * the record it was given, so a repeated call can tell whether a reset is enough or the pools must
 * be rebuilt. Reset and Shutdown stop the hardware voices before they touch events, emitters,
 * categories and listeners. The allocate functions take an index from a pool, turn it into a
 * pointer and prepare the object, and they pass a null through to the caller.
 */
#include "engine/sound/SoundMgr.h"

#include "engine/sound/BankBackend.h"
#include "engine/sound/Category.h"
#include "engine/sound/Device.h"
#include "engine/sound/Emitter.h"
#include "engine/sound/Event.h"
#include "engine/sound/Listener.h"
#include "engine/sound/StreamBackend.h"
#include "engine/sound/VoiceBackend.h"

namespace Qorv {
namespace Sound {

Memory::Token* gpPersistentToken = nullptr;
Memory::Token* gpEventToken = nullptr;

namespace {

Memory::Token sPersistentToken(Memory::kPermanent, "lib_sound", Memory::kCategoryNone, Memory::kTokenFlagCPU);
Memory::Token sEventToken(Memory::kScope, "lib_sound", Memory::kCategoryNone, 0);

InitStruct sInitRecord;

// Compares the pool sizes but not uFlags: a change of flags alone must not force a rebuild.
bool SameSizes(const InitStruct& a, const InitStruct& b)
{
    return a.uNumStreamEvents == b.uNumStreamEvents && a.uNumSFXEvents == b.uNumSFXEvents &&
           a.uNumEventsPerEmitter == b.uNumEventsPerEmitter && a.uNumEventsPerCategory == b.uNumEventsPerCategory &&
           a.uNumEmitters == b.uNumEmitters && a.uNumListeners == b.uNumListeners && a.uNumBanks == b.uNumBanks &&
           a.uNumStreams == b.uNumStreams && a.uNumCategories == b.uNumCategories;
}

} // namespace

namespace SoundMgr {

void Init(const InitStruct& init)
{
    Device* device = DeviceMgr::mpDevice;
    if (device && device->IsInitialized() && SameSizes(init, sInitRecord))
    {
        // The sizes are equal, so this only takes over the new flags.
        sInitRecord = init;
        Reset(true);
        return;
    }
    if (device)
        Shutdown();
    // The tokens must be set before the device is built, since pools allocate from them; Shutdown
    // just above may have cleared them.
    gpPersistentToken = &sPersistentToken;
    gpEventToken = &sEventToken;
    sInitRecord = init;
    device = Device::Instance();
    if (!device)
        return;
    device->Init(init);
    // Published only after its Init, so code that goes through DeviceMgr does not meet a
    // half-built device.
    DeviceMgr::mpDevice = device;
    device->Flush(0.0f);
    device->Sync();
    PlatformInit(init);
}

void PlatformInit(const InitStruct&)
{}

bool IsInitialized()
{
    return DeviceMgr::mpDevice && DeviceMgr::mpDevice->IsInitialized();
}

void Reset(bool unloadBanks)
{
    // Streams go before events: resetting them drops their owners, so no stream refers to an event
    // that is reset below.
    StreamBackend::Get().ResetStreams();
    VoiceBackend::Get().ResetVoices();
    VoiceBackend::Get().StopAllHwVoices();
    if (DeviceMgr::mpDevice)
        DeviceMgr::mpDevice->Flush(0.0f);
    Event::ResetEvents();
    Emitter::ResetEmitters();
    Category::ResetCategories();
    Listener::ResetListeners();
    if (unloadBanks)
        BankBackend::Get().ResetBanks();
}

void Shutdown()
{
    VoiceBackend::Get().StopAllHwVoices();
    Event::ShutdownEvents();
    Emitter::ShutdownEmitters();
    Category::ShutdownCategories();
    Listener::ShutdownListeners();
    StreamBackend::Get().ShutdownStreams();
    VoiceBackend::Get().ShutdownVoices();
    BankBackend::Get().ShutdownBanks();
    Device::Shutdown();
    // Back to zero sizes, so the record no longer describes pools that are gone.
    sInitRecord = InitStruct();
    gpPersistentToken = nullptr;
    gpEventToken = nullptr;
}

namespace {

// A pooled event joins the emitter given, or gets a private one when it is positional.
Event* createEvent(Event* event, uint8_t category, uint16_t flags, Emitter* emitter)
{
    if (!event)
        return nullptr;
    // Stored before Create, so the flags are already in place when it runs.
    event->muFlags = flags;
    if (emitter)
        event->Create(category, emitter->GetIndex());
    else
        event->Create(category, (flags & Event::kFlagPositional) != 0);
    return event;
}

} // namespace

Event* EventSFXAllocate(uint8_t category, uint16_t flags, Emitter* emitter)
{
    // A full pool shows up as a null event, which createEvent passes on.
    return createEvent(Event::GetEvent(Event::EventSFXAllocate()), category, flags, emitter);
}

Event* EventStreamAllocate(uint8_t category, uint16_t flags, Emitter* emitter)
{
    return createEvent(Event::GetEvent(Event::EventStreamAllocate()), category, flags, emitter);
}

void EventFree(Event* event)
{
    if (event)
        event->Destroy();
}

Category* CategoryAllocate(uint8_t kind)
{
    Category* category = Category::GetCategory(Category::CategoryAllocate());
    if (category)
        category->Create(kind);
    return category;
}

void CategoryFree(Category* category)
{
    if (category)
        category->Destroy();
}

Listener* ListenerAllocate()
{
    Listener* listener = Listener::GetListener(Listener::ListenerAllocate());
    // A slot may have been used before, so its old state is cleared before it is handed out.
    if (listener)
        listener->Reset();
    return listener;
}

void ListenerFree(Listener* listener)
{
    if (!listener)
        return;
    // Deactivated first: once the index is back in the pool, the slot can be handed out again.
    listener->Deactivate();
    Listener::ListenerDeAllocate(listener->GetIndex());
}

Bank* BankAllocate()
{
    BankBackend& banks = BankBackend::Get();
    return banks.GetBank(banks.BankAllocate());
}

void BankFree(Bank* bank)
{
    if (bank)
        BankBackend::Get().Free(bank);
}

} // namespace SoundMgr

} // namespace Sound
} // namespace Qorv
