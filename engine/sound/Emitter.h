#pragma once
// Emitters: the places sounds come from. Each frame an active emitter turns
// its position relative to the active listeners into a volume (linear falloff
// over the squared distance), a Doppler pitch factor and a stereo pan, plus an
// audible flag; the events listed on it pick these up. An event either owns a
// private emitter (freed when its last event leaves) or joins a shared one.
// Fixed pool, main thread only.
#include "engine/core/math/Vector3.h"
#include "engine/sound/EventID.h"

#include <cstdint>

namespace Qorv {
namespace Sound {

enum EEmitterStatus : uint32_t
{
    kEmitterFree = 0,
    kEmitterAllocated = 1, // no listed event sounds
    kEmitterActive = 2,
};

constexpr uint16_t kNoEmitter = 0xFFFF;

class alignas(16) Emitter
{
public:
    enum : uint16_t
    {
        kFlagNoPanning = 0x2,
    };

    // Pool. Count is at most 256 (one active bit each).
    static void InitEmitters(uint16_t count, uint16_t eventsPerEmitter);
    static void ResetEmitters();
    static void ShutdownEmitters(); // host teardown
    // Index of the first Free emitter, reset and Allocated; kNoEmitter when none.
    static uint16_t EmitterAllocate();
    static uint16_t EmitterAllocateShared();
    static Emitter* GetEmitter(uint16_t index); // null out of range
    static uint16_t GetNumEmitters() { return suNumEmitters; }
    static uint16_t GetEventsPerEmitter() { return suEventsPerEmitter; }
    // Update(dt) for every Active emitter in index order.
    static void UpdateEmitterAudioParams(float dt);

    void Reset();
    // Frees the emitter unless it is Active. Events still listed and live are
    // detached (they go on without an emitter) rather than left pointing here.
    void Destroy();
    void AddEvent(EventID id); // a full list drops the id
    void RemoveEvent(EventID id);
    void UpdateActiveStatus();
    void SetStatus(EEmitterStatus status);
    // dt in seconds; 0 recomputes volume and pan but never the pitch.
    void Update(float dt);

    uint16_t GetIndex() const { return muIndex; }
    EEmitterStatus GetStatus() const { return meStatus; }
    bool IsAudible() const { return muAudible != 0; }
    bool IsShared() const { return muShared != 0; }
    uint16_t GetEventCount() const { return muEventCount; }
    EventID GetEvent(uint16_t position) const; // EVENT_ID_NONE beyond the count
    float GetOutputVolume() const { return mfOutputVolume; }
    float GetOutputPitch() const { return mfOutputPitch; }
    float GetOutputPan() const { return mfOutputPan; }
    float GetLastDistance() const { return mfLastDistance; }

    // Squared start and end and 1 / (end² - start²), 0 when they are equal.
    void SetFalloff(float start, float end);

    uint16_t muFlags = 0; // kFlag...; the game writes it directly
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Vector3 mVelocity{0.0f, 0.0f, 0.0f}; // stored, not used by the update
    float mfVolumeScale = 1.0f;
    float mfBasePitch = 1.0f;
    float mfMinVolume = 0.0f;

    static uint32_t svuEmitterActiveBits[8];

private:
    void _removeAt(uint16_t position);
    void _updatePan(const Vector3& offset, const Vector3& forward);
    void _updateDoppler(float sum, float dt);

    uint16_t muIndex = 0;
    EEmitterStatus meStatus = kEmitterFree;
    uint8_t muAudible = 0;
    uint8_t muShared = 0;
    // The last distance is only a Doppler reference once an in-range update
    // has measured it, so the first frame shows no false pitch change.
    uint8_t muDistanceSeeded = 0;
    uint16_t muEventCount = 0;
    EventID* mpEventList = nullptr; // suEventsPerEmitter entries, owned by the pool
    float mfOutputVolume = 1.0f;
    float mfOutputPitch = 1.0f;
    float mfOutputPan = 0.0f;
    float mfFalloffStartSq = 0.0f;
    float mfFalloffEndSq = 0.0f;
    float mfFalloffRecip = 0.0f;
    float mfLastDistance = 0.0f;

    static Emitter* spEmitters;
    static EventID* spEventLists;
    static uint16_t suNumEmitters;
    static uint16_t suEventsPerEmitter;
};

} // namespace Sound
} // namespace Qorv
