#pragma once
// Sound events: one playing instance of a sound as the engine sees it, either
// an SFX event (one bank sample on one voice) or a stream event (one disc
// stream). Events live in two fixed pools, belong to one category and
// optionally to one emitter. Each frame every live event recomputes its
// volume, pitch and pan from its own settings, its category, its emitter and
// two noise sources, starts when its emitter became audible and mutes when it
// became inaudible. Every status change goes through SetStatus, which calls
// the status hook with the new value before storing it, and only on a change.
//
// Main thread only; voice and stream calls take the interrupt guard inside
// their backends, and stream acquisition and release take it here.
#include "engine/core/math/Noise.h"
#include "engine/core/math/Vector3.h"
#include "engine/sound/EventID.h"

#include <cstdint>

namespace Qorv {
namespace Sound {

class EventSFX;
class EventStream;

enum EEventStatus : uint32_t
{
    kEventFree = 0,
    kEventCreated = 1,
    kEventReady = 2, // voice or stream held, not yet sounding
    kEventPlaying = 3,
    kEventMuted = 4, // wanted but not sounding (inaudible or no voice)
    kEventStopping = 5,
    kEventWaitingForBank = 6,
    kEventPaused = 7,
    kEventFinished = 8,
    kEventSwitchPending = 9,
    kEventSwitching = 10,
};

class Event
{
public:
    enum : uint16_t
    {
        kFlagLoop = 0x0001,
        kFlagAutoCull = 0x0020, // freed by the engine when its sound ends or it becomes inaudible
        kFlagNoDoppler = 0x0040,
        kFlagPositional = 0x0080, // created without an emitter: gets a private one
        kFlagStereo = 0x0100,
        kFlagHold = 0x0200, // a Ready event is not started by the per-frame update
    };
    enum : uint8_t
    {
        kStateAudible = 0x80,
        kStatePausePending = 0x40,
    };
    static constexpr uint32_t kDefaultPriority = 50;

    using StatusHook = void (*)(Event* event, EEventStatus status, void* user);

    virtual ~Event() = default;

    // Pools (at most 0x7FFF events each).
    static void InitEvents(uint16_t sfx, uint16_t stream);
    static void ResetEvents();    // live events destroyed, every event reset
    static void ShutdownEvents(); // host teardown
    // The first Free event, reset and Created; EVENT_ID_NONE when the pool is full.
    static EventID EventSFXAllocate();
    static EventID EventStreamAllocate();
    static Event* GetEvent(EventID id); // null for none or out of range
    static void UpdateEventAudioParams(float dt);
    static uint16_t GetNumSFXEvents() { return suNumSFXEvents; }
    static uint16_t GetNumStreamEvents() { return suNumStreamEvents; }
    static uint16_t GetNumFreeSFXEvents() { return suNumFreeSFXEvents; }
    static uint16_t GetNumFreeStreamEvents() { return suNumFreeStreamEvents; }
    // Counted by the last UpdateEventAudioParams.
    static uint16_t suNumActiveSFX;
    static uint16_t suNumMutedSFX;
    static uint16_t suNumActiveStreams;
    static uint16_t suNumMutedStreams;

    virtual bool PreLoad() = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void KillNow() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Reset();
    virtual void Create(uint8_t category, bool ownEmitter);
    virtual void AcquireResources() = 0;
    virtual void ReleaseResources() = 0;
    virtual void PlayEvent() = 0;
    virtual void MuteEvent() = 0;

    // Joins an existing emitter (none for kNoEmitter).
    void Create(uint8_t category, uint16_t emitter);
    void Destroy();
    // The device found the sound ended.
    void CleanUp();
    bool IsAutoCulled() const; // never on a shared emitter
    void Update(float dt);
    void SetStatus(EEventStatus status);
    void SetStatusHook(StatusHook hook, void* user);

    // These act on the event's emitter and do nothing without one.
    void SetFalloff(float min, float max);
    void SetMinVolume(float volume); // negative counts as 0
    void SetPos(const Vector3& position);
    void SetVelocity(const Vector3& velocity);
    // Forgets the emitter without touching it (the emitter is going away).
    void DetachEmitter() { muEmitter = 0xFFFF; }

    EventID GetID() const { return mID; }
    EEventStatus GetStatus() const { return meStatus; }
    uint8_t GetCategory() const { return muCategory; }
    uint16_t GetEmitter() const { return muEmitter; }
    bool IsAudible() const { return (muStateBits & kStateAudible) != 0; }
    bool IsPausePending() const { return (muStateBits & kStatePausePending) != 0; }
    float GetPan() const { return mfPan; }
    float GetOutputVolume() const { return mfOutputVolume; }
    float GetOutputEffectVolume() const { return mfOutputEffectVolume; }
    float GetOutputPitch() const { return mfOutputPitch; }

    // Written by the game layer directly.
    uint16_t muFlags = 0;
    uint32_t muStreamFormat = 0; // stream events: 0 DSP-ADPCM with header, else PCM16
    uint32_t muPriority = kDefaultPriority;
    float mfVolume = 1.0f;
    float mfEffectSend = 1.0f;
    float mfPitch = 1.0f;
    float mfVolumeNoiseFrequency = 0.0f;
    float mfVolumeNoiseAmplitude = 0.0f;
    float mfPitchNoiseFrequency = 0.0f;
    float mfPitchNoiseAmplitude = 0.0f;

protected:
    Event();

    // Hands the computed pan, volumes and pitch to the voice or stream.
    virtual void _applyOutputs() = 0;
    void _setStateBit(uint8_t bit, bool set);
    void _refreshOwnersActiveStatus();

    EventID mID = EVENT_ID_NONE;
    EEventStatus meStatus = kEventFree;
    StatusHook mpfStatusHook = nullptr;
    void* mpHookUser = nullptr;
    uint8_t muCategory = 255;
    uint16_t muEmitter = 0xFFFF;
    uint8_t muStateBits = 0;
    float mfPan = 0.0f;
    float mfOutputVolume = 0.0f;
    float mfOutputEffectVolume = 0.0f;
    float mfOutputPitch = 1.0f;
    Noise mVolumeNoise;
    Noise mPitchNoise;

private:
    static EventID _allocate(bool stream);

    static EventSFX* spSFXEvents;
    static EventStream* spStreamEvents;
    static uint16_t suNumSFXEvents;
    static uint16_t suNumStreamEvents;
    static uint16_t suNumFreeSFXEvents;
    static uint16_t suNumFreeStreamEvents;
    static float sfNoiseClock;
};

} // namespace Sound
} // namespace Qorv
